#include "features/series_detail/SeriesDetailController.h"

#include "lib/core/database/AppDatabase.h"
#include "lib/core/models/Json.h"
#include "lib/core/sync/SyncEngine.h"
#include "lib/core/util/Async.h"
#include "lib/services/ContentRepository.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSeriesDetail, "solvane.series")

namespace solvane {

using series_detail::EpisodeVM;
using series_detail::SeasonVM;

namespace {
const QString seriesType = itemTypeName(ItemType::Series);

std::optional<qint64> optionalId(const QVariant& v) {
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return v.isValid() && !v.isNull() && ok ? std::optional<qint64>(n) : std::nullopt;
}
} // namespace

QString SeriesDetailController::noSourceMessage() {
    return QCoreApplication::translate("SeriesDetailController", "This episode has no playable source yet.");
}

QString SeriesDetailController::noDetailsMessage() {
    return QCoreApplication::translate("SeriesDetailController",
                                       "This series has no additional details to show.");
}

SeriesDetailController::SeriesDetailController(QObject* parent)
    : SeriesDetailController(ServiceContainer::current(), parent) {}

SeriesDetailController::SeriesDetailController(ServiceContainer* container, QObject* parent)
    : ScreenController(container, parent), m_episodes(new EpisodeListModel(this)) {
    // Every flush may have carried a position the player just stored.
    connect(container->syncEngineProvider(), &SyncEngine::flushFinished, this, [this] {
        if (m_started) {
            refreshProgress();
        }
    });
}

SeriesDetailController::~SeriesDetailController() = default;

void SeriesDetailController::setExtra(const QVariantMap& extra) {
    if (m_started) {
        return; // the page shows the series it was opened with
    }
    m_extra = extra;
    m_profileUuid = extra.value(QStringLiteral("profileUuid")).toString();
    m_seriesId = optionalId(extra.value(QStringLiteral("seriesId")));
    m_externalId = extra.value(QStringLiteral("externalId")).toString();
    m_title = extra.value(QStringLiteral("title")).toString();
    m_year = optionalId(extra.value(QStringLiteral("year")));
    m_poster = extra.value(QStringLiteral("poster")).toString();
    emit extraChanged();
    emit headerChanged();
}

void SeriesDetailController::componentComplete() {
    QTimer::singleShot(0, this, &SeriesDetailController::start);
}

void SeriesDetailController::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    runDetached(this, load(), "Loading a series");
    runDetached(this, loadFavorite(), "Loading the series favourite");
    runDetached(this, loadProgress(), "Loading episode progress");
}

void SeriesDetailController::retry() {
    runDetached(this, load(), "Loading a series");
}

void SeriesDetailController::refreshProgress() {
    runDetached(this, loadProgress(), "Loading episode progress");
}

void SeriesDetailController::setLoadingState(bool loading, QString error) {
    if (loading == m_loading && error == m_errorText) {
        return;
    }
    m_loading = loading;
    m_errorText = std::move(error);
    emit stateChanged();
}

QCoro::Task<> SeriesDetailController::load() {
    QPointer<SeriesDetailController> self(this);
    setLoadingState(true, {});
    if (!m_seriesId) {
        setLoadingState(false, noDetailsMessage());
        co_return;
    }
    std::optional<QJsonObject> detail;
    QString error;
    try {
        detail = co_await container()->contentRepositoryProvider()->seriesDetail(*m_seriesId);
    } catch (...) {
        error = solvane::errorText(lcSeriesDetail(), "Loading a series", std::current_exception());
    }
    if (!self) {
        co_return;
    }
    if (!detail) {
        setLoadingState(false, error);
        co_return;
    }
    // The opener may know less about the series than its detail does.
    bool header = false;
    if (m_externalId.isEmpty()) {
        m_externalId = json::textOrEmpty(detail->value(QStringLiteral("external_id")));
        header = !m_externalId.isEmpty();
    }
    if (m_title.isEmpty()) {
        m_title =
            series_detail::asString(detail->value(QStringLiteral("title")))
                .value_or(series_detail::asString(detail->value(QStringLiteral("name"))).value_or(QString()));
        header = header || !m_title.isEmpty();
    }
    if (!m_year) {
        m_year = json::flexibleInt(detail->value(QStringLiteral("year")));
        header = header || m_year.has_value();
    }
    if (m_poster.isEmpty()) {
        m_poster = series_detail::asString(detail->value(QStringLiteral("poster"))).value_or(QString());
        header = header || !m_poster.isEmpty();
    }
    if (header) {
        emit headerChanged();
    }
    m_detail = std::move(detail);
    m_seasons = series_detail::parseDetail(*m_detail);
    m_selected = 0;
    emit selectedSeasonChanged();
    showSelectedSeason();
    if (m_favoriteRefs) {
        applyFavoriteRefs(*m_favoriteRefs);
    }
    m_loading = false;
    m_errorText.clear();
    emit stateChanged();
}

