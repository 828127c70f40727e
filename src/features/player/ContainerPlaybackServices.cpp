#include "features/player/PlaybackServices.h"

#include "lib/core/database/AppDatabase.h"
#include "lib/core/sync/SyncEngine.h"
#include "lib/core/util/Async.h"
#include "lib/player/LibmpvPlayerEngine.h"
#include "lib/services/ContentRepository.h"
#include "ui/shell/ServiceContainer.h"

#include <QPointer>

namespace solvane {

namespace {
class ContainerPlaybackServices final : public PlaybackServices {
public:
    explicit ContainerPlaybackServices(ServiceContainer* container) : m_container(container) {}

    QCoro::Task<StreamSource> resolveStream(QString profileUuid, ItemType itemType,
                                            QString itemRef) override {
        if (!m_container) {
            throw std::runtime_error("the program is closing");
        }
        co_return co_await m_container->contentRepositoryProvider()->resolveStreamSource(
            profileUuid, itemTypeName(itemType), itemRef);
    }

    QCoro::Task<NowNextModel> nowNext(QString profileUuid, QString channelRef) override {
        if (!m_container) {
            throw std::runtime_error("the program is closing");
        }
        const QStringList refs(channelRef);
        const QList<NowNextModel> answer =
            co_await m_container->contentRepositoryProvider()->nowNext(profileUuid, refs);
        NowNextModel entry;
        entry.channel = channelRef;
        if (!answer.isEmpty()) {
            entry = answer.first();
        }
        co_return entry;
    }

    QCoro::Task<QList<NowNextModel>> nowNextOf(QString profileUuid, QStringList channelRefs) override {
        if (!m_container) {
            throw std::runtime_error("the program is closing");
        }
        co_return co_await m_container->contentRepositoryProvider()->nowNext(profileUuid, channelRefs);
    }

    QCoro::Task<> updatePosition(WatchProgress p) override {
        if (!m_container) {
            co_return;
        }
        co_await m_container->syncEngineProvider()->updatePosition(
            p.profileUuid, itemTypeName(p.itemType), p.itemRef, p.positionSeconds, p.durationSeconds,
            p.seriesRef, p.season, p.episode, p.title, p.poster);
    }

    std::unique_ptr<MediaPlayerEngine> createEngine() override {
        MpvConfig config;
        config.audioOutput = m_container ? m_container->options().audioOutput : QString();
        return std::make_unique<LibmpvPlayerEngine>(timings(), config);
    }

    Timings timings() const override { return m_container ? m_container->options().timings : Timings{}; }

    Clock clock() const override { return m_container ? m_container->clock() : Clock{}; }

    QCoro::Task<std::optional<QString>> setting(QString key) override {
        if (!m_container) {
            co_return std::nullopt;
        }
        co_return co_await m_container->databaseProvider()->getSetting(key);
    }

    void saveSetting(QString key, QString value) override {
        if (m_container) {
            runDetached(m_container.data(), m_container->databaseProvider()->setSetting(key, value),
                        "Saving a player preference");
        }
    }

private:
    QPointer<ServiceContainer> m_container;
};
} // namespace

std::shared_ptr<PlaybackServices> defaultPlaybackServices() {
    ServiceContainer* container = ServiceContainer::current();
    if (!container) {
        return nullptr;
    }
    return std::make_shared<ContainerPlaybackServices>(container);
}

} // namespace solvane
