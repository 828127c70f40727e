#pragma once

#include "services/ContentRepository.h"
#include "shared/screen/ScreenController.h"
#include "shared/screen/browse/CategoryChoice.h"
#include "shared/screen/browse/DebouncedSearch.h"
#include "shared/screen/browse/FavoriteSet.h"
#include "shared/screen/browse/RecordListModel.h"

#include <QPointer>
#include <QQmlParserStatus>

#include <optional>

namespace solvane {

class ObservableString;

// The live TV tab: the active profile's channels page by page, filtered by one category
// and a search, with favourite marks, and the way into the player. Paging state lives on
// the channel model itself (`channels.loading`, `channels.hasError`...).
class LiveTvController : public ScreenController, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY profileChanged)
    Q_PROPERTY(QString profile READ profile NOTIFY profileChanged)
    Q_PROPERTY(solvane::PagedListModel* channels READ channels CONSTANT)
    Q_PROPERTY(solvane::CategoryChoice* categories READ categories CONSTANT)
    Q_PROPERTY(solvane::DebouncedSearch* search READ search CONSTANT)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY emptyMessageChanged)
public:
    explicit LiveTvController(QObject* parent = nullptr);
    explicit LiveTvController(ServiceContainer* container, QObject* parent = nullptr);
    ~LiveTvController() override;

    // 720 logical pixels and wider: category side list; narrower: drop-down.
    Q_INVOKABLE static bool isWide(qreal width) { return width >= 720; }
    // The width divided by 440, as a whole number from 1 to 4.
    Q_INVOKABLE static int columnsFor(qreal width);

    bool hasProfile() const { return m_profile.has_value(); }
    QString profile() const { return m_profile.value_or(QString()); }
    RecordListModel<ChannelModel>* channels() const { return m_channels; }
    CategoryChoice* categories() const { return m_categories; }
    DebouncedSearch* search() const { return m_search; }
    FavoriteSet* favorites() const { return m_favorites; }
    QString emptyMessage() const;

    void classBegin() override {}
    void componentComplete() override;

    // Takes over the active profile; runs after the first frame and on every change.
    Q_INVOKABLE void start();
    Q_INVOKABLE void selectCategoryRow(int row);
    // Pull to refresh: categories, favourites and the first page again.
    Q_INVOKABLE void refreshAll();
    Q_INVOKABLE void toggleFavorite(int row);
    Q_INVOKABLE void play(int row);
    Q_INVOKABLE void manageProfiles();

    // The steps behind the invokables, awaitable for tests.
    void applyProfile(const std::optional<QString>& uuid);
    QCoro::Task<> loadCategories(QString uuid);
    QCoro::Task<> loadFavorites(QString uuid);
    // The first page of the current profile, category and search.
    QCoro::Task<> loadFirstPage();
    QCoro::Task<> reloadAll();
    QCoro::Task<> toggleFavoriteAt(int row);
    void selectCategory(const std::optional<QString>& id);

signals:
    void profileChanged();
    void emptyMessageChanged();
    // The pull-to-refresh finished.
    void refreshFinished();

private:
    // Points the channel list at the current profile, category and search.
    void updateSource();

    QPointer<ObservableString> m_activeProfile;
    CategoryChoice* m_categories;
    DebouncedSearch* m_search;
    FavoriteSet* m_favorites;
    RecordListModel<ChannelModel>* m_channels;
    std::optional<QString> m_profile;
    bool m_initialised = false;
    bool m_started = false;
};

} // namespace solvane