QCoro::Task<> SeriesDetailController::loadFavorite() {
    if (m_profileUuid.isEmpty()) {
        co_return;
    }
    QPointer<SeriesDetailController> self(this);
    const QString uuid = m_profileUuid;
    std::optional<QSet<QString>> refs;
    try {
        const QList<QJsonObject> records = co_await container()->contentRepositoryProvider()->favorites(uuid);
        refs.emplace();
        for (const QJsonObject& record : records) {
            if (json::textOrEmpty(record.value(QStringLiteral("item_type"))) == seriesType) {
                refs->insert(json::textOrEmpty(record.value(QStringLiteral("item_ref"))));
            }
        }
    } catch (...) {
        reportUnhandled("Loading favourites from the service", std::current_exception());
    }
    if (!self) {
        co_return;
    }
    if (!refs) {
        // Offline: what this device stored (its own taps and the last sync) still counts.
        try {
            const QVariantList binds{uuid, seriesType};
            const SqlResult rows = co_await container()->databaseProvider()->execute(
                QStringLiteral("SELECT \"item_ref\" FROM \"local_favorites\" WHERE \"profile_uuid\" = ? AND "
                               "\"item_type\" = ? AND \"deleted\" = 0"),
                binds);
            refs.emplace();
            for (const QVariantMap& row : rows.rows) {
                refs->insert(row.value(QStringLiteral("item_ref")).toString());
            }
        } catch (...) {
            reportUnhandled("Loading favourites from this device", std::current_exception());
        }
    }
    if (!self || !refs) {
        co_return;
    }
    m_favoriteRefs = std::move(refs);
    applyFavoriteRefs(*m_favoriteRefs);
}

void SeriesDetailController::applyFavoriteRefs(const QSet<QString>& refs) {
    if (!m_favoriteTouched && !m_externalId.isEmpty()) {
        setFavorite(refs.contains(m_externalId));
    }
}

QCoro::Task<> SeriesDetailController::loadProgress() {
    if (m_profileUuid.isEmpty()) {
        co_return;
    }
    QPointer<SeriesDetailController> self(this);
    QHash<QString, EpisodeProgress> progress = co_await loadEpisodeProgress(container(), m_profileUuid);
    if (!self) {
        co_return;
    }
    m_progress = std::move(progress);
    if (m_selected < 0 || m_selected >= m_seasons.size()) {
        co_return;
    }
    QList<double> bars;
    for (const EpisodeVM& e : m_seasons.at(m_selected).episodes) {
        const auto it = m_progress.constFind(e.id);
        bars.append(e.id.isEmpty() || it == m_progress.constEnd() ? -1.0 : it->fraction());
    }
    m_episodes->setProgress(bars);
}

void SeriesDetailController::setFavorite(bool value) {
    if (value != m_favorite) {
        m_favorite = value;
        emit favoriteChanged();
    }
}

QCoro::Task<> SeriesDetailController::toggleFavoriteNow() {
    if (!canFavorite()) {
        co_return;
    }
    QPointer<SeriesDetailController> self(this);
    m_favoriteTouched = true;
    const bool old = m_favorite;
    setFavorite(!old);
    SyncEngine* sync = container()->syncEngineProvider();
    bool failed = false;
    try {
        // Named first: g++ 12 mishandles temporaries built inside a co_await expression.
        QCoro::Task<> change =
            old ? sync->removeFavorite(m_profileUuid, seriesType, m_externalId)
                : sync->addFavorite(m_profileUuid, seriesType, m_externalId,
                                    m_poster.isEmpty() ? std::nullopt : std::optional(m_poster), m_title);
        co_await std::move(change);
    } catch (...) {
        // Only a failed local write lands here (an unreachable service leaves it queued);
        // the heart going back is what the user sees.
        reportUnhandled("Storing a series favourite", std::current_exception());
        failed = true;
    }
    if (failed && self) {
        setFavorite(old);
    }
}

void SeriesDetailController::toggleFavorite() {
    runDetached(this, toggleFavoriteNow(), "Changing a favourite");
}

