#include "importers/m3u/PlaylistUpload.h"

#include "importers/m3u/M3uParser.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <zlib.h>

namespace solvane::server {

namespace {

constexpr qsizetype kHeadBytes = 256 * 1024; // what is looked at to tell a playlist
constexpr qsizetype kSniffBytes = 64 * 1024; // what is looked at to tell binary data

UploadRefusal refusal(const char* code, const QString& message, int status = 422) {
    return UploadRefusal{status, QString::fromLatin1(code), message};
}

bool looksBinary(QByteArrayView head) {
    const QByteArrayView sniff = head.first(qMin(head.size(), kSniffBytes));
    qsizetype control = 0;
    for (const char c : sniff) {
        const auto u = quint8(c);
        if (u == 0) {
            return true;
        }
        if (u < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') {
            ++control;
        }
    }
    return control * 20 > sniff.size(); // more than one in twenty
}

} // namespace

bool storePlaylistUpload(const QByteArray& body, QIODevice& out, qint64 maxInflated, UploadFacts* facts,
                         UploadRefusal* refused) {
    if (body.trimmed().isEmpty()) {
        *refused = refusal("empty", QStringLiteral("The file is empty."));
        return false;
    }
    facts->bytes = body.size();
    facts->sha256 = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
    facts->compressed = body.size() >= 2 && quint8(body[0]) == 0x1f && quint8(body[1]) == 0x8b;

    QByteArray head;
    qint64 written = 0;
    bool writeFailed = false;
    auto take = [&](const char* data, qint64 n) {
        if (head.size() < kHeadBytes) {
            head.append(data, qMin<qint64>(n, kHeadBytes - head.size()));
        }
        written += n;
        writeFailed = writeFailed || out.write(data, n) != n;
    };

    if (!facts->compressed) {
        take(body.constData(), body.size());
    } else {
        z_stream z{};
        // 15 + 16: gzip framing only (the magic said so).
        if (inflateInit2(&z, 15 + 16) != Z_OK) {
            *refused = refusal("damaged", QStringLiteral("The compressed file could not be read."));
            return false;
        }
        QByteArray chunk(256 * 1024, Qt::Uninitialized);
        qsizetype offset = 0;
        int rc = Z_OK;
        bool tooLarge = false;
        for (;;) {
            if (z.avail_in == 0) {
                if (offset >= body.size()) {
                    break;
                }
                const qsizetype n = qMin<qsizetype>(body.size() - offset, 1 << 20);
                z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData() + offset));
                z.avail_in = uInt(n);
                offset += n;
            }
            if (rc == Z_STREAM_END) {
                // Several gzip members one after the other read as one file; anything
                // else after a member (padding) ends it.
                if (*z.next_in != 0x1f) {
                    break;
                }
                inflateReset(&z);
            }
            z.next_out = reinterpret_cast<Bytef*>(chunk.data());
            z.avail_out = uInt(chunk.size());
            rc = inflate(&z, Z_NO_FLUSH);
            if (rc == Z_BUF_ERROR && z.avail_in == 0) {
                continue; // wants more input
            }
            if (rc != Z_OK && rc != Z_STREAM_END) {
                break; // damaged
            }
            const qint64 produced = chunk.size() - qint64(z.avail_out);
            if (written + produced > maxInflated) {
                tooLarge = true; // an inflation bomb, or just too big
                break;
            }
            take(chunk.constData(), produced);
            if (writeFailed) {
                break;
            }
        }
        const bool ended = rc == Z_STREAM_END;
        inflateEnd(&z);
        if (tooLarge) {
            *refused =
                refusal("too_large",
                        QStringLiteral("The unpacked playlist is larger than this server accepts."), 413);
            return false;
        }
        if (!ended && !writeFailed) {
            *refused = refusal("damaged", QStringLiteral("The compressed file is damaged or cut short."));
            return false;
        }
    }
    if (writeFailed) {
        *refused = refusal("storage", QStringLiteral("The server could not store the playlist."), 500);
        return false;
    }
    if (head.trimmed().isEmpty()) {
        *refused = refusal("empty", QStringLiteral("The file is empty."));
        return false;
    }
    if (looksBinary(head)) {
        *refused = refusal("binary", QStringLiteral("This file is not a playlist: it holds binary data."));
        return false;
    }
    M3uParser parser(QUrl(), [](M3uEntry&&) {});
    parser.feed(head);
    parser.finish();
    if (!parser.stats().header && parser.stats().entries == 0) {
        *refused = refusal("not_playlist", QStringLiteral("This file is not an M3U playlist."));
        return false;
    }
    facts->entries = parser.stats().entries;
    return true;
}

QString uploadDisplayName(const QString& given) {
    QString name = given;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    QString clean;
    for (const QChar c : std::as_const(name)) {
        if (c.category() != QChar::Other_Control && c != QChar::LineSeparator &&
            c != QChar::ParagraphSeparator) {
            clean.append(c);
        }
    }
    clean = clean.trimmed().left(200);
    return clean.isEmpty() ? QStringLiteral("playlist.m3u") : clean;
}

} // namespace solvane::server
