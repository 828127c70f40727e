#pragma once

#include "lib/core/models/CatalogModels.h"
#include "ui/screen/ProfileScreenController.h"
#include "ui/screen/browse/DebouncedSearch.h"
#include "ui/screen/browse/RecordListModel.h"

#include <optional>

namespace solvane {

// The search page: one query over the active profile's live channels, movies and series at
// once, up to 20 hits of each kind, and the way from a hit into the player or the series
// sheet. Overlapping searches are settled by a generation counter: only the newest search's
// outcome is applied, and an empty query drops whatever is still running.
class SearchController : public solvane::ProfileScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(solvane::DebouncedSearch* search READ search CONSTANT)
    Q_PROPERTY(solvane::PagedListModel* channels READ channels CONSTANT)
    Q_PROPERTY(solvane::PagedListModel* movies READ movies CONSTANT)
    Q_PROPERTY(solvane::PagedListModel* series READ series CONSTANT)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString appliedQuery READ appliedQuery NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(QString noResultsMessage READ noResultsMessage NOTIFY stateChanged)
    // How many of each kind match in all, of which the sections show the first maxHits; -1
    // when the service does not say and there are more pages.
    Q_PROPERTY(int channelsTotal READ channelsTotal NOTIFY stateChanged)
    Q_PROPERTY(int moviesTotal READ moviesTotal NOTIFY stateChanged)
    Q_PROPERTY(int seriesTotal READ seriesTotal NOTIFY stateChanged)
public:
    // What the body shows, first match wins: no profile, nothing searched yet, a search
    // running, its failure, no hit at all, the three sections.
    enum State { NoProfile, Intro, Loading, Error, NoResults, Results };
    Q_ENUM(State)

    static constexpr int maxHits = 20;
    // Between the columns of a result grid.
    static constexpr qreal tileSpacing = 12;

    explicit SearchController(QObject* parent = nullptr);
    explicit SearchController(ServiceContainer* container, QObject* parent = nullptr);
    ~SearchController() override;

    DebouncedSearch* search() const { return m_search; }
    RecordListModel<ChannelModel>* channels() const { return m_channels; }
    RecordListModel<MovieModel>* movies() const { return m_movies; }
    RecordListModel<SeriesModel>* series() const { return m_series; }
    State state() const;
    QString appliedQuery() const { return m_appliedQuery; }
    QString errorText() const { return m_errorText; }
    QString noResultsMessage() const;
    int channelsTotal() const { return m_channelsTotal; }
    int moviesTotal() const { return m_moviesTotal; }
    int seriesTotal() const { return m_seriesTotal; }

    // A section's count: "20 of 164" when it shows only some, "20+" when how many more is not
    // known, else just the number, in the display language's digits.
    Q_INVOKABLE static QString countText(int shown, int total);
    // A section's "See all": home on that tab ("live_tv", "movies", "series"), searching the
    // same words.
    Q_INVOKABLE void seeAll(const QString& tab);
    int generation() const { return m_generation; }

    // The whole list's size from its first page: the service's total, else the page's rows when
    // it is the only page; -1 otherwise.
    template <typename T> static int totalOf(const Page<T>& page) {
        if (page.total >= 0) {
            return page.total;
        }
        return page.lastPage <= 1 ? int(page.items.size()) : -1;
    }

    // The catalogue id the series sheet asks for: the record's id, else its reference when
    // that is a number.
    static std::optional<qint64> catalogueIdOf(const SeriesModel& series);
    // How many columns a grid of `width` needs so that no tile is wider than `maxTileWidth`.
    Q_INVOKABLE static int columnsFor(qreal width, qreal maxTileWidth);

    // The error view's "Retry": the shown query again.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void openChannel(int row);
    Q_INVOKABLE void openMovie(int row);
    Q_INVOKABLE void openSeries(int row);

    // Runs a search for `query` (trimmed by the caller); the empty query goes back to the
    // introduction. Awaitable for tests.
    QCoro::Task<> runSearch(QString query);

protected:
    void retranslate() override { emit stateChanged(); }
    void resetForProfile() override;
    void loadForProfile() override { emit stateChanged(); }

signals:
    void stateChanged();

private:
    void resetResults();

    DebouncedSearch* m_search;
    RecordListModel<ChannelModel>* m_channels;
    RecordListModel<MovieModel>* m_movies;
    RecordListModel<SeriesModel>* m_series;
    int m_generation = 0;
    QString m_appliedQuery;
    bool m_loading = false;
    bool m_searched = false;
    QString m_errorText;
    int m_channelsTotal = 0;
    int m_moviesTotal = 0;
    int m_seriesTotal = 0;
};

} // namespace solvane
