#include "features/series_detail/SeriesDetailSheetController.h"

#include "lib/core/models/Json.h"
#include "lib/core/util/Async.h"
#include "lib/services/ContentRepository.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

Q_LOGGING_CATEGORY(lcSeriesSheet, "solvane.series")

namespace solvane {

using series_detail::Episode;

namespace {
std::optional<qint64> optionalId(const QVariant& v) {
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return v.isValid() && !v.isNull() && ok ? std::optional<qint64>(n) : std::nullopt;
}
} // namespace

SeriesDetailSheetController::SeriesDetailSheetController(QObject* parent)
    : SeriesDetailSheetController(ServiceContainer::current(), parent) {}

SeriesDetailSheetController::SeriesDetailSheetController(ServiceContainer* container, QObject* parent)
    : ScreenController(container, parent), m_episodes(new EpisodeListModel(this)) {}

SeriesDetailSheetController::~SeriesDetailSheetController() = default;

void SeriesDetailSheetController::setDetails(const QVariantMap& details) {
    if (m_started) {
        return;
    }
    m_details = details;
    m_profileUuid = details.value(QStringLiteral("profileUuid")).toString();
    m_seriesId = optionalId(details.value(QStringLiteral("seriesId")));
    m_externalId = details.value(QStringLiteral("externalId")).toString();
    m_title = details.value(QStringLiteral("title")).toString();
    m_year = optionalId(details.value(QStringLiteral("year")));
    m_poster = details.value(QStringLiteral("poster")).toString();
    m_loading = m_seriesId.has_value();
    emit detailsChanged();
    emit stateChanged();
}

void SeriesDetailSheetController::componentComplete() {
    QTimer::singleShot(0, this, &SeriesDetailSheetController::start);
}

void SeriesDetailSheetController::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    if (m_seriesId) {
        runDetached(this, load(), "Loading a series for the sheet");
    }
}

QCoro::Task<> SeriesDetailSheetController::load() {
    if (!m_seriesId) {
        co_return;
    }
    QPointer<SeriesDetailSheetController> self(this);
    m_loading = true;
    m_errorText.clear();
    emit stateChanged();
    std::optional<QJsonObject> detail;
    QString error;
    try {
        detail = co_await container()->contentRepositoryProvider()->seriesDetail(*m_seriesId);
    } catch (...) {
        error = solvane::errorText(lcSeriesSheet(), "Loading a series", std::current_exception());
    }
    QHash<QString, EpisodeProgress> progress;
    if (detail && !m_profileUuid.isEmpty() && self) {
        progress = co_await loadEpisodeProgress(container(), m_profileUuid);
    }
    if (!self) {
        co_return; // the sheet closed: the answer goes nowhere
    }
    if (!detail) {
        m_loading = false;
        m_errorText = error;
        emit stateChanged();
        co_return;
    }
    bool header = false;
    if (m_externalId.isEmpty()) {
        m_externalId = json::textOrEmpty(detail->value(QStringLiteral("external_id")));
    }
    if (!m_year) {
        m_year = json::flexibleInt(detail->value(QStringLiteral("year")));
        header = m_year.has_value();
    }
    if (header) {
        emit detailsChanged();
    }
    m_progress = std::move(progress);
    m_detail = std::move(detail);
    showEpisodes();
    m_loading = false;
    emit stateChanged();
}

void SeriesDetailSheetController::retranslate() {
    // The fallback titles and the "S2 · E5" lines are worded when the detail is read.
    if (m_detail) {
        showEpisodes();
    }
}

void SeriesDetailSheetController::showEpisodes() {
    m_list = series_detail::parseEpisodes(*m_detail);
    QList<EpisodeListModel::Row> rows;
    for (const Episode& e : m_list) {
        EpisodeListModel::Row row;
        row.episodeId = e.id;
        row.title = e.title;
        row.subtitle = series_detail::episodeSubtitle(e);
        row.image = e.image.value_or(QString());
        const auto it = m_progress.constFind(e.id);
        row.progress = it == m_progress.constEnd() ? -1.0 : it->fraction();
        rows.append(std::move(row));
    }
    m_episodes->setRows(std::move(rows));
}

std::optional<PlayerArgs> SeriesDetailSheetController::playerArgsFor(int row) const {
    if (row < 0 || row >= m_list.size()) {
        return std::nullopt;
    }
    const Episode& e = m_list.at(row);
    PlayerArgs args;
    args.title = e.title.isEmpty() ? m_title : m_title + QStringLiteral(" — ") + e.title;
    args.profileUuid = m_profileUuid;
    args.itemType = ItemType::Episode;
    args.itemRef = e.id;
    const QString poster = e.image && !e.image->isEmpty() ? *e.image : m_poster;
    if (!poster.isEmpty()) {
        args.poster = poster;
    }
    // An episode stopped halfway starts where it stopped.
    const auto progress = m_progress.constFind(e.id);
    args.startAt = std::chrono::seconds(progress == m_progress.constEnd() ? 0 : progress->resumeAt());
    if (!m_externalId.isEmpty()) {
        args.seriesRef = m_externalId;
    }
    args.season = e.season;
    args.episode = e.number;
    return args;
}

void SeriesDetailSheetController::play(int row) {
    const std::optional<PlayerArgs> args = playerArgsFor(row);
    if (!args) {
        return;
    }
    emit closeRequested();
    openPlayer(*args);
}

} // namespace solvane
