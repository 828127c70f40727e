#include "app/AppLinks.h"
#include "app/Features.h"
#include "app/SingleInstance.h"
#include "ui/shell/Router.h"

#include "TestHelpers.h"

#include <QFuture>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <barrier>
#include <memory>
#include <vector>

using namespace solvane;
using namespace solvane::test;

class TestAppLinks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        registerFeatures();
    }

    void locationFor_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("location");
        QTest::newRow("app link") << "solvane://pair/AbC-123_x"
                                  << "/pair/AbC-123_x";
        QTest::newRow("trailing slash") << "solvane://pair/AbC/"
                                        << "/pair/AbC";
        QTest::newRow("encoded stays one segment") << "solvane://pair/a%3Fc%20d"
                                                   << "/pair/a%3Fc%20d";
        QTest::newRow("encoded slash") << "solvane://pair/a%2Fb"
                                       << "";
        QTest::newRow("operator page") << "https://tv.example.org/pair/AbC"
                                       << "/pair/AbC";
        QTest::newRow("operator page, explicit port") << "https://TV.example.org:443/pair/AbC"
                                                      << "/pair/AbC";
        QTest::newRow("query ignored") << "https://tv.example.org/pair/AbC?utm=1"
                                       << "/pair/AbC";
        QTest::newRow("another host") << "https://evil.example.com/pair/AbC"
                                      << "";
        QTest::newRow("another scheme") << "http://tv.example.org/pair/AbC"
                                        << "";
        QTest::newRow("another port") << "https://tv.example.org:8443/pair/AbC"
                                      << "";
        QTest::newRow("no token") << "solvane://pair/"
                                  << "";
        QTest::newRow("two segments") << "solvane://pair/a/b"
                                      << "";
        QTest::newRow("other app route") << "solvane://settings"
                                         << "";
        QTest::newRow("user info") << "solvane://me@pair/AbC"
                                   << "";
        QTest::newRow("not a link") << "--help"
                                    << "";
    }
    void locationFor() {
        QFETCH(QString, link);
        QFETCH(QString, location);
        const std::optional<QString> got = AppLinks::locationFor(link, QUrl("https://tv.example.org"));
        QCOMPARE(got.value_or(QString()), location);
        if (got) {
            QCOMPARE(Router::match(*got).screen, QString("MobilePairScreen"));
        }
    }

    // Links wait for start-up to leave "/" and then open on top of where it landed.
    void linksWaitForStartUp() {
        Router router;
        AppLinks links(&router, QUrl("https://tv.example.org"));
        QSignalSpy refused(&links, &AppLinks::refused);
        router.go("/");
        QCOMPARE(links.open({"solvane://pair/one", "https://elsewhere.org/pair/x"}), 1);
        QCOMPARE(refused.size(), 1);
        QCOMPARE(router.location(), QString("/"));
        router.go("/home");
        QCOMPARE(router.location(), QString("/pair/one"));
        QCOMPARE(router.depth(), 2);
        links.open({"solvane://pair/one"}); // opened twice: one page
        QCOMPARE(router.depth(), 2);
        links.open({"solvane://pair/two"});
        QCOMPARE(router.location(), QString("/pair/two"));
    }

    // A second launch hands its arguments to the running instance and is told it took them.
    void secondLaunchHandsOver() {
        QVERIFY(!SingleInstance::handOver({"solvane://pair/x"}, 500)); // nobody runs yet
        SingleInstance first;
        QVERIFY(first.listen());
        QSignalSpy activated(&first, &SingleInstance::activated);
        QFuture<bool> launch =
            QtConcurrent::run([] { return SingleInstance::handOver({"solvane://pair/abc"}); });
        QVERIFY(spinUntil([&] { return launch.isFinished(); }));
        QVERIFY(launch.result());
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.first().first().toStringList(), QStringList{"solvane://pair/abc"});
    }

    // A socket left behind by a crashed instance does not stop the next one.
    void staleSocketIsReplaced() {
        QFile stale(SingleInstance::socketPath());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        SingleInstance instance;
        QVERIFY(instance.listen());
    }

    // Launches started at the same moment, over a socket a crash left behind: exactly one
    // becomes the instance, and the others know it is claimed.
    void launchesAtOnceClaimOnce() {
        constexpr int launches = 4;
        for (int round = 0; round < 20; ++round) {
            QFile stale(SingleInstance::socketPath());
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.close();
            std::barrier start(launches);
            std::atomic<int> listening = 0;
            std::atomic<int> claimed = 0;
            std::vector<std::unique_ptr<QThread>> threads;
            for (int i = 0; i < launches; ++i) {
                threads.emplace_back(QThread::create([&] {
                    SingleInstance instance;
                    start.arrive_and_wait();
                    if (instance.listen()) {
                        ++listening;
                    } else if (instance.claimedElsewhere()) {
                        ++claimed;
                    }
                    // Hold on until every launch has tried.
                    start.arrive_and_wait();
                }));
            }
            for (auto& thread : threads) {
                thread->start();
            }
            for (auto& thread : threads) {
                QVERIFY(thread->wait(10000));
            }
            QCOMPARE(listening.load(), 1);
            QCOMPARE(claimed.load(), launches - 1);
        }
    }

    // The running instance keeps its claim even when its socket is deleted under it (a
    // cleaner of the runtime folder): a later launch does not take over.
    void claimOutlivesItsSocket() {
        SingleInstance first;
        QVERIFY(first.listen());
        QVERIFY(QFile::remove(SingleInstance::socketPath()));
        SingleInstance second;
        QVERIFY(!second.listen());
        QVERIFY(second.claimedElsewhere());
    }

private:
    QTemporaryDir m_runtime;
};

QTEST_MAIN(TestAppLinks)
#include "tst_app_links.moc"
