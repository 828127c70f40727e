#include "features/local_media/LocalMediaController.h"

#include "lib/core/database/AppDatabase.h"
#include "lib/core/util/Async.h"
#include "lib/services/LocalFileHistory.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"
#include "ui/style/IconTheme.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QStorageInfo>

Q_LOGGING_CATEGORY(lcLocalMedia, "solvane.localmedia")

namespace solvane {

QString LocalMediaController::noPathText() {
    return QCoreApplication::translate("LocalMediaController",
                                       "This platform does not expose a file path for playback.");
}
QString LocalMediaController::openFailedText(const QString& reason) {
    return QCoreApplication::translate("LocalMediaController", "Could not open file: %1").arg(reason);
}
QString LocalMediaController::missingFileText() {
    return QCoreApplication::translate("LocalMediaController",
                                       "This file is no longer there. It may have been moved or deleted.");
}

QVariantList LocalMediaController::places() {
    QVariantList out;
    QStringList seen;
    const auto add = [&out, &seen](const QString& path, const QString& name, const QString& icon) {
        const QString clean = QDir::cleanPath(path);
        if (path.isEmpty() || seen.contains(clean) || !QFileInfo(clean).isDir()) {
            return;
        }
        seen.append(clean);
        out.append(QVariantMap{{QStringLiteral("name"), name},
                               {QStringLiteral("url"), QUrl::fromLocalFile(clean)},
                               {QStringLiteral("icon"), icon}});
    };
    const auto location = [](QStandardPaths::StandardLocation where) {
        return QStandardPaths::writableLocation(where);
    };
    const QString home = location(QStandardPaths::HomeLocation);
    add(home, QCoreApplication::translate("LocalMediaController", "Home"), SV_ICON("go-home-symbolic"));
    // A folder the desktop does not name falls back to home, which is listed already.
    add(location(QStandardPaths::MoviesLocation),
        QCoreApplication::translate("LocalMediaController", "Videos"), SV_ICON("folder-videos-symbolic"));
    add(location(QStandardPaths::MusicLocation), QCoreApplication::translate("LocalMediaController", "Music"),
        SV_ICON("folder-music-symbolic"));
    add(location(QStandardPaths::DownloadLocation),
        QCoreApplication::translate("LocalMediaController", "Downloads"),
        SV_ICON("folder-download-symbolic"));
    add(location(QStandardPaths::DesktopLocation),
        QCoreApplication::translate("LocalMediaController", "Desktop"), SV_ICON("folder-symbolic"));
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        const bool removable = root.startsWith(QLatin1String("/media/")) ||
                               root.startsWith(QLatin1String("/run/media/")) ||
                               root.startsWith(QLatin1String("/mnt/"));
        if (removable && volume.isValid() && volume.isReady()) {
            // A drive's label, else the folder it is mounted on.
            const QString name = volume.name().isEmpty() ? QFileInfo(root).fileName() : volume.name();
            add(root, name, SV_ICON("drive-removable-media-symbolic"));
        }
    }
    return out;
}

QUrl LocalMediaController::startFolder() {
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (!videos.isEmpty() && QFileInfo(videos).isDir()) {
        return QUrl::fromLocalFile(QDir::cleanPath(videos));
    }
    return QUrl::fromLocalFile(
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::HomeLocation)));
}

QString LocalMediaController::shownPath(const QUrl& folder) {
    return QChar(0x200E) + QDir::toNativeSeparators(folder.toLocalFile());
}

LocalMediaController::LocalMediaController(QObject* parent)
    : LocalMediaController(ServiceContainer::current(), parent) {}

LocalMediaController::LocalMediaController(ServiceContainer* container, QObject* parent)
    : ScreenController(container, parent), m_recents(RecentLocalMedia::of(container)),
      m_picker(FilePicker::create()) {}

void LocalMediaController::setPicking(bool picking) {
    if (picking != m_picking) {
        m_picking = picking;
        emit pickingChanged();
    }
}

void LocalMediaController::pick() {
    runDetached(this, pickFile(), "Picking a local file");
}

