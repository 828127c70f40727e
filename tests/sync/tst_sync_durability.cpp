#include "FakeService.h"
#include "FakeSyncState.h"
#include "TestHelpers.h"

#include <QHash>
#include <QJsonArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace solvane::test;

// Kills a process that queues and flushes at random moments, many times (200 by default,
// SOLVANE_DURABILITY_ROUNDS to change), and checks that every operation it reported as
// queued reaches the service, none lost and none applied twice.
class TestSyncDurability : public QObject {
    Q_OBJECT
private slots:
    void killedAtRandomMomentsLosesNothing();
};

void TestSyncDurability::killedAtRandomMomentsLosesNothing() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeService fake;
    QVERIFY(fake.start(0, 14 * 60 * 1000));
    FakeSyncState state;
    state.install(fake);
    // Applies each operation once by its client operation id, as the service does, and counts
    // resends of ids it has already applied. A little latency widens the window in which a
    // kill lands mid-push.
    QHash<QString, QString> appliedRefById;
    QHash<QString, QSet<QString>> idsByRef;
    int resends = 0;
    fake.on(
        "POST", "/sync", FakeService::Handler([&](const RecordedRequest& r) {
            const QJsonArray sent = r.json().toObject().value(QStringLiteral("ops")).toArray();
            ++state.pushes;
            for (const QJsonValue& op : sent) {
                const QString id = op.toObject().value(QStringLiteral("client_op_id")).toString();
                const QString ref = op.toObject()
                                        .value(QStringLiteral("payload"))
                                        .toObject()
                                        .value(QStringLiteral("item_ref"))
                                        .toString();
                if (appliedRefById.contains(id)) {
                    ++resends;
                    continue;
                }
                appliedRefById.insert(id, ref);
                idsByRef[ref].insert(id);
                state.ops.append(op.toObject());
            }
            ++state.version;
            return FakeResponse::ok(QJsonObject{{QStringLiteral("sync_version"), state.version}}).delayed(15);
        }));

    const QString db = dir.filePath(QStringLiteral("solvane.sqlite"));
    const QString url = fake.baseUrl().toString();
    QSet<QString> acknowledged;
    auto* rng = QRandomGenerator::global();
    const int rounds = qEnvironmentVariableIsSet("SOLVANE_DURABILITY_ROUNDS")
                           ? qEnvironmentVariableIntValue("SOLVANE_DURABILITY_ROUNDS")
                           : 200;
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
        p.start(QStringLiteral(SYNC_HELPER_PATH),
                {db, url, QStringLiteral("r%1").arg(round), QStringLiteral("40")});
        QVERIFY(p.waitForStarted(10000));
        const int killAfter = int(rng->bounded(40, 700));
        const bool killed = !spinUntil(
            [&] {
                collect(p);
                return p.state() == QProcess::NotRunning;
            },
            killAfter);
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

    int lost = 0;
    for (const QString& ref : acknowledged) {
        if (!idsByRef.contains(ref)) {
            ++lost;
            qWarning("%s never reached the service", qPrintable(ref));
        }
    }
    // A change queued once has one operation id: were it queued again under a new id after a
    // kill, the service would apply it twice.
    int appliedTwice = 0;
    for (auto it = idsByRef.cbegin(); it != idsByRef.cend(); ++it) {
        appliedTwice += int(it.value().size()) - 1;
    }
    qInfo("%d rounds, %d killed mid-run, %lld operations acknowledged, %lld applied, %d lost, %d applied "
          "twice, "
          "%d resends of applied ids, %d pushes",
          rounds, kills, qint64(acknowledged.size()), qint64(appliedRefById.size()), lost, appliedTwice,
          resends, state.pushes);
    QVERIFY(!acknowledged.isEmpty());
    QCOMPARE(lost, 0);
    QCOMPARE(appliedTwice, 0);
}

QTEST_GUILESS_MAIN(TestSyncDurability)
#include "tst_sync_durability.moc"
