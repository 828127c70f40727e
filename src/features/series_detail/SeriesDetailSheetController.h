#pragma once

#include "features/series_detail/EpisodeListModel.h"
#include "features/series_detail/EpisodeProgress.h"
#include "features/series_detail/SeriesDetailReader.h"
#include "lib/core/models/PlayerArgs.h"
#include "ui/screen/ScreenController.h"

#include <QHash>
#include <QQmlParserStatus>
#include <QVariantMap>

#include <optional>

namespace solvane {

// The search screen's sheet for one series: its header and all its episodes in one list.
// Shown for a DialogRequest of kind "seriesDetail" whose details are {profileUuid, seriesId,
// title, poster} (and, when known, externalId and year). Without a usable id there is
// nothing to ask for and the sheet says so.
class SeriesDetailSheetController : public solvane::ScreenController, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QVariantMap details READ details WRITE setDetails NOTIFY detailsChanged)
    Q_PROPERTY(QString title READ title NOTIFY detailsChanged)
    Q_PROPERTY(QString year READ year NOTIFY detailsChanged)
    Q_PROPERTY(QString poster READ poster NOTIFY detailsChanged)
    Q_PROPERTY(bool unavailable READ unavailable NOTIFY detailsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(solvane::EpisodeListModel* episodes READ episodes CONSTANT)
public:
    explicit SeriesDetailSheetController(QObject* parent = nullptr);
    explicit SeriesDetailSheetController(ServiceContainer* container, QObject* parent = nullptr);
    ~SeriesDetailSheetController() override;

    QVariantMap details() const { return m_details; }
    void setDetails(const QVariantMap& details);
    QString title() const { return m_title; }
    QString year() const { return m_year ? QString::number(*m_year) : QString(); }
    QString poster() const { return m_poster; }
    bool unavailable() const { return !m_seriesId.has_value(); }
    bool loading() const { return m_loading; }
    bool hasError() const { return !m_errorText.isEmpty(); }
    QString errorText() const { return m_errorText; }
    EpisodeListModel* episodes() const { return m_episodes; }
    const QList<series_detail::Episode>& episodeList() const { return m_list; }

    void classBegin() override {}
    void componentComplete() override;

    Q_INVOKABLE void start();
    // Closes the sheet (closeRequested) and opens the player on that episode.
    Q_INVOKABLE void play(int row);

    QCoro::Task<> load();
    std::optional<PlayerArgs> playerArgsFor(int row) const;

signals:
    void detailsChanged();
    void stateChanged();
    void closeRequested();

protected:
    void retranslate() override;

private:
    void showEpisodes();

    QVariantMap m_details;
    QString m_profileUuid;
    std::optional<qint64> m_seriesId;
    QString m_externalId;
    QString m_title;
    std::optional<qint64> m_year;
    QString m_poster;
    bool m_started = false;
    bool m_loading = false;
    QString m_errorText;
    // The answer the episodes were read from, to word them again in another language.
    std::optional<QJsonObject> m_detail;
    QList<series_detail::Episode> m_list;
    QHash<QString, EpisodeProgress> m_progress;
    EpisodeListModel* m_episodes;
};

} // namespace solvane
