// Programme guides: bytes (plain XML, or gzip when they start with its magic)
// through the guide source, the streaming XMLTV reader and the channel
// matcher. Must never crash, never hand out a programme without a channel, and
// never let the inflated XML pass the source's limit.
#include "importers/guide/GuideSource.h"
#include "importers/guide/GuideWriter.h"
#include "importers/guide/Xmltv.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

using namespace solvane::server;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    QBuffer file;
    file.setData(reinterpret_cast<const char*>(bytes), qsizetype(size));
    file.open(QIODevice::ReadOnly);
    constexpr qint64 kMax = 1 << 20;
    GuideSource xml(file, kMax);
    const QList<GuideChannel> channels = {
        {QStringLiteral("1"), QStringLiteral("One HD"), QStringLiteral("a"), 0},
        {QStringLiteral("2"), QStringLiteral("Two"), QString(), 3600}};
    GuideMatcher matcher(channels);
    XmltvStats st;
    readXmltv(
        xml, [&](const QString& id, const QStringList& names) { matcher.addGuideChannel(id, names); },
        [&](XmltvProgramme&& p) {
            if (p.channel.isEmpty()) {
                std::abort();
            }
            for (int i : matcher.targets(p.channel)) {
                if (i < 0 || i >= channels.size()) {
                    std::abort();
                }
            }
        },
        &st);
    qint64 secs = 0;
    parseXmltvTime(
        QString::fromLatin1(reinterpret_cast<const char*>(bytes), qsizetype(qMin<size_t>(size, 40))), &secs);
    normalizedChannelName(
        QString::fromUtf8(reinterpret_cast<const char*>(bytes), qsizetype(qMin<size_t>(size, 256))));
    return 0;
}
