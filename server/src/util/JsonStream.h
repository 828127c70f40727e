#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>

#include <functional>

namespace solvane::server {

// Walks a JSON document as it streams from a device, a chunk at a time, and hands
// over only the values asked for, each as its own bytes: a panel's list of a
// million entries is read one entry at a time, never parsed whole.
//
// `decide` is asked at the start of every value below the ones it descends into,
// with the path to it (object keys as they are written, array indexes as
// numbers) and the value's first character: Descend to look inside, Capture to have the whole value handed to
// `take` (false from `take` stops the walk), Skip to pass over it. A captured
// value longer than `maxValueBytes` is skipped and counted in `oversized`.
class JsonStream {
public:
    enum Want { Skip, Descend, Capture };
    using Path = QList<QByteArray>;
    using Decide = std::function<Want(const Path&, char first)>;
    using Take = std::function<bool(const Path&, const QByteArray&)>;

    // False when the document is not well-formed JSON (what was taken before the
    // fault stays taken) or the device fails.
    static bool read(QIODevice& in, const Decide& decide, const Take& take, qint64 maxValueBytes,
                     int* oversized = nullptr);
};

} // namespace solvane::server
