#include "ScreenFixture.h"

#include "features/notifications/NotificationValues.h"
#include "features/notifications/NotificationsController.h"
#include "lib/core/localization/Translations.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

using namespace solvane;
using namespace solvane::test;
using namespace solvane::notifications;

namespace {
QJsonObject note(const QJsonValue& id, const QString& title, const QJsonValue& createdAt,
                 const QJsonValue& read = false) {
    return QJsonObject{
        {"id", id}, {"title", title}, {"body", "b"}, {"created_at", createdAt}, {"read", read}};
}
QStringList titles(const NotificationListModel* model) {
    QStringList out;
    for (int row = 0; row < model->rowCount(); ++row) {
        out << model->index(row).data(NotificationListModel::TitleRole).toString();
    }
    return out;
}
} // namespace

class TestNotifications : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Translations::instance()->use(QStringLiteral("en")); }

    void readFlags_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("read");
        QTest::newRow("true") << QJsonValue(true) << true;
        QTest::newRow("false") << QJsonValue(false) << false;
        QTest::newRow("non-zero") << QJsonValue(2) << true;
        QTest::newRow("zero") << QJsonValue(0) << false;
        QTest::newRow("TRUE") << QJsonValue("TRUE") << true;
        QTest::newRow("1") << QJsonValue("1") << true;
        QTest::newRow("Read") << QJsonValue("Read") << true;
        QTest::newRow("other text") << QJsonValue("yes") << false;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false;
    }
    void readFlags() {
        QFETCH(QJsonValue, value);
        QFETCH(bool, read);
        QCOMPARE(isRead(value), read);
    }

    void valuesAndTimes() {
        QCOMPARE(idOf(QJsonValue(12)), std::optional<qint64>(12));
        QCOMPARE(idOf(QJsonValue(12.9)), std::optional<qint64>(12));
        QCOMPARE(idOf(QJsonValue("42")), std::optional<qint64>(42));
        QVERIFY(!idOf(QJsonValue("x7")));
        QVERIFY(!idOf(QJsonValue(QJsonValue::Undefined)));

        // Seconds and milliseconds of the same moment; ISO text with a zone is that moment.
        QCOMPARE(parseDate(QJsonValue(1700000000))->toMSecsSinceEpoch(), qint64(1700000000000));
        QCOMPARE(parseDate(QJsonValue(1700000000000.0))->toMSecsSinceEpoch(), qint64(1700000000000));
        QCOMPARE(parseDate(QJsonValue("2023-11-14T22:13:20Z"))->toMSecsSinceEpoch(), qint64(1700000000000));
        QCOMPARE(parseDate(QJsonValue("2023-11-15T00:13:20+02:00"))->toMSecsSinceEpoch(),
                 qint64(1700000000000));
        QVERIFY(!parseDate(QJsonValue("yesterday")));

        const QDateTime now = QDateTime::currentDateTime();
        QCOMPARE(relativeTime(now.addSecs(-59), now), QString("Just now"));
        QCOMPARE(relativeTime(now.addSecs(30), now), QString("Just now"));
        QCOMPARE(relativeTime(now.addSecs(-61 * 60), now), QString("1h ago"));
        QCOMPARE(relativeTime(now.addSecs(-5 * 60), now), QString("5m ago"));
        QCOMPARE(relativeTime(now.addDays(-6), now), QString("6d ago"));
        const QDateTime old(QDate(2025, 3, 4), QTime(17, 7));
        QCOMPARE(relativeTime(old, old.addDays(8)), QString("Mar 4, 2025"));
        QCOMPARE(relativeTime(std::nullopt, now), QString());
        QCOMPARE(absoluteTime(old), QString("Mar 4, 2025 5:07 PM"));

        QCOMPARE(badgeText(99), QString("99"));
        QCOMPARE(badgeText(150), QString("99+"));
        QCOMPARE(typeLook("PROMO").color, QString("purple"));
        QCOMPARE(typeLook("info").color, QString("primary"));
        QCOMPARE(typeLook("info").icon, typeLook("").icon);
    }

    // Times in the display language: its plural forms (1, 2, 3-10 and 11-99 differ in
    // Arabic), its digits and its month names; English keeps its short forms.
    void timesInTheDisplayLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("ar now") << "ar" << qint64(20) << "الآن";
        QTest::newRow("ar 1 minute") << "ar" << qint64(60) << "منذ دقيقة";
        QTest::newRow("ar 2 minutes") << "ar" << qint64(2 * 60) << "منذ دقيقتين";
        QTest::newRow("ar 3 minutes") << "ar" << qint64(3 * 60) << "منذ ٣ دقائق";
        QTest::newRow("ar 11 minutes") << "ar" << qint64(11 * 60) << "منذ ١١ دقيقة";
        QTest::newRow("ar 1 hour") << "ar" << qint64(3600) << "منذ ساعة";
        QTest::newRow("ar 5 hours") << "ar" << qint64(5 * 3600) << "منذ ٥ ساعات";
        QTest::newRow("ar 2 days") << "ar" << qint64(2 * 86400) << "منذ يومين";
        QTest::newRow("ar 6 days") << "ar" << qint64(6 * 86400) << "منذ ٦ أيام";
        QTest::newRow("ar a date") << "ar" << qint64(8 * 86400) << "٤ مارس ٢٠٢٥";
        QTest::newRow("en 1 minute") << "en" << qint64(60) << "1m ago";
        QTest::newRow("en 11 minutes") << "en" << qint64(11 * 60) << "11m ago";
        QTest::newRow("en 1 day") << "en" << qint64(86400) << "1d ago";
        QTest::newRow("en a date") << "en" << qint64(8 * 86400) << "Mar 4, 2025";
    }
    void timesInTheDisplayLanguage() {
        QFETCH(QString, language);
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        Translations::instance()->use(language);
        const QDateTime sent(QDate(2025, 3, 4), QTime(17, 7));
        QCOMPARE(relativeTime(sent, sent.addSecs(secondsAgo)), text);
        QCOMPARE(absoluteTime(sent),
                 language == "ar" ? QString("٤ مارس ٢٠٢٥، ٥:٠٧ م") : QString("Mar 4, 2025 5:07 PM"));
        QCOMPARE(badgeText(150), language == "ar" ? QString("٩٩+") : QString("99+"));
    }

    // The list's rows and the badge are told to show themselves again in the new language.
    void listFollowsALanguageChange() {
        ScreenFixture f;
        f.fake.on("GET", "/notifications", FakeResponse::ok(QJsonArray{note(1, "", 1600000000)}));
        NotificationsController screen(f.container.get());
        checkModel(screen.items());
        await(screen.load());
        QCOMPARE(screen.items()->index(0).data(NotificationListModel::TitleRole).toString(),
                 QString("Notification"));
        QSignalSpy rows(screen.items(), &QAbstractItemModel::dataChanged);
        QSignalSpy badge(&screen, &NotificationsController::unreadCountChanged);

        Translations::instance()->use(QStringLiteral("ar"));
        QCOMPARE(rows.count(), 1);
        QVERIFY(!badge.isEmpty());
        QCOMPARE(screen.items()->index(0).data(NotificationListModel::TitleRole).toString(),
                 QString("إشعار"));
        QCOMPARE(screen.badgeText(), QString("١"));
    }

    // Newest first, undated last; non-objects skipped; a reply that is not a list is empty.
    void loadsSortedAndToleratesShapes() {
        ScreenFixture f;
        f.fake.on("GET", "/notifications",
                  FakeResponse::ok(QJsonArray{note(1, "old", 1600000000), 7, note(2, "undated", QJsonValue()),
                                              note(3, "new", "2030-01-01T00:00:00Z"), "text"}));
        NotificationsController screen(f.container.get());
        checkModel(screen.items());
        await(screen.load());
        QCOMPARE(screen.status(), NotificationsController::Ready);
        QCOMPARE(titles(screen.items()), (QStringList{"new", "old", "undated"}));
        QCOMPARE(screen.unreadCount(), 3);

        f.fake.on("GET", "/notifications", FakeResponse::ok(QJsonObject{{"id", 1}}));
        await(screen.load());
        QCOMPARE(screen.status(), NotificationsController::Ready);
        QCOMPARE(screen.items()->rowCount(), 0);
    }

    void failedLoadAndFailedRefresh() {
        ScreenFixture f;
        f.fake.on("GET", "/notifications", FakeResponse::error(500, "server_error", "Broken"));
        NotificationsController screen(f.container.get());
        checkModel(screen.items());
        ScreenRecorder recorder(&screen);
        await(screen.load());
        QCOMPARE(screen.status(), NotificationsController::Error);
        QCOMPARE(screen.errorText(), QString("Broken"));

        f.fake.on("GET", "/notifications", FakeResponse::ok(QJsonArray{note(1, "one", 1600000000)}));
        await(screen.load());
        QCOMPARE(screen.status(), NotificationsController::Ready);

        // A failed pull keeps the list and says why.
        f.fake.on("GET", "/notifications", FakeResponse::error(500, "server_error", "Broken"));
        await(screen.reload());
        QCOMPARE(titles(screen.items()), QStringList{"one"});
        QCOMPARE(recorder.messages.size(), 1);
        QCOMPARE(recorder.messages, QStringList{"Could not refresh: Broken"});
    }

    // Opening marks read at once and on the service (id as text sent as a number); an
    // unusable id is never sent; a read one sends nothing; a failure reverts with a message.
    void openingMarksRead() {
        ScreenFixture f;
        f.fake.on("GET", "/notifications",
                  FakeResponse::ok(QJsonArray{note("42", "digits", 4000), note("x", "bad id", 3000),
                                              note(5, "already", 2000, true), note(6, "fails", 1000)}));
        f.fake.on("POST", "/notifications/42/read", FakeResponse::ok());
        f.fake.on("POST", "/notifications/6/read", FakeResponse::error(500, "server_error", "Nope"));
        NotificationsController screen(f.container.get());
        checkModel(screen.items());
        ScreenRecorder recorder(&screen);
        await(screen.load());
        QCOMPARE(screen.unreadCount(), 3);

        screen.open(0);
        QCOMPARE(recorder.dialogs.size(), 1);
        QCOMPARE(recorder.dialogs.first()->kind(), QString("notification"));
        QCOMPARE(recorder.dialogs.first()->title(), QString("digits"));
        QCOMPARE(screen.unreadCount(), 2);
        QVERIFY(spinUntil([&] { return f.fake.count("POST", "/notifications/42/read") == 1; }));

        await(screen.markRead(1));
        await(screen.markRead(2));
        QVERIFY(!screen.items()->index(1).data(NotificationListModel::ReadRole).toBool());

        await(screen.markRead(3));
        QVERIFY(!screen.items()->index(3).data(NotificationListModel::ReadRole).toBool());
        QCOMPARE(recorder.messages.size(), 1);
        QVERIFY(recorder.messages.first().startsWith("Could not mark as read: "));
        // Only the two with an id that were unread went out.
        int posts = 0;
        for (const RecordedRequest& request : f.fake.requests()) {
            posts += request.method == "POST";
        }
        QCOMPARE(posts, 2);
    }

    // "Mark all read" sends one request per unread notification in list order; those the
    // service refused come back unread, and one message says so.
    void markAllRevertsFailures() {
        ScreenFixture f;
        f.fake.on("GET", "/notifications",
                  FakeResponse::ok(QJsonArray{note(1, "a", 5000), note(2, "b", 4000),
                                              note(3, "c", 3000, true), note(4, "d", 2000)}));
        f.fake.on("POST", "/notifications/1/read", FakeResponse::ok());
        f.fake.on("POST", "/notifications/2/read", FakeResponse::error(500, "server_error", "Nope"));
        f.fake.on("POST", "/notifications/4/read", FakeResponse::error(500, "server_error", "Nope"));
        NotificationsController screen(f.container.get());
        checkModel(screen.items());
        ScreenRecorder recorder(&screen);
        await(screen.load());
        QCOMPARE(screen.unreadCount(), 3);

        await(screen.markAll());
        QStringList sent;
        for (const RecordedRequest& request : f.fake.requests()) {
            if (request.method == "POST") {
                sent << request.path;
            }
        }
        QCOMPARE(sent,
                 (QStringList{"/notifications/1/read", "/notifications/2/read", "/notifications/4/read"}));
        QCOMPARE(screen.unreadCount(), 2);
        QVERIFY(screen.items()->index(0).data(NotificationListModel::ReadRole).toBool());
        QVERIFY(!screen.items()->index(1).data(NotificationListModel::ReadRole).toBool());
        QVERIFY(!screen.items()->index(3).data(NotificationListModel::ReadRole).toBool());
        QCOMPARE(recorder.messages.size(), 1);
        QVERIFY(recorder.messages.first().startsWith("Could not mark 2 notifications as read: "));

        // All accepted: no message.
        f.fake.on("POST", "/notifications/2/read", FakeResponse::ok());
        f.fake.on("POST", "/notifications/4/read", FakeResponse::ok());
        await(screen.markAll());
        QCOMPARE(screen.unreadCount(), 0);
        QCOMPARE(recorder.messages.size(), 1);
    }

    // A screen closed while its list is on the way is left alone.
    void closedScreenDropsAnswers() {
        ScreenFixture f;
        f.fake.on("GET", "/notifications", FakeResponse::ok(QJsonArray{note(1, "a", 1)}).delayed(200));
        auto* screen = new NotificationsController(f.container.get());
        screen->start();
        delete screen;
        QVERIFY(spinUntil([&] { return f.fake.count("GET", "/notifications") == 1; }));
        QVERIFY(spinUntil([&] { return f.settled(); })); // the list has come for nobody
    }
};

QTEST_GUILESS_MAIN(TestNotifications)
#include "tst_notifications.moc"
