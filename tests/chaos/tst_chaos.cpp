// The screens' controllers against a service that answers with wrong shapes, truncated
// bodies, slow answers and bursts of 5xx: none crashes, each settles on an error the user
// can see (and retry) or on its data, and each recovers once the service behaves again.

#include "ClientFixture.h"
#include "FakeService.h"
#include "TestHelpers.h"

#include "features/auth/BootstrapController.h"
#include "features/live_tv/LiveTvController.h"
#include "features/player/PlaybackServices.h"
#include "features/player/PlayerController.h"
#include "features/profiles/AddProfileController.h"
#include "features/profiles/ProfilesController.h"
#include "lib/core/database/SecureStore.h"
#include "lib/core/network/ApiClient.h"
#include "lib/core/sync/SyncEngine.h"
#include "lib/services/ContentRepository.h"
#include "ui/shell/ObservableValue.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"

#include <QJsonArray>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace solvane;
using namespace solvane::test;

namespace {

constexpr int kSeeds = 6;
int g_spoilt[Chaos::KindCount] = {};

QJsonObject profile(const QString& uuid) {
    return QJsonObject{{"uuid", uuid},      {"name", "Family"},   {"type", "m3u"},
                       {"status", "ready"}, {"is_default", true}, {"counts", QJsonObject{{"channels", 3}}}};
}

QJsonArray channels(int page) {
    QJsonArray out;
    for (int i = 0; i < 20; ++i) {
        out.append(QJsonObject{{"id", page * 100 + i},
                               {"stream_id", QString::number(page * 100 + i)},
                               {"name", QStringLiteral("Channel %1-%2").arg(page).arg(i)},
                               {"logo", "http://127.0.0.1:9/logo.png"}});
    }
    return out;
}

// The whole service as the screens use it, answering well.
void script(FakeService& fake) {
    fake.on("POST", "/devices/register",
            FakeResponse::ok(QJsonObject{{"device_uuid", "d"}, {"device_token", "tok"}}));
    fake.on("GET", "/config", FakeResponse::ok(QJsonObject()));
    fake.on("GET", "/app/version", FakeResponse::ok(QJsonObject{{"update_available", false}}));
    fake.on("GET", "/profiles", FakeResponse::ok(QJsonArray{profile("p1")}));
    fake.on("POST", "/profiles/validate", FakeResponse::ok(QJsonObject{{"valid", true}}));
    fake.on("POST", "/profiles", FakeResponse::ok(profile("p2")));
    fake.on("GET", "/sync", FakeResponse::ok(QJsonObject(), QJsonObject{{"sync_version", 1}}));
    fake.on("POST", "/sync", FakeResponse::ok(QJsonObject{{"sync_version", 1}}));
    fake.on("GET", "/profiles/p1/channels", [](const RecordedRequest& r) {
        const int page = r.queryValue("page").value_or("1").toInt();
        return FakeResponse::ok(
            channels(page),
            QJsonObject{{"pagination", QJsonObject{{"last_page", 3}, {"current_page", page}}}});
    });
    fake.on("GET", "/profiles/p1/categories",
            FakeResponse::ok(QJsonArray{QJsonObject{{"external_id", "news"}, {"name", "News"}}}));
    fake.on("GET", "/profiles/p1/favorites", FakeResponse::ok(QJsonArray()));
    fake.on("GET", "/profiles/p1/stream/movie/42",
            FakeResponse::ok(QJsonObject{{"url", "http://127.0.0.1:9/m.mkv"}}));
}

struct ChaosFixture {
    explicit ChaosFixture(quint32 seed) {
        QVERIFY2(dir.isValid(), "temporary folder");
        QVERIFY2(fake.start(), "fake service could not listen");
        script(fake);
        Chaos chaos;
        chaos.seed = seed;
        chaos.percent = 60;
        chaos.slowMs = 600;
        fake.setChaos(chaos);
        ContainerOptions options;
        options.databasePath = dir.filePath("solvane.sqlite");
        options.apiBaseUrl = fake.baseUrl();
        options.timings = fastTimings();
        options.timings.answerTimeout = std::chrono::milliseconds(3000);
        options.keyStore = TokenProtector::KeyStore::FileOnly;
        options.themeAnimationMs = 0;
        container = std::make_unique<ServiceContainer>(options);
    }
    ~ChaosFixture() {
        for (int k = 0; k < Chaos::KindCount; ++k) {
            g_spoilt[k] += fake.spoilt(Chaos::Kind(k));
        }
        fake.stop();
        container->prepareForExit();
        // Requests the screens left running now fail at once; let them end before the
        // services they resume into go away.
        QVERIFY(spinUntil([&] { return requestsSettled(container->apiClientProvider()); }, 30000));
        container.reset();
    }
    void calm() { fake.setChaos(std::nullopt); }
    void signIn() { await(container->secureStoreProvider()->setDeviceToken(QStringLiteral("tok"))); }

