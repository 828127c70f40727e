#include "features/local_media/RecentLocalMedia.h"

#include "lib/core/database/AppDatabase.h"
#include "lib/core/util/Async.h"
#include "ui/shell/ServiceContainer.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include <algorithm>

#include <QCoro/QCoroSignal>

namespace solvane {

RecentLocalMedia* RecentLocalMedia::of(ServiceContainer* container) {
    auto* existing = container->findChild<RecentLocalMedia*>(QString(), Qt::FindDirectChildrenOnly);
    return existing ? existing : new RecentLocalMedia(container->databaseProvider(), container);
}

RecentLocalMedia::RecentLocalMedia(AppDatabase* database, QObject* parent)
    : QAbstractListModel(parent), m_database(database) {
    runDetached(this, load(), "Reading the recent local files");
}

int RecentLocalMedia::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant RecentLocalMedia::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_items.size()) {
        return {};
    }
    const LocalMediaItem& item = m_items.at(index.row());
    switch (role) {
    case PathRole:
        return item.path;
    case NameRole:
        return item.name;
    case AudioRole:
        return item.isAudio();
    case AvailableRole:
        // A file moved or deleted since: the tile says so rather than failing in the player.
        return QFileInfo(item.path).isFile();
    default:
        return {};
    }
}

QHash<int, QByteArray> RecentLocalMedia::roleNames() const {
    return {{PathRole, "path"}, {NameRole, "name"}, {AudioRole, "isAudio"}, {AvailableRole, "available"}};
}

QList<LocalMediaItem> RecentLocalMedia::decode(const QString& stored) {
    QList<LocalMediaItem> items;
    if (stored.isEmpty()) {
        return items;
    }
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8());
    for (const QJsonValue& element : document.array()) {
        if (!element.isObject()) {
            continue;
        }
        const LocalMediaItem item = LocalMediaItem::fromJson(element.toObject());
        if (!item.path.isEmpty()) {
            items.append(item);
        }
    }
    return items;
}

QString RecentLocalMedia::encode(const QList<LocalMediaItem>& items) {
    QJsonArray array;
    for (const LocalMediaItem& item : items) {
        array.append(item.toJson());
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QCoro::Task<> RecentLocalMedia::load() {
    QPointer<RecentLocalMedia> self(this);
    QList<LocalMediaItem> stored;
    try {
        const std::optional<QString> value = co_await m_database->getSetting(QString::fromLatin1(setting));
        stored = decode(value.value_or(QString()));
    } catch (const std::exception&) {
        // An unreadable list starts empty.
    }
    if (!self) {
        co_return;
    }
    // A file opened while the list was being read goes in front of the stored ones.
    if (m_changedBeforeLoad) {
        QList<LocalMediaItem> merged = m_items;
        for (const LocalMediaItem& item : stored) {
            if (std::none_of(merged.cbegin(), merged.cend(),
                             [&](const LocalMediaItem& m) { return m.path == item.path; })) {
                merged.append(item);
            }
        }
        replace(merged.mid(0, limit));
        persist();
    } else {
        replace(stored);
    }
    m_loaded = true;
    emit loadedChanged();
}

QCoro::Task<> RecentLocalMedia::whenLoaded() {
    if (!m_loaded) {
        co_await qCoro(this, &RecentLocalMedia::loadedChanged);
    }
}

void RecentLocalMedia::replace(QList<LocalMediaItem> items) {
    const int before = count();
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
    if (before != count()) {
        emit countChanged();
    }
}

void RecentLocalMedia::add(const LocalMediaItem& item) {
    QList<LocalMediaItem> next{item};
    for (const LocalMediaItem& existing : m_items) {
        if (existing.path != item.path) {
            next.append(existing);
        }
    }
    replace(next.mid(0, limit));
    if (!m_loaded) {
        m_changedBeforeLoad = true;
    }
    persist();
}

void RecentLocalMedia::remove(const QString& path) {
    QList<LocalMediaItem> next;
    for (const LocalMediaItem& existing : m_items) {
        if (existing.path != path) {
            next.append(existing);
        }
    }
    replace(next);
    if (!m_loaded) {
        m_changedBeforeLoad = true;
    }
    persist();
}

void RecentLocalMedia::clear() {
    replace({});
    if (!m_loaded) {
        m_changedBeforeLoad = true;
    }
    persist();
}

void RecentLocalMedia::recheckFiles() {
    if (!m_items.isEmpty()) {
        emit dataChanged(index(0), index(int(m_items.size()) - 1), {AvailableRole});
    }
}

void RecentLocalMedia::persist() {
    if (!m_loaded && !m_changedBeforeLoad) {
        return;
    }
    const QString value = encode(m_items);
    runDetached(this, m_database->setSetting(QString::fromLatin1(setting), value),
                "Saving the recent local files");
}

} // namespace solvane
