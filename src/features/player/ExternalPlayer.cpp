#include "features/player/ExternalPlayer.h"

#include "lib/player/StreamAddress.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

Q_LOGGING_CATEGORY(lcExternalPlayer, "solvane.player.external")

namespace solvane::external_player {

namespace {
bool isNamed(const StreamHeader& header, QLatin1String name) {
    return header.name.compare(name, Qt::CaseInsensitive) == 0;
}

// The address as the other program must be given it: a network one encoded once, as the
// player here plays it; a path as it is.
QString playableAddress(const QString& address) {
    return stream_address::normalizedNetworkUrl(address).value_or(address);
}
} // namespace

QString idOf(Kind kind) {
    switch (kind) {
    case Kind::Mpv:
        return QStringLiteral("mpv");
    case Kind::Vlc:
        return QStringLiteral("vlc");
    case Kind::Desktop:
        break;
    }
    return QStringLiteral("desktop");
}

QString nameOf(Kind kind) {
    switch (kind) {
    case Kind::Mpv:
        return QStringLiteral("mpv"); // a program's own name, the same in every language
    case Kind::Vlc:
        return QStringLiteral("VLC");
    case Kind::Desktop:
        break;
    }
    return {};
}

QList<Choice> available() {
    QList<Choice> out;
    for (const Kind kind : {Kind::Mpv, Kind::Vlc}) {
        // Looked up each time: a player installed while the program runs is found too.
        const QString program = QStandardPaths::findExecutable(idOf(kind));
        if (!program.isEmpty()) {
            out.push_back({kind, program});
        }
    }
    out.push_back({Kind::Desktop, QString()});
    return out;
}

std::optional<Choice> find(const QString& id) {
    for (const Choice& choice : available()) {
        if (idOf(choice.kind) == id) {
            return choice;
        }
    }
    return std::nullopt;
}

QStringList argumentsFor(Kind kind, const QString& address, const QList<StreamHeader>& headers) {
    QStringList args;
    for (const StreamHeader& h : headers) {
        if (!StreamSource::isValidHeader(h.name, h.value)) {
            continue;
        }
        const bool agent = isNamed(h, QLatin1String("User-Agent"));
        const bool referrer = isNamed(h, QLatin1String("Referer"));
        if (kind == Kind::Mpv) {
            if (agent) {
                args << QStringLiteral("--user-agent=") + h.value;
            } else if (referrer) {
                args << QStringLiteral("--referrer=") + h.value;
            } else {
                // One field each: a list given at once would be split at a comma in a value.
                args << QStringLiteral("--http-header-fields-append=") + h.name + QStringLiteral(": ") +
                            h.value;
            }
        } else if (kind == Kind::Vlc) {
            if (agent) {
                args << QStringLiteral("--http-user-agent=") + h.value;
            } else if (referrer) {
                args << QStringLiteral("--http-referrer=") + h.value;
            } else {
                qCInfo(lcExternalPlayer) << "VLC takes no" << h.name << "header; the stream may refuse it";
            }
        }
    }
    if (kind == Kind::Mpv) {
        args << QStringLiteral("--force-window=yes"); // a window to stop it in, even for sound alone
    }
    args << QStringLiteral("--") << playableAddress(address);
    return args;
}

bool open(const Choice& choice, const QString& address, const QList<StreamHeader>& headers) {
    if (!stream_address::isPlayable(address)) {
        return false;
    }
    if (choice.kind == Kind::Desktop) {
        const QUrl url = stream_address::isLocalPath(address)
                             ? QUrl::fromLocalFile(address)
                             : QUrl(playableAddress(address), QUrl::StrictMode);
        if (!url.isValid()) {
            return false;
        }
        const bool opened = QDesktopServices::openUrl(url);
        if (!opened) {
            qCWarning(lcExternalPlayer) << "The desktop has no program for" << url.scheme() << "addresses";
        }
        return opened;
    }
    const bool started = QProcess::startDetached(choice.program, argumentsFor(choice.kind, address, headers));
    if (!started) {
        qCWarning(lcExternalPlayer) << "Could not start" << choice.program;
    }
    return started;
}

} // namespace solvane::external_player
