#pragma once

// What the window tests of the player share: a clip of the kind channels send, a list of three
// channels the scripted service serves it as, and the arguments that open one of them.

#include "FakeService.h"

#include "lib/core/models/PlayerArgs.h"

#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

namespace solvane::test {

// Thirty seconds of picture and sound as MPEG-TS at `path`; its bytes, or empty when ffmpeg failed.
inline QByteArray makeChannelClip(const QString& path) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-nostdin",  "-v",    "error",    "-y",
                            "-f",        "lavfi", "-i",       "testsrc=size=320x240:rate=10",
                            "-f",        "lavfi", "-i",       "sine=frequency=440",
                            "-t",        "30",    "-pix_fmt", "yuv420p",
                            "-shortest", "-f",    "mpegts",   path});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        return {};
    }
    QFile clip(path);
    return clip.open(QIODevice::ReadOnly) ? clip.readAll() : QByteArray();
}

// Channels c0, c1 and c2 of profile p1: their stream answers, and the clip at /live/<ref>.ts.
inline void serveChannels(FakeService& fake, const QByteArray& clip) {
    const QString base = fake.baseUrl().toString();
    for (const QByteArray ref : {"c0", "c1", "c2"}) {
        fake.on("GET", "/profiles/p1/stream/channel/" + ref,
                FakeResponse::ok(QJsonObject{{"url", base + "/live/" + QString::fromLatin1(ref) + ".ts"}}));
        fake.on("GET", "/live/" + ref + ".ts", FakeResponse::raw(200, "video/mp2t", clip));
    }
}

// Channel `index` of the list "One", "Two", "Three" (c0..c2), opened from that list.
inline PlayerArgs channelArgs(int index) {
    const QStringList names{"One", "Two", "Three"};
    PlayerArgs args;
    for (int i = 0; i < names.size(); ++i) {
        args.channels.push_back({QString("c%1").arg(i), names[i], QString()});
    }
    args.title = names[index];
    args.profileUuid = QStringLiteral("p1");
    args.itemType = ItemType::Channel;
    args.itemRef = QString("c%1").arg(index);
    args.channelIndex = index;
    return args;
}

} // namespace solvane::test
