// Figures of the service layer against the loopback fake service:
//  1. 10,000 queued operations pushed: wall time, batches, peak memory;
//  2. a page of 1,000 catalogue records read into models: microseconds per record;
//  3. the interceptor's store reads: cost per request against a bare request.
// Prints figures only; it never fails on time.

#include "ClientFixture.h"
#include "FakeSyncState.h"
#include "TestHelpers.h"

#include "lib/core/models/Json.h"
#include "lib/core/sync/Connectivity.h"
#include "lib/core/sync/SyncEngine.h"
#include "lib/services/ContentRepository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QLoggingCategory>

#include <QCoro/QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <sys/resource.h>

#include <cstdio>

using namespace solvane;
using namespace solvane::test;

namespace {
long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void pushTenThousand() {
    ClientFixture f;
    FakeSyncState state;
    state.install(f.fake);
    Connectivity connectivity;
    SyncEngine engine(f.api.get(), f.database.get(), f.store.get(), fastTimings(), &connectivity);
    const int total = 10000;
    const long rssBefore = peakRssKb();
    for (int i = 0; i < total; ++i) { // no token yet, so nothing is pushed while queuing
        const QByteArray payload = R"({"profile_uuid":"p","item_type":"movie","item_ref":"m)" +
                                   QByteArray::number(i) + R"(","title":"A movie title","poster":null})";
        await(engine.enqueue(QStringLiteral("favorite"), QStringLiteral("upsert"), payload));
    }
    spinUntil([&] { return !engine.isBusy(); });
    await(f.store->setDeviceToken(QStringLiteral("bench-token")));
    QElapsedTimer timer;
    timer.start();
    int flushes = 0;
    while (state.ops.size() < total && flushes < 1000) {
        await(engine.flush());
        ++flushes;
    }
    const qint64 ms = timer.elapsed();
    std::printf(
        "sync push: %lld ops in %lld ms (%d batches, %d flushes), %.1f ops/s; peak RSS %ld KiB (+%ld KiB)\n",
        qint64(state.ops.size()), ms, state.pushes, flushes, state.ops.size() * 1000.0 / qMax<qint64>(ms, 1),
        peakRssKb(), peakRssKb() - rssBefore);
    engine.dispose();
}

void readThousandRecords() {
    ClientFixture f;
    ContentRepository content(f.api.get());
    QJsonArray movies;
    for (int i = 0; i < 1000; ++i) {
        movies.append(QJsonObject{
            {"external_id", QString::number(100000 + i)},
            {"title", QStringLiteral("Movie number %1").arg(i)},
            {"year", i % 3 == 0 ? QJsonValue(QString::number(1990 + i % 30)) : QJsonValue(1990 + i % 30)},
            {"poster", QStringLiteral("https://img.example/p/%1.jpg").arg(i)},
            {"rating", i % 2 ? QJsonValue(7.5) : QJsonValue(QStringLiteral("6.8"))},
            {"backdrop", QStringLiteral("https://img.example/b/%1.jpg").arg(i)},
            {"tmdb_id", 5000 + i}});
    }
    f.fake.on("GET", "/profiles/p/movies",
              FakeResponse::ok(movies, QJsonObject{{"pagination", QJsonObject{{"last_page", 3}}}}));
    await(content.movies(QStringLiteral("p"), 1)); // warm up
    const int rounds = 20;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i) {
        const Page<MovieModel> page = await(content.movies(QStringLiteral("p"), 1));
        Q_ASSERT(page.items.size() == 1000);
    }
    const double usPerRecordAll = timer.nsecsElapsed() / 1000.0 / (rounds * 1000.0);

    // The reading alone, without the request.
    const QJsonArray data = movies;
    QElapsedTimer parse;
    parse.start();
    for (int i = 0; i < rounds; ++i) {
        const QList<MovieModel> items = json::mapObjects<MovieModel>(data, u"movies", &MovieModel::fromJson);
        Q_ASSERT(items.size() == 1000);
    }
    const double usPerRecordModels = parse.nsecsElapsed() / 1000.0 / (rounds * 1000.0);
    std::printf(
        "catalogue read: %.2f us per record including the request and JSON decoding, %.2f us per record "
        "for the models alone\n",
        usPerRecordAll, usPerRecordModels);
}

void interceptorCost() {
    ClientFixture f;
    await(f.store->setDeviceToken(QStringLiteral("dev-token")));
    await(f.store->setAccountToken(QStringLiteral("acc-token")));
    await(f.store->setInstallId(QStringLiteral("5f7c0e2a-1111-4222-8333-944455556666")));
    f.fake.on("GET", "/config", FakeResponse::ok(QJsonObject{}));
    const int n = 300;

    QNetworkAccessManager bare;
    const QUrl url(f.fake.baseUrl().toString() + QStringLiteral("/config"));
    auto bareRound = [&]() -> QCoro::Task<> {
        for (int i = 0; i < n; ++i) {
            QNetworkReply* reply = bare.get(QNetworkRequest(url));
            co_await qCoro(reply, &QNetworkReply::finished);
            reply->deleteLater();
        }
    };
    auto clientRound = [&]() -> QCoro::Task<> {
        for (int i = 0; i < n; ++i) {
            co_await f.api->get(QStringLiteral("/config"));
        }
    };
    await(bareRound()); // warm both up
    await(clientRound());
    QElapsedTimer t;
    t.start();
    await(bareRound());
    const double bareUs = t.nsecsElapsed() / 1000.0 / n;
    t.restart();
    await(clientRound());
    const double clientUs = t.nsecsElapsed() / 1000.0 / n;
    std::printf(
        "interceptor: %.0f us per request through ApiClient (3 store reads) vs %.0f us bare, ratio %.2f\n",
        clientUs, bareUs, clientUs / bareUs);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("solvane.*.debug=false"));
    pushTenThousand();
    readThousandRecords();
    interceptorCost();
    return 0;
}
