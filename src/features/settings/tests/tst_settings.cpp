#include "ScreenFixture.h"

#include "features/settings/PlaybackSettings.h"
#include "features/settings/SettingsController.h"
#include "lib/core/database/AppDatabase.h"
#include "lib/core/localization/Translations.h"
#include "ui/shell/ExternalUrl.h"
#include "ui/style/ThemeController.h"

#include <QSignalSpy>
#include <QTest>

using namespace solvane;
using namespace solvane::test;

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Translations::instance()->use("en"); }

    void versionText() {
        ScreenFixture f;
        SettingsController screen(f.container.get());
        QCOMPARE(screen.versionText(), QString());
        screen.start();
        QVERIFY(screen.versionText().contains(QRegularExpression("^\\S+ \\(\\S+\\)$")));
    }

    // The style row follows the choice; the choice is in the settings table and a new start
    // (a new container on the same file) comes back with it.
    void styleAndAccentPersistAndApply() {
        ScreenFixture f;
        auto* screen = new SettingsController(f.container.get());
        QVERIFY(spinUntil([&] { return f.container->themeControllerProvider()->isLoaded(); }));
        QCOMPARE(screen->themeSubtitle(), QString("Midnight • Cinematic dark"));

        const QColor coral = SettingsController::accentPalette().at(2).value<QColor>();
        screen->chooseAccent(coral);
        QCOMPARE(screen->themeSubtitle(), QString("Midnight • Cinematic dark • custom accent"));
        QCOMPARE(screen->styleDotColor(), coral);

        // Another style keeps the accent; every preview card shows it.
        screen->chooseTheme("crystal");
        QVERIFY(screen->themeSubtitle().endsWith(" • custom accent"));
        QCOMPARE(screen->previewAccent(), coral);
        QCOMPARE(f.container->themeControllerProvider()->theme().accent.rgba(), coral.rgba());
        delete screen;

        ContainerOptions options = f.container->options();
        QVERIFY(spinUntil([&] {
            return await(f.container->databaseProvider()->getSetting("theme_key")) ==
                   std::optional<QString>("crystal");
        }));
        f.container.reset();
        f.container = std::make_unique<ServiceContainer>(options);
        ThemeController* restarted = f.container->themeControllerProvider();
        QVERIFY(spinUntil([&] { return restarted->isLoaded(); }));
        QCOMPARE(restarted->themeKey(), QString("crystal"));
        QCOMPARE(restarted->accentOverride().rgba(), coral.rgba());

        // "Default" clears the override: the dot takes the style's own accent.
        SettingsController again(f.container.get());
        again.clearAccent();
        QVERIFY(!again.themeSubtitle().contains("custom accent"));
        QCOMPARE(again.styleDotColor(), byKey(AppThemeKey::crystal).accent);
    }

    // The settings screen stays on screen while the language changes: the style row's
    // subtitle, composed here, follows at once.
    void styleSubtitleFollowsTheLanguage() {
        ScreenFixture f;
        SettingsController screen(f.container.get());
        QVERIFY(spinUntil([&] { return f.container->themeControllerProvider()->isLoaded(); }));
        screen.chooseAccent(SettingsController::accentPalette().at(2).value<QColor>());
        const QString english = screen.themeSubtitle();
        QVERIFY(english.endsWith(" • custom accent"));

        QSignalSpy changed(&screen, &SettingsController::themeChanged);
        Translations::instance()->use("ar");
        QVERIFY(!changed.isEmpty());
        QVERIFY2(screen.themeSubtitle().endsWith(" • لون مميز مخصص"), qPrintable(screen.themeSubtitle()));
        QCOMPARE(screen.signInHint(),
                 QString("لتسجيل الدخول استخدم الاقتران برمز QR أو شاشة تسجيل الدخول إلى الحساب."));

        changed.clear();
        Translations::instance()->use("en");
        QVERIFY(!changed.isEmpty());
        QCOMPARE(screen.themeSubtitle(), english);
    }

    void languageSwitchIsKept() {
        ScreenFixture f;
        SettingsController screen(f.container.get());
        screen.chooseLanguage("ar");
        QCOMPARE(f.container->localeProvider()->value(), QString("ar"));
        QCOMPARE(screen.languageLabel(), QString("العربية"));
        QVERIFY(spinUntil([&] {
            return await(f.container->databaseProvider()->getSetting("app_language")) ==
                   std::optional<QString>("ar");
        }));
        screen.chooseLanguage("en");
        QCOMPARE(screen.languageLabel(), QString("English"));
        screen.chooseLanguage("fr"); // not offered: nothing changes
        QCOMPARE(f.container->localeProvider()->value(), QString("en"));

        // Back to the system's language, which the next start follows too.
        QVERIFY(!screen.followsSystemLanguage());
        screen.chooseLanguage("system");
        QVERIFY(screen.followsSystemLanguage());
        QCOMPARE(f.container->localeProvider()->value(), QString());
        QCOMPARE(screen.languageLabel(), QString("Follow the system"));
        QVERIFY(spinUntil(
            [&] { return !await(f.container->databaseProvider()->getSetting("app_language")).has_value(); }));
    }

    // Hardware decoding on unless turned off, the last picture at the end unless going back is
    // chosen; the choices are kept where the player reads them.
    void playbackChoicesAreKept() {
        ScreenFixture f;
        const auto stored = [&](const char* key) {
            return await(f.container->databaseProvider()->getSetting(QString::fromLatin1(key)));
        };
        {
            PlaybackSettings first(f.container.get());
            first.load();
            QVERIFY(first.hardwareDecoding());
            QVERIFY(!first.leaveAtEnd());
            first.setHardwareDecoding(false);
            first.setLeaveAtEnd(true);
            QVERIFY(spinUntil([&] {
                return stored("player.hardware_decoding") == std::optional<QString>("0") &&
                       stored("player.at_end") == std::optional<QString>("leave");
            }));
        }
        PlaybackSettings second(f.container.get());
        QSignalSpy changed(&second, &PlaybackSettings::hardwareDecodingChanged);
        QSignalSpy atEnd(&second, &PlaybackSettings::leaveAtEndChanged);
        second.load();
        QVERIFY(spinUntil([&] { return !changed.isEmpty() && !atEnd.isEmpty(); }));
        QVERIFY(!second.hardwareDecoding());
        QVERIFY(second.leaveAtEnd());
        second.setLeaveAtEnd(false);
        QVERIFY(spinUntil([&] { return stored("player.at_end") == std::optional<QString>("stop"); }));
    }

    // Signed in: the row signs out (the service is told, the account token goes, the device
    // token stays) and turns into the sign-in row on the same screen. Signed out: a hint only.
    void signOutAndSignInHint() {
        ScreenFixture f;
        f.storeDeviceToken();
        await(f.container->secureStoreProvider()->setAccountToken(QString("account-token")));
        f.fake.on("POST", "/auth/logout", FakeResponse::ok());
        f.router()->go("/home");
        f.router()->push("/settings");
        SettingsController screen(f.container.get());
        ScreenRecorder recorder(&screen);
        screen.start();
        QVERIFY(spinUntil([&] { return screen.signedIn(); }));

        await(screen.toggleSignIn());
        QCOMPARE(f.fake.count("POST", "/auth/logout"), 1);
        QVERIFY(!await(f.container->secureStoreProvider()->accountToken()));
        QCOMPARE(await(f.container->secureStoreProvider()->deviceToken()),
                 std::optional<QString>("device-token"));
        QVERIFY(!screen.signedIn());
        QCOMPARE(f.router()->location(), QString("/settings"));
        QVERIFY(recorder.messages.isEmpty());

        await(screen.toggleSignIn());
        QCOMPARE(recorder.messages, QStringList{SettingsController::signInHint()});
        QCOMPARE(f.router()->location(), QString("/settings"));
        QCOMPARE(f.fake.count("POST", "/auth/logout"), 1);
    }

    // The operator's pages sit beside the service; only web addresses ever leave the program.
    void pagesAndUrlOpener() {
        ScreenFixture f;
        QList<QUrl> opened;
        setExternalUrlHandler([&](const QUrl& url) { opened << url; });
        SettingsController screen(f.container.get());
        screen.openPage("privacy");
        screen.openPage("terms");
        screen.openPage("support");
        screen.openPage("../etc");
        const QString host = QString("http://127.0.0.1:%1").arg(f.fake.port());
        QCOMPARE(opened,
                 (QList<QUrl>{QUrl(host + "/privacy"), QUrl(host + "/terms"), QUrl(host + "/support")}));

        opened.clear();
        QVERIFY(openExternalUrl(QUrl("https://example.com/x")));
        QVERIFY(!openExternalUrl(QUrl("file:///etc/passwd")));
        QVERIFY(!openExternalUrl(QUrl("javascript:alert(1)")));
        QVERIFY(!openExternalUrl(QUrl("smb://host/share")));
        QVERIFY(!openExternalUrl(QUrl("https://")));
        QCOMPARE(opened.size(), 1);
        setExternalUrlHandler({});
    }

    void navigation() {
        ScreenFixture f;
        f.router()->go("/home");
        SettingsController screen(f.container.get());
        screen.openLocalMedia();
        QCOMPARE(f.router()->location(), QString("/local"));
        screen.openProfiles();
        QCOMPARE(f.router()->location(), QString("/profiles"));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
