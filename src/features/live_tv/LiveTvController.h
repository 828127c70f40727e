#pragma once

#include "catalog/CategoryChoice.h"
#include "catalog/DebouncedSearch.h"
#include "catalog/FavoriteSet.h"
#include "catalog/PagedList.h"
#include "services/ContentRepository.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace solvane {

class ContentRepository;
class ObservableString;
class Router;
class ServiceContainer;
class SyncEngine;

// The live TV tab: the active profile's channels page by page, filtered by one category
// and a search, with favourite marks, and the way into the player.
class LiveTvController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY profileChanged)
    Q_PROPERTY(QString profile READ profile NOTIFY profileChanged)
    Q_PROPERTY(QAbstractItemModel* channels READ channels CONSTANT)
    Q_PROPERTY(solvane::CategoryChoice* categories READ categories CONSTANT)
    Q_PROPERTY(solvane::DebouncedSearch* search READ search CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY pagingChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY pagingChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY pagingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY pagingChanged)
    Q_PROPERTY(int channelCount READ channelCount NOTIFY pagingChanged)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY pagingChanged)
public:
    // Channels scrolled this close to the end of the list load the next page.
    static constexpr qreal loadMoreMargin = 500;

    explicit LiveTvController(QObject* parent = nullptr);
    explicit LiveTvController(ServiceContainer* container, QObject* parent = nullptr);
    ~LiveTvController() override;

    // 720 logical pixels and wider: category side list; narrower: drop-down.
    Q_INVOKABLE static bool isWide(qreal width) { return width >= 720; }
    // The width divided by 440, as a whole number from 1 to 4.
    Q_INVOKABLE static int columnsFor(qreal width);

    bool hasProfile() const { return m_profile.has_value(); }
    QString profile() const { return m_profile.value_or(QString()); }
    QAbstractItemModel* channels() const { return m_channels.model(); }
    CategoryChoice* categories() const { return m_categories; }
    DebouncedSearch* search() const { return m_search; }
    FavoriteSet* favorites() const { return m_favorites; }
    bool loading() const { return m_channels.loading(); }
    bool loadingMore() const { return m_channels.loadingMore(); }
    bool hasError() const { return m_channels.error().has_value(); }
    QString errorText() const { return m_channels.error().value_or(QString()); }
    int channelCount() const { return m_channels.model()->rowCount(); }
    int page() const { return m_channels.page(); }
    int lastPage() const { return m_channels.lastPage(); }
    const RecordListModel<ChannelModel>& channelList() const { return *m_channels.model(); }
    QString emptyMessage() const;

    void classBegin() override {}
    void componentComplete() override;

    // Takes over the active profile; runs after the first frame and on every change.
    Q_INVOKABLE void start();
    // Scroll position and the end of the scrollable extent, in logical pixels.
    Q_INVOKABLE void onScroll(qreal position, qreal maxExtent);
    Q_INVOKABLE void selectCategoryRow(int row);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void refreshAll();
    Q_INVOKABLE void toggleFavorite(int row);
    Q_INVOKABLE void play(int row);
    Q_INVOKABLE void manageProfiles();

    // The steps behind the invokables, awaitable for tests.
    void _onProfileChanged(const std::optional<QString>& uuid);
    QCoro::Task<> _loadCategories(QString uuid);
    QCoro::Task<> _loadFavorites(QString uuid);
    QCoro::Task<> _loadFirstPage();
    QCoro::Task<> _loadMore();
    QCoro::Task<> _refreshAll();
    QCoro::Task<> _toggleFavorite(int row);
    void _onCategorySelected(const std::optional<QString>& id);

signals:
    void profileChanged();
    void pagingChanged();
    // The pull-to-refresh finished.
    void refreshFinished();

private:
    void attach(ServiceContainer* container);
    CatalogFilter filter() const;
    std::function<bool()> stillFor(const QString& uuid) const;
    PagedList<ChannelModel>::Fetch fetchFor(const QString& uuid) const;

    ServiceContainer* m_container = nullptr;
    QPointer<ObservableString> m_activeProfile;
    CategoryChoice* m_categories;
    DebouncedSearch* m_search;
    FavoriteSet* m_favorites;
    PagedList<ChannelModel> m_channels;
    std::optional<QString> m_profile;
    bool m_initialised = false;
    bool m_started = false;
};

} // namespace solvane
