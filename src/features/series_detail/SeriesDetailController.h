#pragma once

#include "features/series_detail/EpisodeListModel.h"
#include "features/series_detail/EpisodeProgress.h"
#include "features/series_detail/SeriesDetailReader.h"
#include "lib/core/models/PlayerArgs.h"
#include "ui/screen/ScreenController.h"

#include <QHash>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace solvane {

// One series' page: its header, its seasons and the selected season's episodes, the
// favourite heart and the way into the player. Opened on top of the series grid with
// {profileUuid, seriesId, title, poster} (and, when the opener knows them, externalId and
// year; otherwise they come with the detail).
class SeriesDetailController : public solvane::ScreenController, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QVariantMap extra READ extra WRITE setExtra NOTIFY extraChanged)
    Q_PROPERTY(QString title READ title NOTIFY headerChanged)
    Q_PROPERTY(QString year READ year NOTIFY headerChanged)
    Q_PROPERTY(QString poster READ poster NOTIFY headerChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(int seasonCount READ seasonCount NOTIFY stateChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY stateChanged)
    Q_PROPERTY(QStringList seasonLabels READ seasonLabels NOTIFY stateChanged)
    Q_PROPERTY(int selectedSeason READ selectedSeason NOTIFY selectedSeasonChanged)
    Q_PROPERTY(solvane::EpisodeListModel* episodes READ episodes CONSTANT)
    Q_PROPERTY(bool isFavorite READ isFavorite NOTIFY favoriteChanged)
    Q_PROPERTY(bool canFavorite READ canFavorite NOTIFY headerChanged)
public:
    explicit SeriesDetailController(QObject* parent = nullptr);
    explicit SeriesDetailController(ServiceContainer* container, QObject* parent = nullptr);
    ~SeriesDetailController() override;

    // What a tap on an episode without a reference says.
    static QString noSourceMessage();

    QVariantMap extra() const { return m_extra; }
    void setExtra(const QVariantMap& extra);

    QString title() const { return m_title; }
    QString year() const { return m_year ? QString::number(*m_year) : QString(); }
    QString poster() const { return m_poster; }
    QString externalId() const { return m_externalId; }
    bool loading() const { return m_loading; }
    bool hasError() const { return !m_errorText.isEmpty(); }
    QString errorText() const { return m_errorText; }
    int seasonCount() const { return int(m_seasons.size()); }
    // "3 seasons • 28 episodes"
    QString summary() const;
    QStringList seasonLabels() const;
    int selectedSeason() const { return m_selected; }
    EpisodeListModel* episodes() const { return m_episodes; }
    const QList<series_detail::SeasonVM>& seasons() const { return m_seasons; }
    bool isFavorite() const { return m_favorite; }
    // The heart needs the series' reference, which may only come with the detail.
    bool canFavorite() const { return !m_externalId.isEmpty() && !m_profileUuid.isEmpty(); }

    void classBegin() override {}
    void componentComplete() override;

    // Loads the detail, the favourite mark and the progress once (tests call it directly).
    Q_INVOKABLE void start();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void selectSeason(int index);
    Q_INVOKABLE void toggleFavorite();
    Q_INVOKABLE void play(int row);
    // Back from the player: the bars catch up with what was just watched.
    Q_INVOKABLE void refreshProgress();

    QCoro::Task<> load();
    QCoro::Task<> loadFavorite();
    QCoro::Task<> loadProgress();
    QCoro::Task<> toggleFavoriteNow();
    // The player's arguments for an episode of the selected season; nothing when it has no
    // reference.
    std::optional<PlayerArgs> playerArgsFor(int row) const;

signals:
    void extraChanged();
    void headerChanged();
    void stateChanged();
    void selectedSeasonChanged();
    void favoriteChanged();

protected:
    void retranslate() override;

private:
    static QString noDetailsMessage();
    static QString episodeNumberText(int number);
    void setFavorite(bool value);
    void applyFavoriteRefs(const QSet<QString>& refs);
    void showSelectedSeason();
    void setLoadingState(bool loading, QString error);
    const series_detail::EpisodeVM* episodeAt(int row) const;

    QVariantMap m_extra;
    QString m_profileUuid;
    std::optional<qint64> m_seriesId;
    QString m_externalId;
    QString m_title;
    std::optional<qint64> m_year;
    QString m_poster;

    bool m_started = false;
    bool m_loading = true;
    QString m_errorText;
    // The answer the seasons were read from, to word them again in another language.
    std::optional<QJsonObject> m_detail;
    QList<series_detail::SeasonVM> m_seasons;
    int m_selected = 0;
    EpisodeListModel* m_episodes;
    QHash<QString, EpisodeProgress> m_progress;

    bool m_favorite = false;
    // The stored favourites, kept until the series' reference is known.
    std::optional<QSet<QString>> m_favoriteRefs;
    // A tap wins over a read that was still on its way.
    bool m_favoriteTouched = false;
};

} // namespace solvane
