#include "lib/services/PlaylistFile.h"

#include "lib/core/database/AppDatabase.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QThreadPool>

#include <QCoro/QCoroFuture>

namespace solvane {

namespace {

QString settingKey(const QString& profileUuid) {
    return QStringLiteral("playlist_file/") + profileUuid;
}

// Runs on a pool thread; failures come back as a message.
LocalPlaylistFile look(const QString& path, bool read, QString* error) {
    LocalPlaylistFile f;
    f.path = path;
    const QFileInfo info(path);
    f.exists = info.exists() && info.isFile();
    if (!f.exists) {
        if (read) {
            *error =
                QCoreApplication::translate("PlaylistFile", "The file %1 is not there.").arg(info.fileName());
        }
        return f;
    }
    f.bytes = info.size();
    f.modifiedMs = info.lastModified().toMSecsSinceEpoch();
    if (!read) {
        return f;
    }
    if (f.bytes > maxPlaylistFileBytes) {
        *error = QCoreApplication::translate("PlaylistFile", "The file is larger than the service accepts.");
        return f;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QCoreApplication::translate("PlaylistFile", "The file %1 could not be read.")
                     .arg(info.fileName());
        return f;
    }
    f.data = file.read(maxPlaylistFileBytes + 1);
    if (f.data.size() > maxPlaylistFileBytes) {
        *error = QCoreApplication::translate("PlaylistFile", "The file is larger than the service accepts.");
        f.data.clear();
        return f;
    }
    f.bytes = f.data.size();
    f.sha256 = QString::fromLatin1(QCryptographicHash::hash(f.data, QCryptographicHash::Sha256).toHex());
    return f;
}

} // namespace

QCoro::Task<LocalPlaylistFile> inspectPlaylistFile(QString path, bool read) {
    auto promise = std::make_shared<QPromise<std::pair<LocalPlaylistFile, QString>>>();
    QFuture<std::pair<LocalPlaylistFile, QString>> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path, read] {
        QString error;
        LocalPlaylistFile f = look(path, read, &error);
        promise->addResult(std::make_pair(std::move(f), error));
        promise->finish();
    });
    const std::pair<LocalPlaylistFile, QString> outcome = co_await future;
    if (!outcome.second.isEmpty()) {
        throw PlaylistFileError(outcome.second);
    }
    co_return outcome.first;
}

QCoro::Task<std::optional<LocalPlaylistFile>> rememberedPlaylistFile(AppDatabase* database,
                                                                     QString profileUuid) {
    const std::optional<QString> text = co_await database->getSetting(settingKey(profileUuid));
    if (!text) {
        co_return std::nullopt;
    }
    const QJsonObject o = QJsonDocument::fromJson(text->toUtf8()).object();
    LocalPlaylistFile f;
    f.path = o.value(QStringLiteral("path")).toString();
    f.bytes = qint64(o.value(QStringLiteral("bytes")).toDouble());
    f.modifiedMs = qint64(o.value(QStringLiteral("modified_ms")).toDouble());
    f.sha256 = o.value(QStringLiteral("sha256")).toString();
    f.exists = true;
    if (f.path.isEmpty()) {
        co_return std::nullopt;
    }
    co_return f;
}

QCoro::Task<> rememberPlaylistFile(AppDatabase* database, QString profileUuid, LocalPlaylistFile file) {
    const QJsonObject o{{QStringLiteral("path"), file.path},
                        {QStringLiteral("bytes"), double(file.bytes)},
                        {QStringLiteral("modified_ms"), double(file.modifiedMs)},
                        {QStringLiteral("sha256"), file.sha256}};
    co_await database->setSetting(settingKey(profileUuid),
                                  QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

QCoro::Task<FileRefreshPlan> planFileRefresh(AppDatabase* database, IptvProfileModel profile) {
    FileRefreshPlan plan;
    const std::optional<LocalPlaylistFile> remembered =
        co_await rememberedPlaylistFile(database, profile.uuid);
    if (!remembered) {
        co_return plan; // sent from another device: the service's copy is all there is
    }
    const LocalPlaylistFile now = co_await inspectPlaylistFile(remembered->path, false);
    if (!now.exists) {
        plan.action = FileRefreshPlan::AskForFile;
        plan.file = *remembered;
        co_return plan;
    }
    if (now.bytes == remembered->bytes && now.modifiedMs == remembered->modifiedMs) {
        co_return plan;
    }
    // Touched, perhaps changed: the contents tell.
    LocalPlaylistFile read = co_await inspectPlaylistFile(remembered->path, true);
    const QString kept = profile.file ? profile.file->sha256 : remembered->sha256;
    if (read.sha256 == kept) {
        read.data.clear();
        co_await rememberPlaylistFile(database, profile.uuid, read);
        co_return plan;
    }
    plan.action = FileRefreshPlan::SendAgain;
    plan.file = std::move(read);
    co_return plan;
}

} // namespace solvane
