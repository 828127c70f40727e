#include "features/series/SeriesController.h"

#include "app/ObservableValue.h"
#include "app/Router.h"
#include "app/ServiceContainer.h"
#include "core/util/Async.h"
#include "shared/screen/DialogRequest.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace solvane {

namespace {
const QString seriesKind = QStringLiteral("series");
} // namespace

SeriesController::SeriesController(QObject* parent) : SeriesController(ServiceContainer::current(), parent) {}

SeriesController::SeriesController(ServiceContainer* container, QObject* parent)
    : ScreenController(container, parent), m_categories(new CategoryChoice(QStringLiteral("All"), this)),
      m_search(new DebouncedSearch(container->options().timings.seriesSearchDebounce, this)),
      m_series(new RecordListModel<SeriesModel>(this)) {
    connect(m_search, &DebouncedSearch::queryChanged, this, [this] {
        emit filterChanged();
        runDetached(this, reload(), "Loading series");
    });
    connect(m_categories, &CategoryChoice::selectionChanged, this, &SeriesController::filterChanged);
    m_activeProfile = container->activeProfileProvider();
    connect(m_activeProfile, &ObservableString::valueChanged, this, [this](const QString& value) {
        if (m_started) {
            applyProfile(value.isEmpty() ? std::nullopt : std::optional<QString>(value));
        }
    });
}

SeriesController::~SeriesController() = default;

int SeriesController::columnsFor(qreal width) {
    return std::clamp(int(std::floor(width / 170.0)), 2, 8);
}

QString SeriesController::emptyTitle() const {
    return m_search->query().isEmpty() && !m_categories->hasSelection()
               ? QStringLiteral("No series found")
               : QStringLiteral("No matching series");
}

QString SeriesController::emptyMessage() const {
    return m_search->query().isEmpty() && !m_categories->hasSelection()
               ? QStringLiteral("Series will appear here once this profile finishes syncing.")
               : QStringLiteral("Try a different category or search term.");
}

void SeriesController::componentComplete() {
    QTimer::singleShot(0, this, &SeriesController::start);
}

void SeriesController::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    const QString value = m_activeProfile ? m_activeProfile->value() : QString();
    applyProfile(value.isEmpty() ? std::nullopt : std::optional<QString>(value));
}

void SeriesController::applyProfile(const std::optional<QString>& uuid) {
    if (!uuid) {
        // The prompt covers the grid; the same profile coming back finds its series again.
        if (m_profile || !m_initialised) {
            m_initialised = true;
            m_profile.reset();
            emit profileChanged();
        }
        return;
    }
    if (m_initialised && uuid == m_profile) {
        return;
    }
    const bool sameData = m_series->loaded() && m_boundProfile == *uuid;
    m_initialised = true;
    m_profile = uuid;
    emit profileChanged();
    if (sameData) {
        return;
    }
    // Everything of the old profile goes: its series, its categories and its filters.
    m_boundProfile = *uuid;
    m_categories->reset();
    m_search->reset();
    emit filterChanged();
    runDetached(this, loadCategories(*m_profile), "Loading series categories");
    runDetached(this, reload(), "Loading series");
}

QCoro::Task<> SeriesController::loadCategories(QString uuid) {
    QPointer<SeriesController> self(this);
    m_categories->setLoading(true);
    std::optional<QList<CategoryModel>> loaded;
    try {
        loaded = co_await container()->contentRepositoryProvider()->categories(uuid, seriesKind);
    } catch (...) {
        // Without categories the strip stays hidden.
        reportUnhandled("Loading series categories", std::current_exception());
    }
    if (!self || m_profile != uuid) {
        co_return;
    }
    if (loaded) {
        m_categories->setCategories(std::move(*loaded));
    }
    m_categories->setLoading(false);
}

QCoro::Task<> SeriesController::reload() {
    if (!m_profile) {
        co_return;
    }
    const QString uuid = *m_profile;
    ContentRepository* repository = container()->contentRepositoryProvider();
    CatalogFilter filter;
    filter.category = m_categories->selected();
    filter.search = m_search->query();
    // A new query starts from an empty grid, so its loading view shows at once.
    m_series->reset();
    m_series->setSource(
        [repository, uuid, filter](int page) { return repository->series(uuid, page, filter); },
        [self = QPointer<SeriesController>(this), uuid] { return self && self->m_profile == uuid; });
    co_await m_series->load();
}

void SeriesController::selectCategory(const std::optional<QString>& id) {
    if (m_categories->select(id)) {
        runDetached(this, reload(), "Loading series");
    }
}

void SeriesController::selectCategoryRow(int row) {
    if (row <= 0 || row > m_categories->categoryCount()) {
        selectCategory(std::nullopt);
    } else {
        selectCategory(m_categories->categories().at(row - 1).externalId);
    }
}

void SeriesController::refreshAll() {
    runDetached(
        this,
        [](QPointer<SeriesController> self) -> QCoro::Task<> {
            co_await self->reload();
            if (self) {
                emit self->refreshFinished();
            }
        }(this),
        "Refreshing series");
}

QCoro::Task<> SeriesController::openSeriesAt(int row) {
    if (!m_profile || !m_series->contains(row)) {
        co_return;
    }
    const SeriesModel series = m_series->at(row);
    if (!series.id) {
        auto* request = new DialogRequest(QStringLiteral("seriesSyncPending"));
        request->setTitle(series.title);
        request->setText(
            QStringLiteral("Full seasons and episodes for this series become available once your "
                           "library finishes a full sync. Please try again in a moment."));
        request->setButtons(QStringLiteral("OK"), QString());
        co_await ask(request);
        co_return;
    }
    QVariantMap extra;
    extra.insert(QStringLiteral("profileUuid"), *m_profile);
    extra.insert(QStringLiteral("seriesId"), *series.id);
    extra.insert(QStringLiteral("title"), series.title);
    extra.insert(QStringLiteral("poster"), series.poster.value_or(QString()));
    router()->pushView(QStringLiteral("series_detail/SeriesDetailScreen.qml"), extra);
}

void SeriesController::openSeries(int row) {
    runDetached(this, openSeriesAt(row), "Opening a series");
}

void SeriesController::manageProfiles() {
    router()->push(QStringLiteral("/profiles"));
}

} // namespace solvane
