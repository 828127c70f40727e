#include "importers/guide/GuideSource.h"

#include <QByteArray>

#include <zlib.h>

namespace solvane::server {

struct GuideSource::Inflater {
    z_stream z{};
    QByteArray in = QByteArray(64 * 1024, Qt::Uninitialized);
    bool open = false;
    bool inMember = true;
    ~Inflater() {
        if (open) {
            inflateEnd(&z);
        }
    }
};

GuideSource::GuideSource(QIODevice& file, qint64 maxBytes) : m_file(file), m_maxBytes(maxBytes) {
    const QByteArray magic = m_file.peek(2);
    m_gzip = magic.size() == 2 && quint8(magic[0]) == 0x1f && quint8(magic[1]) == 0x8b;
    if (m_gzip) {
        m_z = std::make_unique<Inflater>();
        // 15 + 16: gzip framing only (the magic said so).
        m_z->open = inflateInit2(&m_z->z, 15 + 16) == Z_OK;
        if (!m_z->open) {
            m_failed = true;
        }
    }
    open(QIODevice::ReadOnly);
}

GuideSource::~GuideSource() = default;

bool GuideSource::atEnd() const {
    return m_done || m_failed || (!m_gzip && m_file.atEnd());
}

qint64 GuideSource::bytesAvailable() const {
    return QIODevice::bytesAvailable() + (atEnd() ? 0 : 1);
}

qint64 GuideSource::readData(char* data, qint64 maxSize) {
    if (m_failed || m_done || maxSize <= 0) {
        return m_failed ? -1 : 0;
    }
    const qint64 room = m_maxBytes - m_produced;
    if (room <= 0 && !m_gzip && m_file.atEnd()) {
        m_done = true;
        return 0;
    }
    if (room <= 0) {
        // More XML than a guide may be: a corrupt file or an inflation bomb.
        m_failed = true;
        return -1;
    }
    maxSize = qMin(maxSize, room + 1);
    qint64 n = 0;
    if (!m_gzip) {
        n = m_file.read(data, maxSize);
        if (n <= 0) {
            m_done = true;
            return n < 0 ? -1 : 0;
        }
    } else {
        z_stream& z = m_z->z;
        z.next_out = reinterpret_cast<Bytef*>(data);
        z.avail_out = uInt(qMin<qint64>(maxSize, 1 << 30));
        while (z.avail_out > 0 && !m_done) {
            if (z.avail_in == 0) {
                const qint64 got = m_file.read(m_z->in.data(), m_z->in.size());
                if (got < 0) {
                    m_failed = true;
                    return -1;
                }
                if (got == 0) {
                    // The file ends inside a member: a cut download.
                    m_failed = m_z->inMember;
                    m_done = true;
                    break;
                }
                z.next_in = reinterpret_cast<Bytef*>(m_z->in.data());
                z.avail_in = uInt(got);
            }
            if (!m_z->inMember) {
                // Several gzip members one after the other read as one file;
                // anything else after a member (padding) ends it.
                if (*z.next_in != 0x1f) {
                    m_done = true;
                    break;
                }
                inflateReset(&z);
                m_z->inMember = true;
            }
            const int rc = inflate(&z, Z_NO_FLUSH);
            if (rc == Z_STREAM_END) {
                m_z->inMember = false;
            } else if (rc != Z_OK && !(rc == Z_BUF_ERROR && z.avail_in == 0)) {
                m_failed = true;
                return -1;
            }
        }
        n = qint64(z.next_out - reinterpret_cast<Bytef*>(data));
        if (m_failed) {
            return -1;
        }
    }
    m_produced += n;
    if (m_produced > m_maxBytes) {
        m_failed = true;
        return -1;
    }
    return n;
}

} // namespace solvane::server
