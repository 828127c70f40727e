#include "util/JsonStream.h"

#include <QVarLengthArray>

namespace solvane::server {

namespace {

constexpr int kMaxDepth = 512;

struct Frame {
    bool object = false;
    JsonStream::Want want = JsonStream::Skip; // what was decided for this container
    bool expectKey = false;                   // objects: the next string is a key
    qint64 index = 0;                         // arrays: the next element's index
    QByteArray key;                           // objects: the current member's key
};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

bool JsonStream::read(QIODevice& in, const Decide& decide, const Take& take, qint64 maxValueBytes,
                      int* oversized) {
    QVarLengthArray<Frame, 16> stack;
    Path path; // of the value being read, while one is
    enum Token { None, String, Scalar };
    Token token = None;
    bool escape = false;
    bool tokenIsKey = false;
    bool done = false;     // the root value ended
    bool haveRoot = false; // a root value started
    int captureDepth = -1; // stack size when the captured value started
    bool captureOver = false;
    QByteArray captured;
    QByteArray key;
    bool stopped = false;

    // Where the value that starts now sits, and whether anything above it
    // descends this far.
    auto startValue = [&](char first) -> bool {
        if (done) {
            return false; // a second root value
        }
        haveRoot = true;
        Want want = Skip;
        if (captureDepth >= 0) {
            // Inside a captured value: its bytes are collected as they come, and
            // only its nesting is followed.
            if (first == '{' || first == '[') {
                if (stack.size() >= kMaxDepth) {
                    return false;
                }
                Frame f;
                f.object = first == '{';
                f.expectKey = f.object;
                stack.append(f);
            }
            return true;
        }
        bool parentSkips = false;
        if (!stack.isEmpty()) {
            parentSkips = stack.last().want == Skip;
        }
        path.clear();
        for (const Frame& f : stack) {
            path.append(f.object ? f.key : QByteArray::number(f.index));
        }
        want = parentSkips ? Skip : decide(path, first);
        if (want == Capture) {
            captureDepth = int(stack.size());
            captured = QByteArray(1, first);
            captureOver = false;
        }
        if (first == '{' || first == '[') {
            if (stack.size() >= kMaxDepth) {
                return false;
            }
            Frame f;
            f.object = first == '{';
            f.expectKey = f.object;
            f.want = want == Capture ? Skip : want;
            stack.append(f);
        }
        return true;
    };
    // After a value (scalar or container) ended at the current stack size.
    auto endValue = [&]() {
        if (captureDepth >= 0 && int(stack.size()) == captureDepth) {
            if (captureOver) {
                if (oversized) {
                    ++*oversized;
                }
            } else if (!take(path, captured)) {
                stopped = true;
            }
            captureDepth = -1;
            captured.clear();
        }
        if (stack.isEmpty()) {
            done = true;
        } else if (!stack.last().object) {
            ++stack.last().index;
        }
    };

    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(chunk.data(), chunk.size());
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            break;
        }
        for (qint64 i = 0; i < n; ++i) {
            if (stopped) {
                return true;
            }
            const char c = chunk[i];
            if (captureDepth >= 0 && !captureOver) {
                if (captured.size() < maxValueBytes) {
                    captured += c;
                } else {
                    captureOver = true;
                    captured.clear();
                }
            }
            if (token == String) {
                if (tokenIsKey) {
                    key += c;
                }
                if (escape) {
                    escape = false;
                } else if (c == '\\') {
                    escape = true;
                } else if (c == '"') {
                    token = None;
                    if (tokenIsKey) {
                        key.chop(1);
                        stack.last().key = key;
                        stack.last().expectKey = false;
                    } else {
                        endValue();
                    }
                } else if (uchar(c) < 0x20) {
                    return false;
                }
                continue;
            }
            if (token == Scalar) {
                if (isSpace(c) || c == ',' || c == ']' || c == '}') {
                    token = None;
                    if (captureDepth >= 0 && int(stack.size()) == captureDepth && !captureOver) {
                        captured.chop(1); // the delimiter belongs to the container
                    }
                    endValue();
                    // and the delimiter is read below
                } else {
                    continue;
                }
            }
            if (isSpace(c)) {
                continue;
            }
            if (!stack.isEmpty() && stack.last().object && stack.last().expectKey) {
                if (c == '"') {
                    token = String;
                    tokenIsKey = true;
                    key.clear();
                    continue;
                }
                if (c == '}') {
                    // An empty object, or a trailing comma (tolerated).
                    stack.removeLast();
                    endValue();
                    continue;
                }
                return false;
            }
            switch (c) {
            case ':':
                if (stack.isEmpty() || !stack.last().object) {
                    return false;
                }
                break;
            case ',':
                if (stack.isEmpty()) {
                    return false;
                }
                if (stack.last().object) {
                    stack.last().expectKey = true;
                }
                break;
            case ']':
            case '}':
                if (stack.isEmpty() || stack.last().object != (c == '}')) {
                    return false;
                }
                stack.removeLast();
                endValue();
                break;
            case '"':
                if (!startValue(c)) {
                    return false;
                }
                token = String;
                tokenIsKey = false;
                break;
            case '{':
            case '[':
                if (!startValue(c)) {
                    return false;
                }
                break;
            default:
                if (!((c >= '0' && c <= '9') || c == '-' || c == 't' || c == 'f' || c == 'n')) {
                    return false;
                }
                if (!startValue(c)) {
                    return false;
                }
                token = Scalar;
                break;
            }
        }
    }
    if (token == Scalar) {
        endValue();
        token = None;
    }
    return haveRoot && done && token == None && stack.isEmpty();
}

} // namespace solvane::server
