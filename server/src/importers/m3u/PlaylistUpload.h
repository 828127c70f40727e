#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace solvane::server {

// Why a file sent as a playlist was refused; `field` is what the answer names ("file").
struct UploadRefusal {
    int status = 422;
    QString code;    // "empty", "binary", "not_playlist", "too_large", "damaged"
    QString message; // a sentence for the user
};

// What was kept of an accepted upload.
struct UploadFacts {
    qint64 bytes = 0;   // as sent
    QString sha256;     // of the bytes as sent, lower-case hex
    qint64 entries = 0; // entries seen while checking the beginning
    bool compressed = false;
};

// Checks a playlist file as a client sent it and writes the playlist text to `out`: a gzip
// file (by its magic bytes) is inflated a chunk at a time, to at most `maxInflated` bytes.
// Refused: an empty file, binary data (NUL bytes or mostly control characters at the
// start), text that is no M3U playlist (neither the #EXTM3U header nor an entry in its
// first 256 KiB), and gzip data that is damaged or inflates past the bound. Returns false
// and fills `refusal` then; `out` holds a part of the text at most.
bool storePlaylistUpload(const QByteArray& body, QIODevice& out, qint64 maxInflated, UploadFacts* facts,
                         UploadRefusal* refusal);

// A file name shown for an upload: the last part of what the client says, one line, at
// most 200 characters; "playlist.m3u" when nothing is left.
QString uploadDisplayName(const QString& given);

} // namespace solvane::server
