#include "lib/core/database/AppDatabase.h"
#include "lib/core/localization/Translations.h"
#include "ui/style/SvTheme.h"
#include "ui/style/ThemeController.h"
#include "ui/style/ThemeData.h"
#include "ui/style/ThemePalette.h"

#include "TestHelpers.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace solvane;
using solvane::test::await;
using solvane::test::spinUntil;

namespace {

constexpr QRgb kNone = 0x01020304; // marks "no stored value" in the tables below

QRgb colourByName(const ThemePalette& p, const QString& field) {
    for (const auto& f : ThemePalette::colourFields()) {
        if (QLatin1String(f.name) == field) {
            return (p.*f.member).rgba();
        }
    }
    qFatal("unknown palette colour %s", qPrintable(field));
}

} // namespace

class ThemeTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_files = 0;

    std::unique_ptr<AppDatabase> openDatabase() {
        return std::make_unique<AppDatabase>(m_dir.filePath(QStringLiteral("db%1.sqlite").arg(++m_files)));
    }

    static void waitLoaded(ThemeController& controller) {
        QVERIFY(spinUntil([&] { return controller.isLoaded(); }));
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cleanup() { Translations::instance()->use(QStringLiteral("en")); }

    // Colours that the controls draw with, per style (no accent override).
    void palette_data() {
        QTest::addColumn<AppThemeKey>("key");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QRgb>("expected");

        QTest::newRow("carbon secondary") << AppThemeKey::carbon << "secondary" << QRgb(0xFFFFA36B);
        QTest::newRow("carbon text on secondary is black")
            << AppThemeKey::carbon << "onSecondary" << QRgb(0xFF000000);
        // White on the coral and on the cyan reads at under 3:1, black at over 7:1.
        QTest::newRow("carbon text on primary is black")
            << AppThemeKey::carbon << "onPrimary" << QRgb(0xFF000000);
        QTest::newRow("aurora accent carries black")
            << AppThemeKey::aurora << "onPrimary" << QRgb(0xFF000000);
        QTest::newRow("midnight buttons carry white")
            << AppThemeKey::midnight << "filledButtonForeground" << QRgb(0xFFFFFFFF);
        QTest::newRow("midnight buttons keep the accent")
            << AppThemeKey::midnight << "filledButtonBackground" << QRgb(0xFF6C5CE7);
        QTest::newRow("crystal page is solid")
            << AppThemeKey::crystal << "pageBackground" << QRgb(0xFFF4F5FB);
        QTest::newRow("crystal title bar is solid")
            << AppThemeKey::crystal << "titleBarBackground" << QRgb(0xFFF4F5FB);
        QTest::newRow("crystal rail is the surface")
            << AppThemeKey::crystal << "railBackground" << QRgb(0xFFFFFFFF);
        QTest::newRow("carbon page is solid") << AppThemeKey::carbon << "pageBackground" << QRgb(0xFF0C0C0F);
        QTest::newRow("midnight page is transparent") << AppThemeKey::midnight << "pageBackground" << QRgb(0);
        QTest::newRow("aurora page is transparent") << AppThemeKey::aurora << "pageBackground" << QRgb(0);
        QTest::newRow("ocean page is transparent") << AppThemeKey::ocean << "pageBackground" << QRgb(0);
        QTest::newRow("ocean rail is transparent") << AppThemeKey::ocean << "railBackground" << QRgb(0);
        // 0.55 of 255 rounds to 0x8C; the stored alpha 0x33 is replaced, not multiplied.
        QTest::newRow("aurora glass card") << AppThemeKey::aurora << "cardColor" << QRgb(0x8C172A3A);
        QTest::newRow("aurora card border white 0.14")
            << AppThemeKey::aurora << "cardBorderColor" << QRgb(0x24FFFFFF);
        QTest::newRow("midnight elevated card has no border")
            << AppThemeKey::midnight << "cardBorderColor" << QRgb(0);
        QTest::newRow("ocean soft card shadow in accent")
            << AppThemeKey::ocean << "cardShadowColor" << QRgb(0x2E0EA5E9);
        QTest::newRow("crystal flat message bar")
            << AppThemeKey::crystal << "messageBarBackground" << QRgb(0xFF23252F);
        QTest::newRow("crystal input fill") << AppThemeKey::crystal << "inputFill" << QRgb(0xFFF0F1F7);
        QTest::newRow("midnight input fill is the surface")
            << AppThemeKey::midnight << "inputFill" << QRgb(0xFF12141F);
        QTest::newRow("carbon bordered chip border")
            << AppThemeKey::carbon << "chipBorderColor" << QRgb(0x33EDEEF5);
        QTest::newRow("aurora bottom bar translucent")
            << AppThemeKey::aurora << "bottomBarBackground" << QRgb(0xEB070B16);
    }
    void palette() {
        QFETCH(AppThemeKey, key);
        QFETCH(QString, field);
        QFETCH(QRgb, expected);
        QCOMPARE(QString::number(colourByName(toThemeData(byKey(key)), field), 16),
                 QString::number(expected, 16));
    }

    // Every style with every accent a user can pick: text at 4.5:1 on whatever it sits on,
    // icons and focus borders at 3:1, and the text on accent fills at 4.5:1.
    void contrast_data() {
        QTest::addColumn<AppThemeKey>("key");
        QTest::addColumn<QColor>("accent");
        for (const SvTheme& style : themeCatalogue()) {
            QList<QColor> accents{style.accent};
            accents.append(accentChoices());
            for (const QColor& accent : accents) {
                QTest::addRow("%s %s", qPrintable(themeKeyName(style.key)), qPrintable(accent.name()))
                    << style.key << accent;
            }
        }
    }
    void contrast() {
        QFETCH(AppThemeKey, key);
        QFETCH(QColor, accent);
        const SvTheme theme = byKey(key).withAccent(accent);
        const ThemePalette p = toThemeData(theme);
        const QColor page = composited(theme.background, Qt::white);
        const QList<std::pair<const char*, QColor>> grounds{
            {"page", page},
            {"surface", composited(p.surface, page)},
            {"card", composited(p.cardColor, page)},
            {"rail", composited(p.railBackground, page)},
        };
        QStringList failures;
        auto check = [&](const char* what, const QColor& fg, const char* on, const QColor& bg, double least) {
            const double ratio = contrastRatio(fg, bg);
            if (ratio < least) {
                failures << QStringLiteral("%1 %2 on %3 %4: %5 < %6")
                                .arg(QLatin1String(what), fg.name(QColor::HexArgb), QLatin1String(on),
                                     bg.name(), QString::number(ratio, 'f', 2), QString::number(least));
            }
        };
        const QList<std::pair<const char*, QColor>> text{
            {"textColor", p.textColor},
            {"mutedColor", p.mutedColor},
            {"primary", p.primary},
            {"error", p.error},
            {"textButtonForeground", p.textButtonForeground},
            {"railSelectedLabelColor", p.railSelectedLabelColor},
            {"railUnselectedColor", p.railUnselectedColor},
            {"bottomBarSelectedColor", p.bottomBarSelectedColor},
            {"chipLabelColor", p.chipLabelColor},
            {"titleBarForeground", p.titleBarForeground},
        };
        const QList<std::pair<const char*, QColor>> icons{
            {"listRowIconColor", p.listRowIconColor},
            {"railSelectedIconColor", p.railSelectedIconColor},
            {"inputFocusedBorderColor", p.inputFocusedBorderColor},
        };
        for (const auto& [groundName, ground] : grounds) {
            for (const auto& [name, colour] : text) {
                check(name, colour, groundName, ground, 4.5);
            }
            for (const auto& [name, colour] : icons) {
                check(name, colour, groundName, ground, 3.0);
            }
        }
        const QColor input = composited(p.inputFill, page);
        check("textColor", p.textColor, "inputFill", input, 4.5);
        check("inputHintColor", p.inputHintColor, "inputFill", input, 4.5);
        check("onPrimary", p.onPrimary, "primary", p.primary, 4.5);
        check("onSecondary", p.onSecondary, "secondary", p.secondary, 4.5);
        check("onError", p.onError, "error", p.error, 4.5);
        check("filledButtonForeground", p.filledButtonForeground, "filledButtonBackground",
              p.filledButtonBackground, 4.5);
        check("chipSelectedLabelColor", p.chipSelectedLabelColor, "chipSelectedColor", p.chipSelectedColor,
              4.5);
        check("fabForeground", p.fabForeground, "fabBackground", p.fabBackground, 4.5);
        check("messageBarTextColor", p.messageBarTextColor, "messageBarBackground",
              composited(p.messageBarBackground, page), 4.5);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1String("\n"))));
    }

    void sizesFollowTheRadius() {
        const ThemePalette p = toThemeData(byKey(AppThemeKey::ocean));
        QCOMPARE(p.cardRadius, 30.0);
        QCOMPARE(p.chipRadius, 18.0);
        QCOMPARE(p.inputRadius, 22.5);
        QCOMPARE(p.listRowRadius, 21.0);
        QCOMPARE(p.bottomBarElevation, 10.0);
        QCOMPARE(toThemeData(byKey(AppThemeKey::carbon)).filledButtonLetterSpacing, 1.0);
        QCOMPARE(toThemeData(byKey(AppThemeKey::carbon)).densityVertical, -2);
    }

    void withAccent_data() {
        QTest::addColumn<AppThemeKey>("key");
        QTest::addColumn<QRgb>("accent");
        QTest::addColumn<QRgb>("first");
        QTest::addColumn<QRgb>("second");

        QTest::newRow("no accent") << AppThemeKey::ocean << kNone << QRgb(0xFF0EA5E9) << QRgb(0xFF2563EB);
        QTest::newRow("midnight's own accent keeps its gradient")
            << AppThemeKey::midnight << QRgb(0xFF6C5CE7) << QRgb(0xFF7C5CFF) << QRgb(0xFF00D2FF);
        QTest::newRow("ocean with another accent")
            << AppThemeKey::ocean << QRgb(0xFF6C5CE7) << QRgb(0xFF6C5CE7) << QRgb(0xFF2563EB);
        QTest::newRow("crystal with red")
            << AppThemeKey::crystal << QRgb(0xFFFF0000) << QRgb(0xFFFF0000) << QRgb(0xFF7C3AED);
    }
    void withAccent() {
        QFETCH(AppThemeKey, key);
        QFETCH(QRgb, accent);
        QFETCH(QRgb, first);
        QFETCH(QRgb, second);
        const SvTheme& base = byKey(key);
        const SvTheme t =
            base.withAccent(accent == kNone ? std::nullopt : std::optional(QColor::fromRgba(accent)));
        QCOMPARE(t.gradient.size(), 2);
        QCOMPARE(t.gradient[0].rgba(), first);
        QCOMPARE(t.gradient[1].rgba(), second);
        if (accent != kNone) {
            QCOMPARE(t.accent.rgba(), accent);
        }
        QCOMPARE(t.radius, base.radius);
        QCOMPARE(t.name, base.name);
    }

    void backdropTakesTheAccentOverride() {
        const SvTheme midnight = byKey(AppThemeKey::midnight);
        QCOMPARE(backdropFor(midnight).gradientMiddle,
                 blendColours(midnight.background, midnight.accent, 0.1));
        const QColor red = QColor::fromRgba(0xFFFF0000);
        QCOMPARE(backdropFor(midnight.withAccent(red)).gradientMiddle,
                 blendColours(midnight.background, red, 0.1));
        QCOMPARE(backdropFor(byKey(AppThemeKey::ocean)).softGradientEnd,
                 blendColours(QColor::fromRgba(0xFF061A2B), QColor::fromRgba(0xFF2563EB), 0.28));
        QVERIFY(backdropFor(byKey(AppThemeKey::carbon)).grid);
        QVERIFY(!backdropFor(byKey(AppThemeKey::crystal)).grid);
    }

    // What a start finds in the settings table decides the first style.
    void load_data() {
        QTest::addColumn<QString>("storedKey");    // null: not stored
        QTest::addColumn<QString>("storedAccent"); // null: not stored
        QTest::addColumn<AppThemeKey>("expectedKey");
        QTest::addColumn<QRgb>("expectedAccent");
        QTest::addColumn<bool>("hasOverride");

        QTest::newRow("first start") << QString() << QString() << AppThemeKey::midnight << QRgb(0xFF6C5CE7)
                                     << false;
        QTest::newRow("stored style")
            << "ocean" << QString() << AppThemeKey::ocean << QRgb(0xFF0EA5E9) << false;
        QTest::newRow("names compare exactly")
            << "Ocean" << QString() << AppThemeKey::midnight << QRgb(0xFF6C5CE7) << false;
        QTest::newRow("unknown name")
            << "sunset" << QString() << AppThemeKey::midnight << QRgb(0xFF6C5CE7) << false;
        QTest::newRow("empty accent is no override")
            << "aurora"
            << "" << AppThemeKey::aurora << QRgb(0xFF00D2FF) << false;
        QTest::newRow("stored accent") << "carbon"
                                       << "4285291751" << AppThemeKey::carbon << QRgb(0xFF6C5CE7) << true;
        QTest::newRow("accent that is not a number keeps midnight")
            << "crystal"
            << "purple" << AppThemeKey::midnight << QRgb(0xFF6C5CE7) << false;
        QTest::newRow("hex accent text is not a decimal number")
            << "crystal"
            << "0xFF00FF00" << AppThemeKey::midnight << QRgb(0xFF6C5CE7) << false;
    }
    void load() {
        QFETCH(QString, storedKey);
        QFETCH(QString, storedAccent);
        QFETCH(AppThemeKey, expectedKey);
        QFETCH(QRgb, expectedAccent);
        QFETCH(bool, hasOverride);

        auto db = openDatabase();
        if (!storedKey.isNull()) {
            await(db->setSetting(QStringLiteral("theme_key"), storedKey));
        }
        if (!storedAccent.isNull()) {
            await(db->setSetting(QStringLiteral("theme_accent"), storedAccent));
        }
        ThemeController controller(db.get());
        waitLoaded(controller);

        QCOMPARE(controller.state().baseStyle.key, expectedKey);
        QCOMPARE(controller.theme().accent.rgba(), expectedAccent);
        QCOMPARE(controller.state().accent.has_value(), hasOverride);
        QCOMPARE(controller.state().mode, byKey(expectedKey).brightness);
    }

    void choicesApplyAtOnceAndPersist() {
        auto db = openDatabase();
        {
            ThemeController controller(db.get());
            waitLoaded(controller);
            int changes = 0;
            connect(&controller, &ThemeController::stateChanged, this, [&] { ++changes; });

            auto pending = controller.setAccent(QColor::fromRgba(0xFF6C5CE7));
            QCOMPARE(changes, 1); // before the write finishes
            await(std::move(pending));
            QCOMPARE(await(db->getSetting(QStringLiteral("theme_accent"))),
                     std::optional(QStringLiteral("4285291751")));
            QCOMPARE(controller.theme().gradient[0].rgba(), QRgb(0xFF7C5CFF));
            QCOMPARE(controller.theme().gradient[1].rgba(), QRgb(0xFF00D2FF));

            await(controller.setTheme(AppThemeKey::ocean));
            QCOMPARE(await(db->getSetting(QStringLiteral("theme_key"))),
                     std::optional(QStringLiteral("ocean")));
            QCOMPARE(controller.theme().gradient[0].rgba(), QRgb(0xFF6C5CE7));
            QCOMPARE(controller.theme().gradient[1].rgba(), QRgb(0xFF2563EB));

            await(controller.setTheme(AppThemeKey::crystal));
            QCOMPARE(controller.state().mode, ThemeBrightness::light);
            QVERIFY(controller.state().accent.has_value()); // the override survives a change of style

            await(controller.setAccent(std::nullopt));
            QCOMPARE(await(db->getSetting(QStringLiteral("theme_accent"))), std::optional(QString()));
            QCOMPARE(controller.theme().accent.rgba(), QRgb(0xFF7C3AED));
        }
        ThemeController next(db.get());
        waitLoaded(next);
        QCOMPARE(next.state().baseStyle.key, AppThemeKey::crystal);
        QVERIFY(!next.state().accent.has_value());
    }

    void unreadableSettingsKeepMidnight() {
        auto db = openDatabase();
        await(db->setSetting(QStringLiteral("theme_key"), QStringLiteral("carbon")));
        db->close();
        ThemeController controller(db.get());
        waitLoaded(controller);
        QCOMPARE(controller.state().baseStyle.key, AppThemeKey::midnight);
        // A failed write keeps the choice for this run.
        await(controller.setTheme(AppThemeKey::aurora));
        QCOMPARE(controller.state().baseStyle.key, AppThemeKey::aurora);
    }

    void themeDataBlendsThePalette() {
        auto db = openDatabase();
        ThemeController controller(db.get());
        waitLoaded(controller);
        ThemeData data(&controller, 200);
        const ThemePalette before = data.palette();

        controller.setTheme(AppThemeKey::crystal);
        // The style (and with it the backdrop) switches at once; the palette starts from the old one.
        QCOMPARE(data.key(), QStringLiteral("crystal"));
        QCOMPARE(data.bgStyle(), QStringLiteral("solid"));
        QCOMPARE(data.primary(), before.primary);
        QVERIFY(data.isAnimating());
        QVERIFY(spinUntil([&] { return !data.isAnimating(); }));
        QVERIFY(data.palette() == toThemeData(byKey(AppThemeKey::crystal)));

        ThemeData instant(&controller, 0);
        controller.setAccent(QColor::fromRgba(0xFF00FF00));
        // Green on the crystal page is too pale to read as text: the fills keep it, text gets
        // a darker green.
        QCOMPARE(instant.palette().filledButtonBackground.rgba(), QRgb(0xFF00FF00));
        QVERIFY(instant.primary().green() > 2 * instant.primary().red());
        QVERIFY(contrastRatio(instant.primary(), QColor::fromRgba(0xFFF4F5FB)) >= 4.5);
        QCOMPARE(instant.gradientStart().rgba(), QRgb(0xFF00FF00));
    }

    // Names and taglines are shown in the display language; the key a choice is stored and
    // matched by stays the same.
    void namesFollowTheLanguage() {
        ThemeData data(nullptr, 0);
        QSignalSpy texts(&data, &ThemeData::textsChanged);
        QSignalSpy catalogue(&data, &ThemeData::catalogueChanged);
        QCOMPARE(data.name(), QStringLiteral("Midnight"));

        Translations::instance()->use(QStringLiteral("ar"));
        QCOMPARE(texts.count(), 1);
        QCOMPARE(catalogue.count(), 1);
        QCOMPARE(data.name(), QStringLiteral("منتصف الليل"));
        QCOMPARE(data.tagline(), QStringLiteral("داكن سينمائي"));
        const QVariantMap ocean = ThemeData::catalogue().at(3).toMap();
        QCOMPARE(ocean.value(QStringLiteral("key")).toString(), QStringLiteral("ocean"));
        QCOMPARE(ocean.value(QStringLiteral("name")).toString(), QStringLiteral("المحيط"));
        QCOMPARE(ocean.value(QStringLiteral("tagline")).toString(), QStringLiteral("ناعم ومستدير"));
        QCOMPARE(byKey(AppThemeKey::ocean).name, QStringLiteral("Ocean"));
        QCOMPARE(themeKeyFromName(QStringLiteral("ocean")), std::optional(AppThemeKey::ocean));

        Translations::instance()->use(QStringLiteral("en"));
        QCOMPARE(data.name(), QStringLiteral("Midnight"));
        QCOMPARE(ThemeData::catalogue().at(3).toMap().value(QStringLiteral("tagline")).toString(),
                 QStringLiteral("Soft & rounded"));
    }

    void paletteBlendIsLinear() {
        const ThemePalette a = toThemeData(byKey(AppThemeKey::midnight));
        const ThemePalette b = toThemeData(byKey(AppThemeKey::crystal));
        const ThemePalette mid = lerpPalette(a, b, 0.5);
        QCOMPARE(mid.cardRadius, 15.0);
        QCOMPARE(mid.pageBackground, blendColours(a.pageBackground, b.pageBackground, 0.5));
        QVERIFY(lerpPalette(a, b, 1.0) == b);
        QCOMPARE(lerpPalette(a, b, 0.0).primary, a.primary);
    }
};

QTEST_GUILESS_MAIN(ThemeTest)
#include "tst_theme.moc"
