#include "util/JsonWriter.h"

#include <cmath>

namespace solvane::server {

void JsonWriter::separate() {
    if (m_needComma) {
        m_out.append(',');
    }
    m_needComma = true;
}

JsonWriter& JsonWriter::open(char c) {
    separate();
    m_out.append(c);
    m_needComma = false;
    return *this;
}

JsonWriter& JsonWriter::close(char c) {
    m_out.append(c);
    m_needComma = true;
    return *this;
}

JsonWriter& JsonWriter::key(const char* k) {
    separate();
    m_out.append('"').append(k).append("\":");
    m_needComma = false;
    return *this;
}

JsonWriter& JsonWriter::string(QByteArrayView s) {
    separate();
    m_out.append('"');
    const char* p = s.data();
    const char* end = p + s.size();
    const char* run = p;
    static const char hex[] = "0123456789abcdef";
    for (; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != '"' && c != '\\') {
            continue;
        }
        m_out.append(run, p - run);
        switch (c) {
        case '"': m_out.append("\\\""); break;
        case '\\': m_out.append("\\\\"); break;
        case '\n': m_out.append("\\n"); break;
        case '\r': m_out.append("\\r"); break;
        case '\t': m_out.append("\\t"); break;
        default: {
            const char esc[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xf]};
            m_out.append(esc, 6);
        }
        }
        run = p + 1;
    }
    m_out.append(run, end - run);
    m_out.append('"');
    return *this;
}

JsonWriter& JsonWriter::number(qint64 v) {
    separate();
    m_out.append(QByteArray::number(v));
    return *this;
}

JsonWriter& JsonWriter::number(double v) {
    separate();
    if (!std::isfinite(v)) {
        m_out.append("null");
    } else {
        m_out.append(QByteArray::number(v, 'g', 15));
    }
    return *this;
}

JsonWriter& JsonWriter::boolean(bool v) {
    separate();
    m_out.append(v ? "true" : "false");
    return *this;
}

JsonWriter& JsonWriter::null() {
    separate();
    m_out.append("null");
    return *this;
}

JsonWriter& JsonWriter::raw(QByteArrayView json) {
    separate();
    m_out.append(json);
    return *this;
}

} // namespace solvane::server
