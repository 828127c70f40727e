#pragma once

#include "features/local_media/LocalMediaItem.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

namespace solvane {

class AppDatabase;
class ServiceContainer;

// Files opened recently, newest first, at most 24 and each path once, kept in the settings
// table. One list per process (per container): it outlives the screens that show it. Every
// change shows at once and is then saved in the background; a failed save or load is
// ignored (the list in memory stays as it is).
class RecentLocalMedia : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    static constexpr const char* setting = "local_media_recents";
    static constexpr int limit = 24;

    enum Role { PathRole = Qt::UserRole + 1, NameRole, AudioRole, AvailableRole };

    // The container's list, created (and its stored value read) on first use.
    static RecentLocalMedia* of(ServiceContainer* container);

    explicit RecentLocalMedia(AppDatabase* database, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_items.size()); }
    const QList<LocalMediaItem>& items() const { return m_items; }
    bool loaded() const { return m_loaded; }

    void add(const LocalMediaItem& item);
    void remove(const QString& path);
    void clear();
    // Files come and go behind the list's back (a drive unplugged, a file deleted): asks the
    // views to look again at which are still there.
    void recheckFiles();

    // The list a stored value stands for; anything unreadable gives none.
    static QList<LocalMediaItem> decode(const QString& stored);
    static QString encode(const QList<LocalMediaItem>& items);

    // Completes once the stored list has been read (at once when it already has).
    QCoro::Task<> whenLoaded();

signals:
    void countChanged();
    void loadedChanged();

private:
    QCoro::Task<> load();
    void replace(QList<LocalMediaItem> items);
    void persist();

    AppDatabase* m_database;
    QList<LocalMediaItem> m_items;
    bool m_loaded = false;
    bool m_changedBeforeLoad = false;
};

} // namespace solvane
