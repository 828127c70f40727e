#pragma once

#include <QByteArray>
#include <QIODevice>

#include <memory>

namespace solvane::server {

// A guide file as it was downloaded, read as plain XML: a gzip file (found by
// its magic bytes, whatever its name or content type says) is inflated while it
// is read, a chunk at a time, so neither form is ever held whole. At most
// `maxBytes` of XML come out; past that the device reports an error and stops.
//
// The XML is also cut to size as it passes, so that no token the XML reader
// holds can be large: text and CDATA runs beyond 64 KiB and attribute values
// beyond 16 KiB are cut (never inside a character or an entity), comments are
// dropped, and a tag, declaration or processing instruction too long to be
// real fails the source.
class GuideSource : public QIODevice {
public:
    GuideSource(QIODevice& file, qint64 maxBytes);
    ~GuideSource() override;

    bool isSequential() const override { return true; }
    bool atEnd() const override;
    qint64 bytesAvailable() const override;
    bool compressed() const { return m_gzip; }
    // Set when the output was cut at maxBytes or the gzip data is damaged.
    bool failed() const { return m_failed; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    struct Inflater;
    struct Clamp;
    qint64 readRaw(char* data, qint64 maxSize);
    QIODevice& m_file;
    qint64 m_maxBytes;
    qint64 m_produced = 0;
    bool m_gzip = false;
    bool m_failed = false;
    bool m_done = false;
    std::unique_ptr<Inflater> m_z;
    std::unique_ptr<Clamp> m_clamp;
    QByteArray m_raw;
    QByteArray m_out;
    qsizetype m_outPos = 0;
};

} // namespace solvane::server
