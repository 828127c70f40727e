#include "features/series/SeriesController.h"

#include "lib/core/util/Async.h"
#include "lib/services/ProfilesRepository.h"
#include "ui/screen/DialogRequest.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace solvane {

namespace {
CatalogueController::Setup seriesSetup(ServiceContainer* container) {
    CatalogueController::Setup setup;
    setup.categoryKind = QStringLiteral("series");
    // The chips show their own "All", which follows a change of language.
    setup.allLabel = QCoreApplication::translate("SeriesController", "All");
    setup.searchDebounce = container->options().timings.seriesSearchDebounce;
    // The prompt covers the grid while no profile is active; another profile starts with
    // no search and all categories.
    setup.keepRowsWithoutProfile = true;
    setup.clearOnNewQuery = true;
    setup.loadingRecords = "Loading series";
    setup.loadingCategories = "Loading series categories";
    setup.refreshing = "Refreshing series";
    return setup;
}
} // namespace

SeriesController::SeriesController(QObject* parent) : SeriesController(ServiceContainer::current(), parent) {}

SeriesController::SeriesController(ServiceContainer* container, QObject* parent)
    : CatalogueController(container, seriesSetup(container), parent),
      m_series(new RecordListModel<SeriesModel>(this)) {
    bindRecords(m_series, &ContentRepository::series);
    connect(this, &CatalogueController::filterChanged, this, &SeriesController::emptyTextChanged);
    connect(m_series, &PagedListModel::stateChanged, this, [this] {
        if (m_series->loaded() && !m_series->loading() && m_series->count() == 0 && !m_series->hasError() &&
            search()->query().isEmpty() && !categories()->hasSelection()) {
            runDetached(this, checkSyncing(), "Asking whether the profile still syncs");
        }
    });
}

QCoro::Task<> SeriesController::checkSyncing() {
    if (!m_profile) {
        co_return;
    }
    const QString uuid = *m_profile;
    QPointer<SeriesController> self(this);
    const QList<IptvProfileModel> profiles = co_await container()->profilesRepositoryProvider()->list();
    if (!self || !isProfile(uuid)) {
        co_return;
    }
    bool syncing = false;
    for (const IptvProfileModel& profile : profiles) {
        if (profile.uuid == uuid) {
            syncing = profile.importState == QLatin1String("queued") ||
                      profile.importState == QLatin1String("running");
        }
    }
    if (syncing != m_syncing) {
        m_syncing = syncing;
        emit emptyTextChanged();
    }
}

SeriesController::~SeriesController() = default;

int SeriesController::columnsFor(qreal width) {
    return std::clamp(int(std::floor(width / 170.0)), 2, 8);
}

QString SeriesController::emptyTitle() const {
    return search()->query().isEmpty() && !categories()->hasSelection()
               ? QCoreApplication::translate("SeriesController", "No series found")
               : QCoreApplication::translate("SeriesController", "No matching series");
}

QString SeriesController::emptyMessage() const {
    if (!search()->query().isEmpty() || categories()->hasSelection()) {
        return QCoreApplication::translate("SeriesController", "Try a different category or search term.");
    }
    return m_syncing ? QCoreApplication::translate(
                           "SeriesController", "Series will appear here once this profile finishes syncing.")
                     : QCoreApplication::translate("SeriesController", "This profile has no series.");
}

QCoro::Task<> SeriesController::openSeriesAt(int row) {
    if (!m_profile || !m_series->contains(row)) {
        co_return;
    }
    const SeriesModel series = m_series->at(row);
    if (!series.id) {
        auto* request = new DialogRequest(QStringLiteral("seriesSyncPending"));
        request->setTitle(series.title);
        request->setWords([](DialogRequest* r) {
            r->setText(QCoreApplication::translate(
                "SeriesController", "Full seasons and episodes for this series become available once your "
                                    "library finishes a full sync. Please try again in a moment."));
            r->setButtons(QCoreApplication::translate("SeriesController", "OK"), QString());
        });
        co_await ask(request);
        co_return;
    }
    QVariantMap extra;
    extra.insert(QStringLiteral("profileUuid"), *m_profile);
    extra.insert(QStringLiteral("seriesId"), *series.id);
    // The detail's heart and header work with these before the detail arrives, or when it fails.
    if (!series.externalId.isEmpty()) {
        extra.insert(QStringLiteral("externalId"), series.externalId);
    }
    if (series.year) {
        extra.insert(QStringLiteral("year"), *series.year);
    }
    extra.insert(QStringLiteral("title"), series.title);
    extra.insert(QStringLiteral("poster"), series.poster.value_or(QString()));
    router()->pushView(QStringLiteral("SeriesDetailScreen"), extra);
}

void SeriesController::openSeries(int row) {
    runDetached(this, openSeriesAt(row), "Opening a series");
}

} // namespace solvane
