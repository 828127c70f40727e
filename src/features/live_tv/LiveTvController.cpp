#include "features/live_tv/LiveTvController.h"

#include "features/live_tv/ChannelPlayback.h"
#include "features/live_tv/NowNextBook.h"
#include "lib/core/models/ItemType.h"
#include "lib/core/util/Async.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace solvane {

namespace {
const QString channelType = itemTypeName(ItemType::Channel);

CatalogueController::Setup liveTvSetup(ServiceContainer* container) {
    CatalogueController::Setup setup;
    setup.categoryKind = QStringLiteral("live");
    setup.allLabel = QCoreApplication::translate("LiveTvController", "All Channels");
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
      m_channels(new RecordListModel<ChannelModel>(this)),
      m_nowNext(
          new NowNextBook(content(), container->clock(), container->options().timings.guideTick, this)) {
    bindRecords(m_channels, &ContentRepository::channels);
    connect(this, &CatalogueController::filterChanged, this, &LiveTvController::emptyMessageChanged);
    m_channels->setAnnotation(NowNextBook::roleNames(), [book = m_nowNext](const QString& ref, int role) {
        return book->value(ref, role);
    });
    connect(m_nowNext, &NowNextBook::changed, m_channels, [this](const QSet<QString>& refs) {
        m_channels->annotationsChanged(refs, NowNextBook::roleNames().keys());
    });
    connect(m_nowNext, &NowNextBook::ticked, m_channels,
            [this] { m_channels->allAnnotationsChanged({NowNextBook::NowProgressRole}); });
    // A first page replaces the rows, a next page is inserted after them: either way, one
    // request for the channels that came.
    connect(m_channels, &QAbstractItemModel::modelReset, this,
            [this] { followRows(0, m_channels->rowCount() - 1); });
    connect(m_channels, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { followRows(first, last); });
}

QStringList LiveTvController::rowRefs(int first, int last) const {
    QStringList refs;
    for (int row = std::max(0, first); row <= last && m_channels->contains(row); ++row) {
        refs.append(m_channels->at(row).externalId);
    }
    return refs;
}

void LiveTvController::followRows(int first, int last) {
    if (m_profile && first <= last) {
        m_nowNext->follow(*m_profile, rowRefs(first, last));
    }
}

QCoro::Task<> LiveTvController::reloadExtras(QString uuid) {
    // Both on their way at once; nothing of this controller is read after the first wait.
    QCoro::Task<> programmes = m_nowNext->refresh(uuid, rowRefs(0, m_channels->rowCount() - 1));
    co_await CatalogueController::reloadExtras(uuid);
    co_await std::move(programmes);
}

void LiveTvController::retranslate() {
    emit emptyMessageChanged();
}

void LiveTvController::forgetProfileData() {
    m_nowNext->forget();
}

LiveTvController::~LiveTvController() = default;

int LiveTvController::columnsFor(qreal width) {
    return std::clamp(int(std::floor(width / 440.0)), 1, 4);
}

QString LiveTvController::emptyMessage() const {
    const QString query = search()->query();
    if (!query.isEmpty()) {
        return QCoreApplication::translate("LiveTvController", "No channels match \"%1\".").arg(query);
    }
    return QCoreApplication::translate("LiveTvController", "This category has no channels yet.");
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
    channel_playback::play(router(), *m_profile, m_channels->items(), row);
}

void LiveTvController::openGuide() {
    QVariantMap extra;
    if (const std::optional<QString> category = categories()->selected()) {
        extra.insert(QStringLiteral("category"), *category);
    }
    router()->push(QStringLiteral("/guide"), extra);
}

} // namespace solvane
