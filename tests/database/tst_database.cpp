/*
 * Tests the settings database and the token storage built on it, using real SQLite files in a
 * temporary directory. A test opens an AppDatabase on a path of its own and waits for its tasks
 * with await; the token tests put a TokenProtector and a SecureStore on top, and the store is
 * handed pointers to both, so it is declared last and destroyed first. Tests that need a second
 * run of the program put the first one in an inner block, which closes its database before the
 * same file is opened again. Between tests, only the directory and the path counter are shared.
 */
#include "lib/core/database/AppDatabase.h"
#include "lib/core/database/SecureStore.h"
#include "lib/core/database/TokenProtector.h"

#include "FakeKeyring.h"
#include "TestHelpers.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace solvane;
using solvane::test::await;

class DatabaseTest : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so files stay available to later steps; the directory is
    // deleted with it.
    QTemporaryDir m_dir;
    int m_counter = 0;

    // The counter rises before use, so the first call gives db1/solvane.sqlite and the next
    // db2/solvane.sqlite. Each database gets its own folder because several tests keep solvane.key
    // beside it, and a shared folder would mix their keys. The folder itself is not created here.
    QString freshPath() { return m_dir.filePath(QStringLiteral("db%1/solvane.sqlite").arg(++m_counter)); }

    // Rows come back in the order SQLite recorded them, which for a new file is creation order, so
    // callers compare order as well as names. The filter drops SQLite's own entries, such as the
    // sqlite_sequence table that AUTOINCREMENT brings.
    static QStringList names(AppDatabase& db, const QString& type) {
        const SqlResult r = await(db.execute(
            QStringLiteral(
                "SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%' ORDER BY rowid"),
            {type}));
        QStringList out;
        for (const QVariantMap& row : r.rows) {
            out << row.value("name").toString();
        }
        return out;
    }