QCoro::Task<> LocalMediaController::pickFile() {
    if (m_picking) {
        co_return;
    }
    QPointer<LocalMediaController> self(this);
    setPicking(true);
    try {
        const std::optional<PickedFile> picked = co_await m_picker->pickMediaFile();
        if (!self) {
            co_return;
        }
        if (picked) {
            if (picked->path.isEmpty()) {
                showMessage(noPathText());
            } else {
                const LocalMediaItem item{picked->path, picked->name.isEmpty() ? picked->path : picked->name};
                m_recents->add(item);
                setPicking(false);
                co_await playFile(item);
            }
        }
    } catch (...) {
        if (self) {
            showMessage(openFailedText(
                solvane::errorText(lcLocalMedia(), "Opening a file", std::current_exception())));
        }
    }
    if (self) {
        setPicking(false);
    }
}

PlayerArgs LocalMediaController::playerArgs(const LocalMediaItem& item) {
    PlayerArgs args;
    args.title = item.name;
    args.streamUrl = item.path;
    // Played like a movie that reports nowhere: there is no profile or reference to report to.
    args.itemType = ItemType::Movie;
    return args;
}

void LocalMediaController::play(const LocalMediaItem& item) {
    runDetached(this, playFile(item), "Playing a local file");
}

DialogRequest* LocalMediaController::resumeOffer(const QString& name, qint64 seconds) {
    auto* offer = new DialogRequest(QStringLiteral("confirm"));
    // Both answers play: only a choice closes it.
    offer->setDismissible(false)->setTitle(name)->setWords([seconds](DialogRequest* r) {
        const QString at = clockTime(seconds);
        r->setText(
            QCoreApplication::translate("LocalMediaController", "You stopped this file at %1.").arg(at));
        r->setButtons(QCoreApplication::translate("LocalMediaController", "Resume from %1").arg(at),
                      QCoreApplication::translate("LocalMediaController", "Start over"));
    });
    return offer;
}

QCoro::Task<> LocalMediaController::playFile(LocalMediaItem item) {
    if (m_offering) {
        co_return;
    }
    QPointer<LocalMediaController> self(this);
    PlayerArgs args = playerArgs(item);
    qint64 resumeAt = 0;
    try {
        const std::optional<QString> stored = co_await container()->databaseProvider()->getSetting(
            QString::fromLatin1(local_file_history::setting));
        const QString path = QFileInfo(item.path).absoluteFilePath();
        if (const auto state =
                local_file_history::find(local_file_history::decode(stored.value_or(QString())), path)) {
            resumeAt = state->resumePoint().resumeAt();
        }
    } catch (const std::exception&) {
        // Nothing remembered: it plays from the start.
    }
    if (!self) {
        co_return;
    }
    if (resumeAt > 0) {
        m_offering = true;
        const bool resume = co_await ask(resumeOffer(item.name, resumeAt));
        if (!self) {
            co_return;
        }
        m_offering = false;
        if (resume) {
            args.startAt = std::chrono::seconds(resumeAt);
        }
    }
    openPlayer(args);
}

void LocalMediaController::playRecent(int row) {
    if (row < 0 || row >= m_recents->count()) {
        return;
    }
    const LocalMediaItem item = m_recents->items().at(row);
    // A vanished file stays in the list (it may be on a drive that is not mounted yet);
    // the user learns why nothing plays and can remove it.
    if (!QFileInfo(item.path).isFile()) {
        m_recents->recheckFiles();
        showMessage(missingFileText());
        return;
    }
    play(item);
}

void LocalMediaController::remove(const QString& path) {
    m_recents->remove(path);
}
void LocalMediaController::clear() {
    m_recents->clear();
}
void LocalMediaController::recheckFiles() {
    m_recents->recheckFiles();
}

bool LocalMediaController::isPlayableDrop(const QUrl& url) {
    if (!url.isLocalFile()) {
        return false;
    }
    const QFileInfo info(url.toLocalFile());
    if (!info.isFile()) {
        return false;
    }
    const QString suffix = QStringLiteral("*.") + info.suffix().toLower();
    return FilePicker::mediaPatterns().contains(suffix);
}

bool LocalMediaController::openDropped(const QUrl& url) {
    return openDroppedFile(container(), url);
}

bool LocalMediaController::openDroppedFile(ServiceContainer* container, const QUrl& url) {
    if (!isPlayableDrop(url)) {
        return false;
    }
    const PickedFile file = FilePicker::fromUrl(url);
    const LocalMediaItem item{file.path, file.name};
    RecentLocalMedia::of(container)->add(item);
    Router* router = container->routerProvider();
    if (router->screen() == QLatin1String("PlayerScreen")) {
        router->back();
    }
    openPlayer(router, playerArgs(item));
    return true;
}

} // namespace solvane
