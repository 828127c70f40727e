#include "lib/core/localization/AppStrings.h"

#include <QTest>

using namespace solvane;

class StringsTest : public QObject {
    Q_OBJECT

private slots:
    // Numbers on the screens: the language's digits, never a group separator; what is not a
    // number stays as it came.
    void numbers() {
        const AppStrings en(QLocale(QLocale::English));
        const AppStrings ar(QLocale(QLocale::Arabic));
        QCOMPARE(en.number(12345), QStringLiteral("12345"));
        QCOMPARE(ar.number(12345), QStringLiteral("١٢٣٤٥"));
        QCOMPARE(ar.number(QStringLiteral("2019")), QStringLiteral("٢٠١٩"));
        QCOMPARE(ar.number(QStringLiteral("2019/20")), QStringLiteral("2019/20"));
        QCOMPARE(en.decimal(7.5, 1), QStringLiteral("7.5"));
        QCOMPARE(ar.decimal(7.5, 1), QStringLiteral("٧٫٥"));
    }
    void lookup_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        QTest::newRow("arabic home") << "ar"
                                     << "home" << QStringLiteral("الرئيسية");
        QTest::newRow("arabic with a region") << "ar_EG"
                                              << "live_tv" << QStringLiteral("البث المباشر");
        QTest::newRow("english home") << "en_US"
                                      << "home"
                                      << "Home";
        QTest::newRow("french falls back to english") << "fr_FR"
                                                      << "home"
                                                      << "Home";
        QTest::newRow("deprecated hebrew code falls back to english") << "iw"
                                                                      << "settings"
                                                                      << "Settings";
        QTest::newRow("unknown key is the key, english") << "en"
                                                         << "all"
                                                         << "all";
        QTest::newRow("unknown key is the key, arabic") << "ar"
                                                        << "all"
                                                        << "all";
        QTest::newRow("xtream codes, english") << "en"
                                               << "xtream_codes"
                                               << "Xtream Codes";
        QTest::newRow("xtream codes, arabic") << "ar"
                                              << "xtream_codes"
                                              << "Xtream Codes";
        QTest::newRow("arabic sentence") << "ar"
                                         << "up_to_date" << QStringLiteral("أنت تستخدم أحدث إصدار.");
        QTest::newRow("english sentence") << "en"
                                          << "maintenance"
                                          << "Solvane is temporarily under maintenance.";
    }
    void lookup() {
        QFETCH(QString, locale);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(AppStrings(QLocale(locale)).t(key), expected);
    }

    void defaultsToEnglish() {
        const AppStrings strings;
        QCOMPARE(strings.language(), QStringLiteral("en"));
        QCOMPARE(strings.t(QStringLiteral("my_profiles")), QStringLiteral("My IPTV Profiles"));
        QVERIFY(!strings.isRightToLeft());
        QVERIFY(AppStrings(QLocale(QStringLiteral("ar"))).isRightToLeft());
        QCOMPARE(AppStrings(QLocale(QStringLiteral("iw"))).language(), QStringLiteral("he"));
    }

    // Both languages hold every key, so no Arabic screen shows an English word by accident
    // (the product names are the same in both on purpose).
    void arabicCoversTheTable() {
        const AppStrings en(QLocale(QLocale::English));
        const AppStrings ar(QLocale(QLocale::Arabic));
        const QStringList sameInBoth{QStringLiteral("xtream_codes"), QStringLiteral("m3u")};
        QCOMPARE(AppStrings::keys().size(), 40);
        for (const QString& key : AppStrings::keys()) {
            QVERIFY2(en.t(key) != key, qPrintable(key));
            QCOMPARE(ar.t(key) == en.t(key), sameInBoth.contains(key));
        }
    }

    void resolveLanguage_data() {
        QTest::addColumn<QString>("chosen"); // null: nothing chosen
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("expected");

        QTest::newRow("system arabic") << QString() << "ar_SA"
                                       << "ar";
        QTest::newRow("system english") << QString() << "en_GB"
                                        << "en";
        QTest::newRow("system french") << QString() << "fr_FR"
                                       << "en";
        QTest::newRow("chosen arabic over english system") << "ar"
                                                           << "en_US"
                                                           << "ar";
        QTest::newRow("chosen english over arabic system") << "en"
                                                           << "ar_EG"
                                                           << "en";
        QTest::newRow("chosen unsupported uses the system") << "de"
                                                            << "ar_EG"
                                                            << "ar";
    }
    void resolveLanguage() {
        QFETCH(QString, chosen);
        QFETCH(QString, system);
        QFETCH(QString, expected);
        const auto choice = chosen.isNull() ? std::nullopt : std::optional(chosen);
        QCOMPARE(AppStrings::resolveLanguage(choice, QLocale(system)), expected);
    }
};

QTEST_GUILESS_MAIN(StringsTest)
#include "tst_strings.moc"