    QTemporaryDir dir;
    FakeService fake;
    std::unique_ptr<ServiceContainer> container;
};

// An engine that plays whatever it is given.
class QuietEngine : public MediaPlayerEngine {
public:
    QCoro::Task<> open(QString, std::optional<double>) override { co_return; }
    void setLive(bool live) override { m_live = live; }
    bool isLive() const override { return m_live; }
    void playOrPause() override {}
    void pause() override {}
    void seek(double) override {}
    double position() const override { return 0; }
    double duration() const override { return 0; }
    bool isPlaying() const override { return true; }
    bool isBuffering() const override { return false; }
    QList<MediaTrack> tracks() const override { return {}; }
    void setAudioTrack(const QString&) override {}
    void setSubtitleTrack(const QString&) override {}
    void setVolume(int) override {}
    void setMuted(bool) override {}
    void dispose() override {}

private:
    bool m_live = false;
};

// The player's services over the container: stream addresses come from the spoilt service.
class ChaosPlayback : public PlaybackServices {
public:
    explicit ChaosPlayback(ServiceContainer* c) : m_container(c) {}
    QCoro::Task<StreamSource> resolveStream(QString profile, ItemType type, QString ref) override {
        co_return co_await m_container->contentRepositoryProvider()->resolveStreamSource(
            profile, itemTypeName(type), ref);
    }
    QCoro::Task<NowNextModel> nowNext(QString profile, QString ref) override {
        const QStringList refs(ref);
        const QList<NowNextModel> answer =
            co_await m_container->contentRepositoryProvider()->nowNext(profile, refs);
        NowNextModel entry;
        entry.channel = ref;
        if (!answer.isEmpty()) {
            entry = answer.first();
        }
        co_return entry;
    }
    QCoro::Task<> updatePosition(WatchProgress) override { co_return; }
    std::unique_ptr<MediaPlayerEngine> createEngine() override { return std::make_unique<QuietEngine>(); }
    Timings timings() const override { return m_container->options().timings; }

private:
    ServiceContainer* m_container;
};

} // namespace

class ChaosTest : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() {
        qInfo("spoilt answers: %d wrong shapes, %d truncated, %d slow, %d in 5xx bursts",
              g_spoilt[Chaos::WrongShape], g_spoilt[Chaos::Truncated], g_spoilt[Chaos::Slow],
              g_spoilt[Chaos::ServerErrorBurst]);
    }
    void bootstrap();
    void profilesList();
    void addProfile();
    void liveTv();
    void player();
};

void ChaosTest::bootstrap() {
    for (quint32 seed = 1; seed <= kSeeds; ++seed) {
        ChaosFixture f(seed);
        BootstrapController boot(f.container.get());
        boot.start();
        int retries = 0;
        // Each run ends routed or failed with its message and "Retry"; retrying gets through.
        while (f.container->routerProvider()->depth() == 0 && retries < 12) {
            QVERIFY2(
                spinUntil([&] { return boot.failed() || f.container->routerProvider()->depth() > 0; }, 30000),
                qPrintable(QStringLiteral("seed %1: start-up neither failed nor went on").arg(seed)));
            if (boot.failed()) {
                QVERIFY(!boot.status().isEmpty());
                if (++retries > 6) {
                    f.calm();
                }
                boot.retry();
            }
        }
        QVERIFY2(f.container->routerProvider()->depth() == 1,
                 qPrintable(QStringLiteral("seed %1").arg(seed)));
    }
}

