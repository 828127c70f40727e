#include "FakeService.h"
#include "FakeSyncState.h"
#include "TestHelpers.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace solvane::test;

// Kills a process that queues and flushes at random moments, many times, and checks that
// every operation it reported as queued reaches the service, none lost.
class TestSyncDurability : public QObject {
    Q_OBJECT
private slots:
    void killedAtRandomMomentsLosesNothing();
};

void TestSyncDurability::killedAtRandomMomentsLosesNothing() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeService fake;
    QVERIFY(fake.start(0, 4 * 60 * 1000));
    FakeSyncState state;
    state.install(fake);
    // A little latency widens the window in which a kill lands mid-push.
    fake.on("POST", "/sync", FakeService::Handler([&state, &fake](const RecordedRequest& r) {
        Q_UNUSED(fake);
        FakeResponse answer;
        const QJsonArray sent = r.json().toObject().value(QStringLiteral("ops")).toArray();
        ++state.pushes;
        for (const QJsonValue& op : sent) {
            state.ops.append(op.toObject());
            state.distinctOpIds.insert(op.toObject().value(QStringLiteral("client_op_id")).toString());
        }
        ++state.version;
        return FakeResponse::ok(QJsonObject{{QStringLiteral("sync_version"), state.version}}).delayed(15);
    }));

    const QString db = dir.filePath(QStringLiteral("solvane.sqlite"));
    const QString url = fake.baseUrl().toString();
    QSet<QString> acknowledged;
    auto* rng = QRandomGenerator::global();
    const int rounds = 25;
    int kills = 0;

    auto collect = [&acknowledged](QProcess& p) {
        while (p.canReadLine()) {
            const QByteArray line = p.readLine().trimmed();
            if (line.startsWith("Q ")) {
                acknowledged.insert(QString::fromUtf8(line.mid(2)));
            }
        }
    };

    for (int round = 0; round < rounds; ++round) {
        QProcess p;
        p.start(QStringLiteral(SYNC_HELPER_PATH), {db, url, QStringLiteral("r%1").arg(round), QStringLiteral("40")});
        QVERIFY(p.waitForStarted(10000));
        const int killAfter = int(rng->bounded(40, 700));
        const bool killed = !spinUntil([&] { collect(p); return p.state() == QProcess::NotRunning; }, killAfter);
        if (killed) {
            p.kill(); // SIGKILL
            ++kills;
        }
        QVERIFY(p.state() == QProcess::NotRunning || p.waitForFinished(10000));
        const QByteArray rest = p.readAllStandardOutput();
        for (const QByteArray& line : rest.split('\n')) {
            if (line.startsWith("Q ")) {
                acknowledged.insert(QString::fromUtf8(line.mid(2).trimmed()));
            }
        }
    }

    // A last run that is left alone drains the queue.
    QProcess last;
    last.start(QStringLiteral(SYNC_HELPER_PATH), {db, url, QStringLiteral("final"), QStringLiteral("0")});
    // The fake answers from this process's event loop, so wait by spinning it.
    QVERIFY(last.waitForStarted(10000));
    QVERIFY(spinUntil([&] { return last.state() == QProcess::NotRunning; }, 90000));
    QVERIFY2(last.readAllStandardOutput().contains("DONE"), "the queue was not drained");

    const QStringList received = state.refs();
    const QSet<QString> receivedSet(received.begin(), received.end());
    qInfo("%d rounds, %d killed, %lld operations acknowledged, %lld pushed (%lld distinct ids, %d pushes)", rounds, kills,
          qint64(acknowledged.size()), qint64(received.size()), qint64(state.distinctOpIds.size()), state.pushes);
    QVERIFY(!acknowledged.isEmpty());
    for (const QString& ref : acknowledged) {
        QVERIFY2(receivedSet.contains(ref), qPrintable(ref + " never reached the service"));
    }
    // One operation id per queued operation: resending after a kill repeats the same id.
    QCOMPARE(qint64(state.distinctOpIds.size()), qint64(receivedSet.size()));
}

QTEST_GUILESS_MAIN(TestSyncDurability)
#include "tst_sync_durability.moc"
