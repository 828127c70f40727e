#pragma once

#include "lib/core/models/CatalogModels.h"
#include "ui/screen/ProfileScreenController.h"
#include "ui/screen/browse/RecordListModel.h"

#include <QJsonObject>

#include <chrono>
#include <optional>

namespace solvane {

// What a recently-played or favourite record points at. The service's records are not
// uniform (older clients synced `type`/`kind`, some carry only `id`), so each field is the
// first key that holds a non-empty value.
struct MediaRef {
    QString type;  // "movie" when the record names none
    QString ref;   // empty when the record has no reference: its card does nothing
    QString title; // empty when the record has none
    std::optional<QString> poster;

    static MediaRef fromJson(const QJsonObject& json);
    // The title, or "Untitled" (in the display language) when the record has none.
    QString shownTitle() const;
};

template <> struct RecordRoles<MediaRef> {
    static QHash<int, QByteArray> names();
    static QVariant value(const MediaRef& record, int role);
    static QString key(const MediaRef& record) { return record.type + QLatin1Char('/') + record.ref; }
};

template <> struct RecordRoles<ContinueWatchingModel> {
    static QHash<int, QByteArray> names();
    static QVariant value(const ContinueWatchingModel& record, int role);
    static QString key(const ContinueWatchingModel& record) {
        return record.itemType + QLatin1Char('/') + record.itemRef;
    }
};

// The home tab: six rows for the active profile (continue watching, recently played,
// favourites and the first page of live channels, movies and series), each from its own
// query, and the ways from a card into the player or the search screen.
//
// Each row is a RecordListModel that never pages (only the first page is shown here). A row
// that has not answered yet for this profile shows a skeleton; one that answered empty or
// failed disappears. The tab as a whole shows the rows, the empty library view, or an error
// view when nothing could be shown because rows failed (an unreachable service must not be
// reported as an empty library).
class HomeTabController : public solvane::ProfileScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(solvane::PagedListModel* continueWatching READ continueWatching CONSTANT)
    Q_PROPERTY(solvane::PagedListModel* recentlyPlayed READ recentlyPlayed CONSTANT)
    Q_PROPERTY(solvane::PagedListModel* favorites READ favorites CONSTANT)
    Q_PROPERTY(solvane::PagedListModel* live READ live CONSTANT)
    Q_PROPERTY(solvane::PagedListModel* movies READ movies CONSTANT)
    Q_PROPERTY(solvane::PagedListModel* series READ series CONSTANT)
    Q_PROPERTY(View view READ view NOTIFY viewChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY viewChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
public:
    enum View { NoProfile, Rows, Empty, Error };
    Q_ENUM(View)

    explicit HomeTabController(QObject* parent = nullptr);
    explicit HomeTabController(ServiceContainer* container, QObject* parent = nullptr);
    ~HomeTabController() override;

    RecordListModel<ContinueWatchingModel>* continueWatching() const { return m_continue; }
    RecordListModel<MediaRef>* recentlyPlayed() const { return m_recent; }
    RecordListModel<MediaRef>* favorites() const { return m_favorites; }
    RecordListModel<ChannelModel>* live() const { return m_live; }
    RecordListModel<MovieModel>* movies() const { return m_movies; }
    RecordListModel<SeriesModel>* series() const { return m_series; }
    View view() const { return m_view; }
    QString errorText() const { return m_errorText; }
    // Some row is loading (first load, refresh or the reload after playback).
    bool busy() const { return m_busy; }
    // Whether the tab is on screen; the view binds it to its visibility.
    bool shown() const { return m_shown; }
    void setShown(bool shown);

    // The continue card's bar, 0 to 1: the service's percentage when it has one, else the
    // position over the duration.
    static double progressOf(const ContinueWatchingModel& entry);
    // The placeholder icon of a card of that item type.
    static QString placeholderFor(const QString& type);
    // The title of something played that has none of its own.
    static QString playingTitle();

    // Pull to refresh, the empty view's "Refresh" and the error view's "Retry".
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void openContinue(int row);
    Q_INVOKABLE void openRecent(int row);
    Q_INVOKABLE void openFavorite(int row);
    Q_INVOKABLE void openChannel(int row);
    Q_INVOKABLE void openMovie(int row);
    Q_INVOKABLE void openSeries(int row);
    // "See all" of the live, movies and series rows: kind is "live", "movie" or "series".
    Q_INVOKABLE void seeAll(const QString& kind);
    // The home tab's key for a row's kind; empty for a kind without a tab.
    static QString tabKeyFor(const QString& kind);

    // The steps behind the invokables, awaitable for tests.
    // Every row again; rows keep their cards until their new list arrives.
    QCoro::Task<> reloadAll();
    // Continue watching and recently played again (after playback).
    QCoro::Task<> reloadPlayed();
    // Opens an item: nothing without a reference, the series detail for a series, otherwise
    // the player (resuming at startAt).
    void openItem(const QString& ref, QString type, const std::optional<QString>& poster,
                  const QString& title, std::chrono::seconds startAt = std::chrono::seconds(0));

signals:
    void viewChanged();
    void busyChanged();
    void shownChanged();
    // "See all": the shell shows the tab registered under `key`.
    void tabRequested(const QString& key);
    // A refresh finished (the pull indicator goes).
    void refreshFinished();

protected:
    void resetForProfile() override;
    void loadForProfile() override;

private:
    QList<PagedListModel*> rows() const;
    void pointRowsAt(const QString& uuid);
    void updateView();
    void onFlushFinished(bool pushed);

    RecordListModel<ContinueWatchingModel>* m_continue;
    RecordListModel<MediaRef>* m_recent;
    RecordListModel<MediaRef>* m_favorites;
    RecordListModel<ChannelModel>* m_live;
    RecordListModel<MovieModel>* m_movies;
    RecordListModel<SeriesModel>* m_series;
    View m_view = NoProfile;
    QString m_errorText;
    bool m_busy = false;
    // Rows of a new profile are loading for the first time: skeletons, not the empty view.
    bool m_firstLoad = false;
    bool m_shown = false;
    // The tab was left since the played rows last reloaded after a sync push.
    bool m_playedStale = false;
    // A favourite changed since the favourites row last reloaded after a sync push.
    bool m_favoritesStale = false;
};

} // namespace solvane
