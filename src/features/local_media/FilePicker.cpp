#include "features/local_media/FilePicker.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUuid>

#include <QCoro/QCoroSignal>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcPicker, "solvane.filepicker")

namespace solvane {

namespace {
FilePicker::Factory& factory() {
    static FilePicker::Factory current;
    return current;
}
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
} // namespace

void FilePicker::setFactory(Factory next) {
    factory() = std::move(next);
}

std::unique_ptr<FilePicker> FilePicker::create() {
    if (factory()) {
        return factory()();
    }
    if (PortalFilePicker::available()) {
        return std::make_unique<PortalFilePicker>();
    }
    return std::make_unique<DialogFilePicker>();
}

QStringList FilePicker::mediaPatterns() {
    return QStringLiteral("*.mp4 *.mkv *.webm *.avi *.mov *.m4v *.mpg *.mpeg *.ts *.wmv *.flv *.mp3 "
                          "*.aac *.flac *.wav *.ogg *.oga *.m4a *.opus *.wma *.aiff *.aif")
        .split(QLatin1Char(' '));
}

PickedFile FilePicker::fromUrl(const QUrl& url) {
    if (!url.isLocalFile()) {
        return {QString(), url.fileName()};
    }
    const QString path = url.toLocalFile();
    return {path, QFileInfo(path).fileName()};
}

QCoro::Task<std::optional<PickedFile>> DialogFilePicker::pickMediaFile() {
    emit dialogRequested();
    const std::optional<QUrl> url = co_await qCoro(this, &DialogFilePicker::answered);
    if (!url || url->isEmpty()) {
        co_return std::nullopt;
    }
    co_return fromUrl(*url);
}

void DialogFilePicker::answer(const QUrl& url) {
    emit answered(url);
}

bool PortalFilePicker::available() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) {
        return false;
    }
    if (bus.interface()->isServiceRegistered(portalService)) {
        return true;
    }
    const QDBusReply<QStringList> activatable = bus.interface()->call(QStringLiteral("ListActivatableNames"));
    return activatable.isValid() && activatable.value().contains(portalService);
}

void PortalFilePicker::onResponse(uint response, const QVariantMap& results) {
    emit responded(response, results);
}

QCoro::Task<std::optional<PickedFile>> PortalFilePicker::pickMediaFile() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString token = QStringLiteral("solvane") + QUuid::createUuid().toString(QUuid::Id128);
    // The answer comes as a signal on a request object whose path the portal derives from
    // our bus name and the token; listen before asking so that a quick answer is not missed.
    QString sender = bus.baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
    QString handle = portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
    const auto listen = [&](const QString& path) {
        bus.connect(portalService, path, QStringLiteral("org.freedesktop.portal.Request"),
                    QStringLiteral("Response"), this, SLOT(onResponse(uint, QVariantMap)));
    };
    listen(handle);

    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath,
                                                       QStringLiteral("org.freedesktop.portal.FileChooser"),
                                                       QStringLiteral("OpenFile"));
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("modal"), true);
    options.insert(QStringLiteral("multiple"), false);
    call << QString() << QCoreApplication::translate("FilePicker", "Pick a file") << options;
    QDBusPendingCallWatcher watcher(bus.asyncCall(call));
    if (!watcher.isFinished()) {
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    }
    QDBusPendingReply<QDBusObjectPath> reply = watcher;
    if (reply.isError()) {
        qCInfo(lcPicker) << "the desktop portal refused the file dialog, using Qt's:"
                         << reply.error().message();
        co_return co_await DialogFilePicker::pickMediaFile();
    }
    if (reply.value().path() != handle) {
        // Older portals choose the path themselves.
        handle = reply.value().path();
        listen(handle);
    }
    const auto [response, results] = co_await qCoro(this, &PortalFilePicker::responded);
    if (response != 0) {
        co_return std::nullopt; // 1: cancelled, 2: closed otherwise
    }
    const QStringList uris = results.value(QStringLiteral("uris")).toStringList();
    if (uris.isEmpty()) {
        co_return std::nullopt;
    }
    co_return fromUrl(QUrl(uris.constFirst()));
}

} // namespace solvane
