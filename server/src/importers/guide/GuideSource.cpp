#include "importers/guide/GuideSource.h"

#include <QByteArray>

#include <zlib.h>

#include <cstring>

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
    if (m_failed) {
        return true;
    }
    return m_outPos >= m_out.size() && (m_done || (!m_gzip && m_file.atEnd()));
}

qint64 GuideSource::bytesAvailable() const {
    return QIODevice::bytesAvailable() + (atEnd() ? 0 : 1);
}

qint64 GuideSource::readRaw(char* data, qint64 maxSize) {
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

// Cuts the XML as it streams past (see the header). A state machine over bytes:
// it never holds more than a few bytes of look-ahead.
struct GuideSource::Clamp {
    static constexpr qint64 kMaxText = 64 * 1024;
    static constexpr qint64 kMaxAttribute = 16 * 1024;
    static constexpr qint64 kMaxTag = 256 * 1024;
    static constexpr qint64 kMaxDeclaration = 64 * 1024;
    static constexpr qint64 kMaxInstruction = 4 * 1024;

    enum State {
        Text,
        Lt,
        LtBang,
        LtBangDash,
        Comment,
        CdataOpen,
        Cdata,
        Declaration,
        Instruction,
        Tag,
        Attribute
    };
    State state = Text;
    qint64 run = 0;       // bytes of the current text, CDATA or attribute value
    qint64 length = 0;    // bytes of the current tag, declaration or instruction
    bool cutting = false; // the rest of the current run is dropped
    int entity = -1;      // bytes since an unfinished '&', or -1
    int dashes = 0;       // of a comment's end; brackets of a CDATA end
    int matched = 0;      // of "CDATA["
    int depth = 0;        // of a declaration's internal subset
    char quote = 0;
    bool failed = false;

    // One byte of a text, CDATA or attribute run. Cut only where it splits no
    // UTF-8 sequence and no entity; the rest of the run goes.
    void content(char c, qint64 max, QByteArray& out, bool entities) {
        const bool continuation = (quint8(c) & 0xC0) == 0x80;
        if (!cutting && run >= max && entity < 0 && !continuation) {
            cutting = true;
        }
        ++run;
        if (cutting) {
            return;
        }
        if (entities) {
            if (c == '&') {
                entity = 0;
            } else if (entity >= 0) {
                entity = c == ';' || ++entity > 32 ? -1 : entity;
            }
        }
        out += c;
    }
    void startRun() {
        run = 0;
        cutting = false;
        entity = -1;
    }
    bool tooLong(qint64 max) {
        if (++length > max) {
            failed = true;
        }
        return failed;
    }

    void feed(const char* data, qint64 n, QByteArray& out) {
        for (qint64 i = 0; i < n && !failed; ++i) {
            const char c = data[i];
            switch (state) {
            case Text:
                if (c == '<') {
                    state = Lt;
                } else {
                    content(c, kMaxText, out, true);
                }
                break;
            case Lt:
                if (c == '!') {
                    state = LtBang;
                } else if (c == '?') {
                    out += "<?";
                    state = Instruction;
                    length = 2;
                    dashes = 0;
                } else {
                    out += '<';
                    out += c;
                    state = c == '>' ? Text : Tag;
                    length = 2;
                    if (state == Text) {
                        startRun();
                    }
                }
                break;
            case LtBang:
                if (c == '-') {
                    state = LtBangDash;
                } else if (c == '[') {
                    out += "<![";
                    state = CdataOpen;
                    matched = 0;
                } else {
                    out += "<!";
                    out += c;
                    state = c == '>' ? Text : Declaration;
                    length = 3;
                    depth = 0;
                    quote = 0;
                }
                break;
            case LtBangDash:
                if (c == '-') {
                    state = Comment; // comments are of no use here: dropped whole
                    dashes = 0;
                } else {
                    out += "<!-"; // not XML: the reader reports it
                    out += c;
                    state = Tag;
                    length = 4;
                }
                break;
            case Comment:
                if (c == '-') {
                    ++dashes;
                } else {
                    if (c == '>' && dashes >= 2) {
                        state = Text; // the text around it reads as one run
                    }
                    dashes = 0;
                }
                break;
            case CdataOpen:
                out += c;
                if (c == "CDATA["[matched]) {
                    if (++matched == 6) {
                        state = Cdata;
                        startRun();
                        dashes = 0;
                    }
                } else {
                    state = Tag; // not XML: the reader reports it
                    length = 3 + matched;
                }
                break;
            case Cdata:
                if (c == ']') {
                    ++dashes;
                    break;
                }
                if (c == '>' && dashes >= 2) {
                    for (int k = 0; k < dashes - 2; ++k) {
                        content(']', kMaxText, out, false);
                    }
                    out += "]]>";
                    state = Text;
                    startRun();
                } else {
                    for (int k = 0; k < dashes; ++k) {
                        content(']', kMaxText, out, false);
                    }
                    content(c, kMaxText, out, false);
                }
                dashes = 0;
                break;
            case Declaration:
                out += c;
                if (tooLong(kMaxDeclaration)) {
                    break;
                }
                if (quote) {
                    quote = c == quote ? 0 : quote;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '[') {
                    ++depth;
                } else if (c == ']') {
                    --depth;
                } else if (c == '>' && depth <= 0) {
                    state = Text;
                    startRun();
                }
                break;
            case Instruction:
                out += c;
                if (tooLong(kMaxInstruction)) {
                    break;
                }
                if (c == '>' && dashes == '?') {
                    state = Text;
                    startRun();
                }
                dashes = c; // the byte before
                break;
            case Tag:
                out += c;
                if (tooLong(kMaxTag)) {
                    break;
                }
                if (c == '"' || c == '\'') {
                    quote = c;
                    state = Attribute;
                    startRun();
                } else if (c == '>') {
                    state = Text;
                    startRun();
                }
                break;
            case Attribute:
                if (c == quote) {
                    out += c;
                    state = Tag;
                    if (tooLong(kMaxTag)) {
                        break;
                    }
                } else {
                    const qsizetype before = out.size();
                    content(c, kMaxAttribute, out, true);
                    if (out.size() != before && tooLong(kMaxTag)) {
                        break;
                    }
                }
                break;
            }
        }
    }
};

qint64 GuideSource::readData(char* data, qint64 maxSize) {
    if (maxSize <= 0) {
        return 0;
    }
    if (!m_clamp) {
        m_clamp = std::make_unique<Clamp>();
        m_raw.resize(64 * 1024);
    }
    // What was cut may leave nothing of a chunk: read on until something comes
    // out or the source ends.
    while (m_outPos >= m_out.size()) {
        m_out.clear();
        m_outPos = 0;
        const qint64 got = readRaw(m_raw.data(), m_raw.size());
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            return 0;
        }
        m_clamp->feed(m_raw.constData(), got, m_out);
        if (m_clamp->failed) {
            m_failed = true;
            return -1;
        }
    }
    const qint64 n = qMin<qint64>(maxSize, m_out.size() - m_outPos);
    memcpy(data, m_out.constData() + m_outPos, size_t(n));
    m_outPos += n;
    return n;
}

} // namespace solvane::server