private slots:
    // The lists must match exactly, order included, so a table or index added to the schema has to
    // be added here too.
    void newFileHasTheWholeSchema() {
        const QString path = freshPath();
        {
            AppDatabase db(path);
            QCOMPARE(names(db, "table"),
                     QStringList({"local_profiles", "local_categories", "local_channels", "local_movies",
                                  "local_series_items", "local_favorites", "local_continue_watching",
                                  "local_histories", "sync_queue", "settings"}));
            QCOMPARE(names(db, "index"), QStringList({"idx_ch_profile", "idx_ch_name", "idx_mv_profile",
                                                      "idx_mv_title", "idx_se_profile"}));
            const SqlResult v = await(db.execute("PRAGMA user_version"));
            QCOMPARE(v.rows.first().first().toInt(), 1);
            await(db.setSetting("k", "a"));
        }
        // Opening again changes nothing and keeps the data.
        AppDatabase again(path);
        // Ten is the length of the table list above: reopening neither adds nor drops a table.
        QCOMPARE(names(again, "table").size(), 10);
        QCOMPARE(await(again.getSetting("k")), std::optional<QString>("a"));
    }

    void anotherVersionIsRefused() {
        const QString path = freshPath();
        // SQLite creates a missing file but not a missing folder, and here the file is made
        // without AppDatabase.
        QDir().mkpath(QFileInfo(path).absolutePath());
        {
            // The block ends the handle's life before removeDatabase is called; Qt warns that the
            // connection is still in use if a copy remains.
            QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "raw");
            raw.setDatabaseName(path);
            QVERIFY(raw.open());
            // The version number is kept in the SQLite file itself, so this file carries version 2
            // without holding any table.
            QSqlQuery(raw).exec("PRAGMA user_version = 2");
            raw.close();
        }
        QSqlDatabase::removeDatabase("raw");
        AppDatabase db(path);
        // The constructor stands outside the try, so the refusal must reach the caller through the
        // first awaited call. The exception is caught by hand because its message is checked too.
        try {
            await(db.getSetting("k"));
            QFAIL("a version-2 file was opened");
        } catch (const DatabaseError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains("version 2"), e.what());
        }
    }

    void settingsUpsertAndDelete() {
        AppDatabase db(freshPath());
        QCOMPARE(await(db.getSetting("never")), std::nullopt);
        await(db.setSetting("k", "a"));
        await(db.setSetting("k", "b"));
        // Counts rows directly, since getSetting alone could not tell a replaced row from a second
        // one with the same key.
        const SqlResult rows = await(db.execute("SELECT value FROM settings WHERE key = 'k'"));
        QCOMPARE(rows.rows.size(), 1);
        QCOMPARE(rows.rows.first().value("value").toString(), QString("b"));
        await(db.deleteSetting("missing")); // no row: nothing happens, no failure
        await(db.deleteSetting("k"));
        QCOMPARE(await(db.getSetting("k")), std::nullopt);
    }

    void statementsRunInIssueOrder() {
        AppDatabase db(freshPath());
        // Issue many writes without awaiting in between; the last one issued must win.
        std::vector<QCoro::Task<>> tasks;
        // A QCoro task starts running when it is called, so all 50 writes are issued before the
        // first is awaited. The values run from 0 to 49, hence the expected "49".
        for (int i = 0; i < 50; ++i) {
            tasks.push_back(db.setSetting("order", QString::number(i)));
        }
        // Awaiting each task makes sure every write has ended before the read, and lets a failed
        // one surface. Tasks can only be moved, not copied.
        for (auto& t : tasks) {
            await(std::move(t));
        }
        QCOMPARE(await(db.getSetting("order")), std::optional<QString>("49"));
    }

    void constraintsAndDefaults() {
        AppDatabase db(freshPath());
        // Whole seconds, taken before the insert. Both bounds are inclusive, so the check holds
        // even when all three readings fall in the same second.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        await(db.execute("INSERT INTO local_favorites (profile_uuid, item_type, item_ref) VALUES (?, ?, ?)",
                         {"p", "movie", "42"}));
        const QVariantMap row = await(db.execute("SELECT * FROM local_favorites")).rows.first();
        QVERIFY(row.value("title").isNull());
        QVERIFY(row.value("poster").isNull());
        QCOMPARE(row.value("deleted").toInt(), 0);
        QVERIFY(row.value("updated_at").toLongLong() >= before);
        QVERIFY(row.value("updated_at").toLongLong() <= QDateTime::currentSecsSinceEpoch());

        // The required columns are filled and the item differs from the row above, so the value 2
        // for deleted is what gets refused.
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 await(db.execute("INSERT INTO local_favorites (profile_uuid, item_type, "
                                                  "item_ref, deleted) VALUES ('p', 'movie', '1', 2)")));
        // Only payload is left out; the same insert with a payload succeeds in
        // autoincrementNeverReusesIds, so the column is required and has no default.
        QVERIFY_THROWS_EXCEPTION(
            DatabaseError,
            await(db.execute(
                "INSERT INTO sync_queue (client_op_id, type, action) VALUES ('a', 'favorite', 'add')")));
    }

    // A plain SQLite rowid is the largest present plus one, so an emptied table would start at 1
    // again. With ids 1 and 2 handed out and then deleted, the next must be above 2. The repeated
    // client_op_id also shows that this column need not be unique.
    void autoincrementNeverReusesIds() {
        AppDatabase db(freshPath());
        auto insert = [&] {
            return await(db.execute("INSERT INTO sync_queue (client_op_id, type, action, payload) "
                                    "VALUES ('op', 'favorite', 'add', '{}')"))
                .lastInsertId;
        };
        insert();
        const qint64 second = insert();
        await(db.execute("DELETE FROM sync_queue"));
        QVERIFY(insert() > second);
    }

    void tokensAreProtectedAtRest() {
        const QString path = freshPath();
        const QString keyPath = QFileInfo(path).absoluteDir().filePath("solvane.key");
        const QString token = QStringLiteral("tok_9f8e7d6c5b4a39281706f5e4d3c2b1a0");
        {
            AppDatabase db(path);
            TokenProtector protector(keyPath, TokenProtector::KeyStore::FileOnly);
            SecureStore store(&db, &protector);
            await(store.setDeviceToken(token));
            QCOMPARE(await(store.deviceToken()), std::optional<QString>(token));
            // Reads the setting past the store, to see what is really written rather than the
            // opened token.
            const QString stored = *await(db.getSetting("sv_device_token"));
            QVERIFY(!stored.contains(token));
        }
        // Searches the raw bytes of the closed database file, which also covers pages that no
        // query would return.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains(token.toUtf8()));
        QVERIFY(QFile::exists(keyPath));
        // The mask keeps just the group and other bits, so an empty result means none of them is
        // set; the owner's bits are not compared.
        QCOMPARE(QFile::permissions(keyPath) &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());

        // A new run reads it back with the key beside the database.
        AppDatabase db(path);
        // This protector has nothing in memory from the first run, so the token can open only if
        // the key is loaded from keyPath.
        TokenProtector protector(keyPath, TokenProtector::KeyStore::FileOnly);
        SecureStore store(&db, &protector);
        QCOMPARE(await(store.deviceToken()), std::optional<QString>(token));
    }

    // A first start without any keyring keeps the key in a file only the user can read.
    void firstStartWithoutKeyringUsesAKeyFile() {
        const QString path = freshPath();
        const QString keyPath = QFileInfo(path).absoluteDir().filePath("solvane.key");
        // Shared by the test and the protectors, so it outlasts each run as a system keyring
        // would, and the test can change its state in between.
        auto keyring = std::make_shared<solvane::test::FakeKeyring>();
        keyring->available = false;
        {
            AppDatabase db(path);
            TokenProtector protector(keyPath, TokenProtector::KeyStore::KeyringThenFile);
            // Set before the first token operation, so the choice of where the key goes is made
            // against the fake.
            protector.useKeyring(keyring);
            SecureStore store(&db, &protector);
            await(store.setDeviceToken(QString("tok")));
            QCOMPARE(await(db.getSetting("sv_token_key_location")), std::optional<QString>("file"));
        }
        QVERIFY(QFile::exists(keyPath));
        QCOMPARE(QFile::permissions(keyPath) &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        // A keyring that appears later changes nothing: the key stays where it is.
        keyring->available = true;
        // Restarts the count, so that only writes made by the second run are checked.
        keyring->writes = 0;
        AppDatabase db(path);
        TokenProtector protector(keyPath, TokenProtector::KeyStore::KeyringThenFile);
        protector.useKeyring(keyring);
        SecureStore store(&db, &protector);
        QCOMPARE(await(store.deviceToken()), std::optional<QString>("tok"));
        QCOMPARE(keyring->writes, 0);
    }

    // Each row pairs a first start, which decides where the key is kept, with a later start in
    // which that key cannot be reached.
    void sealedTokensKeepTheirKey_data() {
        QTest::addColumn<QString>("firstKeyring"); // "works" or "absent" on the first start
        QTest::addColumn<QString>("laterKeyring"); // on the later start: "locked" or "empty"
        QTest::addColumn<bool>("keyFileRemoved");
        QTest::addColumn<bool>("placeForgotten"); // sealed before the place of the key was remembered
        QTest::newRow("keyring locked on a later start") << "works"
                                                         << "locked" << false << false;
        QTest::newRow("keyring no longer holds the key") << "works"
                                                         << "empty" << false << false;
        // With no keyring at first, the key goes to the file. The later keyring can be reached but
        // holds nothing, so removing the file loses the key altogether.
        QTest::newRow("key file removed") << "absent"
                                          << "empty" << true << false;
        QTest::newRow("keyring locked, place not remembered") << "works"
                                                              << "locked" << false << true;
    }

    // A key is never replaced while tokens sealed with it exist: a read fails with
    // KeyUnavailable (so start-up can wait) and a write makes no new key either.
    void sealedTokensKeepTheirKey() {
        QFETCH(QString, firstKeyring);
        QFETCH(QString, laterKeyring);
        QFETCH(bool, keyFileRemoved);
        QFETCH(bool, placeForgotten);
        const QString path = freshPath();
        const QString keyPath = QFileInfo(path).absoluteDir().filePath("solvane.key");
        auto keyring = std::make_shared<solvane::test::FakeKeyring>();
        keyring->available = firstKeyring == "works";
        {
            AppDatabase db(path);
            TokenProtector protector(keyPath, TokenProtector::KeyStore::KeyringThenFile);
            protector.useKeyring(keyring);
            SecureStore store(&db, &protector);
            await(store.setDeviceToken(QString("tok")));
            // Deletes the record of the key's place but leaves the sealed token, as in data from
            // before that record was kept.
            if (placeForgotten) {
                await(db.deleteSetting("sv_token_key_location"));
            }
        }
        const QByteArray original = keyring->secret;
        // "locked" makes the keyring unreachable with its secret intact, while "empty" leaves it
        // reachable without one.
        keyring->available = laterKeyring != "locked";
        keyring->secret = laterKeyring == "empty" ? QByteArray() : original;
        if (keyFileRemoved) {
            QVERIFY(QFile::remove(keyPath));
        }
        // Taken after any removal, so the later comparison shows that the failed calls created no
        // key file.
        const bool fileBefore = QFile::exists(keyPath);
        {
            AppDatabase db(path);
            TokenProtector protector(keyPath, TokenProtector::KeyStore::KeyringThenFile);
            protector.useKeyring(keyring);
            SecureStore store(&db, &protector);
            const QString sealed = *await(db.getSetting("sv_device_token"));
            QVERIFY_THROWS_EXCEPTION(KeyUnavailable, await(store.deviceToken()));
            // No account token is stored, so this depends on the device token. It must throw too,
            // because an empty result would look like being signed out.
            QVERIFY_THROWS_EXCEPTION(KeyUnavailable, await(store.authToken()));
            // The write has to fail before anything is stored; the checks below find the sealed
            // device token unchanged and no account token row.
            QVERIFY_THROWS_EXCEPTION(KeyUnavailable, await(store.setAccountToken(QString("acc"))));
            QCOMPARE(await(db.getSetting("sv_device_token")), std::optional<QString>(sealed));
            QCOMPARE(await(db.getSetting("sv_account_token")), std::nullopt);
        }
        QCOMPARE(QFile::exists(keyPath), fileBefore);
        QCOMPARE(keyring->secret, laterKeyring == "empty" ? QByteArray() : original);

        // Only the locked rows can recover, as in the others the key no longer exists.
        if (laterKeyring == "locked") { // unlocked again: the same token opens
            keyring->available = true;
            AppDatabase db(path);
            TokenProtector protector(keyPath, TokenProtector::KeyStore::KeyringThenFile);
            protector.useKeyring(keyring);
            SecureStore store(&db, &protector);
            QCOMPARE(await(store.deviceToken()), std::optional<QString>("tok"));
            // In the row whose place was forgotten, this setting had been deleted, so finding
            // "keyring" shows that it was recorded again once the key was found.
            QCOMPARE(await(db.getSetting("sv_token_key_location")), std::optional<QString>("keyring"));
        }
    }

    void plainTextTokenStillReads() {
        AppDatabase db(freshPath());
        TokenProtector protector(m_dir.filePath("plain.key"), TokenProtector::KeyStore::FileOnly);
        SecureStore store(&db, &protector);
        // Written past the store, so the value is not sealed; the store must hand it back as it
        // is.
        await(db.setSetting("sv_device_token", "legacy-plain"));
        QCOMPARE(await(store.deviceToken()), std::optional<QString>("legacy-plain"));
        QCOMPARE(await(store.authToken()), std::optional<QString>("legacy-plain"));
    }

    // Walks through the order of choice: nothing stored gives no token, the account token wins
    // over the device token, and clearing it falls back to the device token.
    void authTokenPrefersTheAccountToken() {
        AppDatabase db(freshPath());
        TokenProtector protector(m_dir.filePath("auth.key"), TokenProtector::KeyStore::FileOnly);
        SecureStore store(&db, &protector);
        QCOMPARE(await(store.authToken()), std::nullopt);
        await(store.setDeviceToken(QString("device")));
        await(store.setAccountToken(QString("account")));
        QCOMPARE(await(store.authToken()), std::optional<QString>("account"));
        await(store.setAccountToken(std::nullopt)); // sign-out
        QCOMPARE(await(store.authToken()), std::optional<QString>("device"));
        await(store.write("never-written", std::nullopt)); // deleting nothing does not fail
    }

    void syncVersionParsing_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("missing") << QString() << qint64(0);
        QTest::newRow("number") << "42" << qint64(42);
        // Gives 0, not 12: digits are not picked out of text that is not a number as a whole.
        QTest::newRow("not a number") << "v12" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
    }
    void syncVersionParsing() {
        QFETCH(QString, stored);
        QFETCH(qint64, expected);
        AppDatabase db(freshPath());
        TokenProtector protector(m_dir.filePath("sv.key"), TokenProtector::KeyStore::FileOnly);
        SecureStore store(&db, &protector);
        // A null string means that no setting is written, so the "missing" row tests an absent
        // setting rather than a stored value.
        if (!stored.isNull()) {
            await(db.setSetting("sv_sync_version", stored));
        }
        QCOMPARE(await(store.syncVersion()), expected);
    }
};

// Runs with a QCoreApplication, so no display is needed. The .moc include below is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(DatabaseTest)
#include "tst_database.moc"
