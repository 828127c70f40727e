// M3U parser fed in random chunk splits: must never crash, and must read the
// same entries however the playlist is split.
#include "importers/m3u/M3uParser.h"

#include <cstdint>
#include <cstdlib>

using namespace solvane::server;

namespace {

QList<QString> run(QByteArrayView data, quint32 seed, qsizetype maxLine) {
    QList<QString> out;
    M3uParser parser(QUrl(QStringLiteral("http://host.example/dir/list.m3u")), [&](M3uEntry&& e) {
        // The unit separator keeps the fields apart, so text moving from one field to the next
        // still shows as a difference.
        out.append(e.name + QLatin1Char('\x1f') + e.url + QLatin1Char('\x1f') + e.group +
                   QLatin1Char('\x1f') + e.tvgId);
    });
    parser.setMaxLineBytes(maxLine);
    qsizetype pos = 0;
    while (pos < data.size()) {
        qsizetype n = data.size() - pos;
        // Seed 0 feeds everything in one piece. Otherwise each step yields 1 to 64 bytes: seed 1
        // becomes 1103527590, its upper bits are 16838, and the first chunk is 7 bytes.
        if (seed) {
            seed = seed * 1103515245u + 12345u;
            n = qMin<qsizetype>(n, 1 + (seed >> 16) % 64);
        }
        parser.feed(data.sliced(pos, n));
        pos += n;
    }
    parser.finish();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < 4) {
        return 0;
    }
    const quint32 seed =
        quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24;
    const QByteArrayView data(reinterpret_cast<const char*>(bytes) + 4, qsizetype(size - 4));
    // Gives 256 to 4351 bytes. Both runs must share it, since the line limit may itself change
    // what is read.
    const qsizetype maxLine = 256 + (seed % 4096);
    const QList<QString> whole = run(data, 0, maxLine);
    // Setting the lowest bit keeps the seed from being 0, which would turn off splitting.
    const QList<QString> split = run(data, seed | 1, maxLine);
    if (whole != split) {
        std::abort(); // a chunk boundary changed what was read
    }
    M3uEntry e;
    M3uParser::parseExtinf(QString::fromUtf8(data.first(qMin<qsizetype>(data.size(), 4096))), &e);
    return 0;
}
