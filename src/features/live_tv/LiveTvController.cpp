#include "features/live_tv/LiveTvController.h"

#include "app/Router.h"
#include "app/ServiceContainer.h"
#include "core/util/Async.h"

#include <algorithm>
#include <cmath>

namespace solvane {

namespace {
const QString channelType = QStringLiteral("channel");

CatalogueController::Setup liveTvSetup(ServiceContainer* container) {
    CatalogueController::Setup setup;
    setup.categoryKind = QStringLiteral("live");
    setup.allLabel = QStringLiteral("All Channels");
    setup.searchDebounce = container->options().timings.searchDebounce;
    setup.favoriteType = channelType;
    setup.loadingRecords = "Loading channels";
    setup.loadingCategories = "Loading live categories";
    setup.refreshing = "Refreshing live TV";
    return setup;
}
} // namespace

LiveTvController::LiveTvController(QObject* parent) : LiveTvController(ServiceContainer::current(), parent) {}

LiveTvController::LiveTvController(ServiceContainer* container, QObject* parent)
    : CatalogueController(container, liveTvSetup(container), parent),
      m_channels(new RecordListModel<ChannelModel>(this)) {
    bindRecords(m_channels, &ContentRepository::channels);
}

LiveTvController::~LiveTvController() = default;

int LiveTvController::columnsFor(qreal width) {
    return std::clamp(int(std::floor(width / 440.0)), 1, 4);
}

QString LiveTvController::emptyMessage() const {
    const QString query = search()->query();
    if (!query.isEmpty()) {
        return QStringLiteral("No channels match \"%1\".").arg(query);
    }
    return QStringLiteral("This category has no channels yet.");
}

QCoro::Task<> LiveTvController::toggleFavoriteAt(int row) {
    if (!m_channels->contains(row)) {
        co_return;
    }
    const ChannelModel channel = m_channels->at(row);
    co_await flipFavorite(channel.externalId, channel.logo, channel.name);
}

void LiveTvController::toggleFavorite(int row) {
    runDetached(this, toggleFavoriteAt(row), "Changing a favourite");
}

void LiveTvController::play(int row) {
    if (!m_profile || !m_channels->contains(row)) {
        return;
    }
    const ChannelModel& channel = m_channels->at(row);
    QVariantMap args;
    args.insert(QStringLiteral("title"), channel.name);
    args.insert(QStringLiteral("profileUuid"), *m_profile);
    args.insert(QStringLiteral("itemType"), channelType);
    args.insert(QStringLiteral("itemRef"), channel.externalId);
    if (channel.logo) {
        args.insert(QStringLiteral("poster"), *channel.logo);
    }
    args.insert(QStringLiteral("startAt"), 0);
    // The rows loaded so far, so the player can switch to the neighbours without coming back.
    // Plain values only: the player outlives none of this screen's objects.
    QVariantList channels;
    channels.reserve(m_channels->count());
    for (const ChannelModel& c : m_channels->items()) {
        QVariantMap entry{{QStringLiteral("ref"), c.externalId}, {QStringLiteral("name"), c.name}};
        if (c.logo && !c.logo->isEmpty()) {
            entry.insert(QStringLiteral("logo"), *c.logo);
        }
        channels.push_back(entry);
    }
    args.insert(QStringLiteral("channels"), channels);
    args.insert(QStringLiteral("channelIndex"), row);
    router()->push(QStringLiteral("/player"), args);
}

} // namespace solvane