QString SeriesDetailController::summary() const {
    qsizetype episodes = 0;
    for (const SeasonVM& s : m_seasons) {
        episodes += s.episodes.size();
    }
    //: The season count and the episode count of a series: "3 seasons • 28 episodes".
    return QCoreApplication::translate("SeriesDetailController", "%1 • %2")
        .arg(QCoreApplication::translate("SeriesDetailController", "%n seasons", "", int(m_seasons.size())),
             QCoreApplication::translate("SeriesDetailController", "%n episodes", "", int(episodes)));
}

QStringList SeriesDetailController::seasonLabels() const {
    QStringList labels;
    for (const SeasonVM& s : m_seasons) {
        labels.append(s.label);
    }
    return labels;
}

QString SeriesDetailController::episodeNumberText(int number) {
    //: An episode's number before its title, shortened: "E5".
    return QCoreApplication::translate("SeriesDetailController", "E%1").arg(number);
}

void SeriesDetailController::retranslate() {
    if (!m_seriesId && hasError()) {
        m_errorText = noDetailsMessage();
    }
    // The labels of unnamed seasons and the episode rows are worded when the detail is read.
    if (m_detail) {
        m_seasons = series_detail::parseDetail(*m_detail);
        showSelectedSeason();
    }
    emit stateChanged();
}

void SeriesDetailController::selectSeason(int index) {
    if (index < 0 || index >= m_seasons.size() || index == m_selected) {
        return;
    }
    m_selected = index;
    emit selectedSeasonChanged();
    showSelectedSeason();
}

void SeriesDetailController::showSelectedSeason() {
    QList<EpisodeListModel::Row> rows;
    if (!m_seasons.isEmpty()) {
        m_selected = std::clamp(m_selected, 0, int(m_seasons.size()) - 1);
        for (const EpisodeVM& e : m_seasons.at(m_selected).episodes) {
            EpisodeListModel::Row row;
            row.episodeId = e.id;
            if (e.number) {
                row.numberText = episodeNumberText(*e.number);
            }
            row.title =
                !e.title.isEmpty() ? e.title
                : e.number
                    ? QCoreApplication::translate("SeriesDetailController", "Episode %1").arg(*e.number)
                    : QCoreApplication::translate("SeriesDetailController", "Episode");
            row.image = e.image.value_or(QString());
            const auto it = m_progress.constFind(e.id);
            row.progress = e.id.isEmpty() || it == m_progress.constEnd() ? -1.0 : it->fraction();
            rows.append(std::move(row));
        }
    }
    m_episodes->setRows(std::move(rows));
}

const EpisodeVM* SeriesDetailController::episodeAt(int row) const {
    if (m_selected < 0 || m_selected >= m_seasons.size()) {
        return nullptr;
    }
    const QList<EpisodeVM>& list = m_seasons.at(m_selected).episodes;
    return row >= 0 && row < list.size() ? &list.at(row) : nullptr;
}

std::optional<PlayerArgs> SeriesDetailController::playerArgsFor(int row) const {
    const EpisodeVM* e = episodeAt(row);
    if (!e || e->id.isEmpty()) {
        return std::nullopt;
    }
    const QString second = !e->title.isEmpty() ? e->title
                           : e->number         ? episodeNumberText(*e->number)
                                               : QString();
    QStringList parts;
    for (const QString& part : {m_title, second}) {
        if (!part.isEmpty()) {
            parts.append(part);
        }
    }
    PlayerArgs args;
    args.title = parts.isEmpty() ? m_title : parts.join(QStringLiteral(" • "));
    args.profileUuid = m_profileUuid;
    args.itemType = ItemType::Episode;
    args.itemRef = e->id;
    const QString poster = e->image.value_or(m_poster);
    if (!poster.isEmpty()) {
        args.poster = poster;
    }
    // An episode stopped halfway starts where it stopped.
    const auto progress = m_progress.constFind(e->id);
    args.startAt = std::chrono::seconds(progress == m_progress.constEnd() ? 0 : progress->resumeAt());
    if (!m_externalId.isEmpty()) {
        args.seriesRef = m_externalId;
    }
    args.season = e->season;
    args.episode = e->number;
    return args;
}

void SeriesDetailController::play(int row) {
    if (!episodeAt(row)) {
        return;
    }
    const std::optional<PlayerArgs> args = playerArgsFor(row);
    if (!args) {
        showMessage(noSourceMessage());
        return;
    }
    openPlayer(*args);
}

} // namespace solvane