void ChaosTest::profilesList() {
    for (quint32 seed = 1; seed <= kSeeds; ++seed) {
        ChaosFixture f(seed);
        f.signIn();
        ProfilesController screen(f.container.get());
        screen.start();
        for (int round = 0; round < 6; ++round) {
            QVERIFY2(spinUntil([&] { return screen.state() != ProfilesController::Loading; }, 30000),
                     qPrintable(QStringLiteral("seed %1: still loading").arg(seed)));
            if (screen.state() == ProfilesController::Error) {
                QVERIFY(!screen.errorText().isEmpty());
            }
            screen.invalidate(); // pull to refresh, whatever it showed
        }
        f.calm();
        screen.invalidate();
        QVERIFY(spinUntil([&] { return screen.state() == ProfilesController::Data; }, 30000));
        QCOMPARE(screen.profiles()->rowCount(), 1);
    }
}

void ChaosTest::addProfile() {
    for (quint32 seed = 1; seed <= kSeeds; ++seed) {
        ChaosFixture f(seed);
        f.signIn();
        f.container->routerProvider()->go("/home");
        f.container->routerProvider()->push("/profiles/add");
        AddProfileController screen(f.container.get());
        QStringList messages;
        connect(&screen, &ScreenController::messageRequested, &screen,
                [&messages](const QString& text) { messages << text; });
        screen.setTab(1);
        screen.setProperty("name", "Family");
        screen.setProperty("m3uUrl", "http://127.0.0.1:9/list.m3u");
        for (int round = 0; round < 4; ++round) {
            const qsizetype before = messages.size();
            screen.testConnection();
            QVERIFY2(spinUntil([&] { return !screen.saving(); }, 30000),
                     qPrintable(QStringLiteral("seed %1: still saving").arg(seed)));
            QCOMPARE(messages.size(), before + 1); // success or the reason, never silence
            QVERIFY(!messages.last().isEmpty());
        }
        f.calm();
        screen.save();
        QVERIFY(spinUntil([&] { return f.container->routerProvider()->depth() == 1; }, 30000));
        QCOMPARE(messages.last(),
                 QStringLiteral("Profile added — importing your playlist in the background."));
    }
}

void ChaosTest::liveTv() {
    for (quint32 seed = 1; seed <= kSeeds; ++seed) {
        ChaosFixture f(seed);
        f.signIn();
        f.container->activeProfileProvider()->setValue("p1");
        LiveTvController screen(f.container.get());
        screen.start();
        auto* channels = screen.channels();
        for (int round = 0; round < 8; ++round) {
            QVERIFY2(spinUntil([&] { return !channels->loading() && !channels->loadingMore(); }, 30000),
                     qPrintable(QStringLiteral("seed %1: still loading").arg(seed)));
            if (channels->hasError()) {
                QVERIFY(!channels->errorText().isEmpty());
                channels->retry();
            } else {
                channels->fetchMore(); // what the view does at the last row
            }
        }
        f.calm();
        QVERIFY(spinUntil([&] { return !channels->loading() && !channels->loadingMore(); }, 30000));
        if (channels->hasError() || channels->count() == 0) {
            screen.refreshAll();
        }
        QVERIFY2(
            spinUntil([&] { return !channels->loading() && !channels->hasError() && channels->count() > 0; },
                      30000),
            qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(channels->errorText())));
    }
}

void ChaosTest::player() {
    for (quint32 seed = 1; seed <= kSeeds; ++seed) {
        ChaosFixture f(seed);
        f.signIn();
        for (int round = 0; round < 4; ++round) {
            PlayerController screen;
            screen.setServices(std::make_shared<ChaosPlayback>(f.container.get()));
            PlayerArgs movie;
            movie.title = QStringLiteral("A movie");
            movie.profileUuid = QStringLiteral("p1");
            movie.itemType = ItemType::Movie;
            movie.itemRef = QStringLiteral("42");
            screen.setArgs(movie);
            screen.start();
            QVERIFY2(spinUntil([&] { return screen.isStarted() || screen.hasError(); }, 30000),
                     qPrintable(QStringLiteral("seed %1: the player neither played nor failed").arg(seed)));
            if (screen.hasError()) {
                QVERIFY(screen.errorText().startsWith("Failed to start playback: "));
                f.calm();
                screen.retry();
                QVERIFY(spinUntil([&] { return screen.isStarted(); }, 30000));
                f.fake.setChaos(Chaos{seed + 100, 60, 600, 3});
            }
            screen.close();
        }
    }
}

QTEST_GUILESS_MAIN(ChaosTest)
#include "tst_chaos.moc"
