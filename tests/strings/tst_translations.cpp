// The compiled-in catalogues: a language's texts, its plural forms and its number formats
// follow Translations::use(), and announce the change to whoever keeps a translated text.
#include "lib/core/localization/Translations.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

using namespace solvane;

class TranslationsTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Translations::instance()->use(QStringLiteral("en")); }

    void switchesTextsAndLocale() {
        Translations* translations = Translations::instance();
        QSignalSpy changed(translations, &Translations::changed);

        translations->use(QStringLiteral("ar"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(QCoreApplication::translate("MovieSheet", "Resume"), QStringLiteral("استئناف"));
        QCOMPARE(Translations::locale().language(), QLocale::Arabic);
        QCOMPARE(QLocale().toString(12345), QStringLiteral("١٢٣٤٥"));
        QCOMPARE(QCoreApplication::translate("Check", "%Ln items", nullptr, 12), QStringLiteral("١٢ items"));

        translations->use(QStringLiteral("ar"));
        QCOMPARE(changed.count(), 1); // the same language again changes nothing

        translations->use(QStringLiteral("en"));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(QCoreApplication::translate("MovieSheet", "Resume"), QStringLiteral("Resume"));
        QCOMPARE(QLocale().toString(12345), QStringLiteral("12345"));
        // A count in a plural text: in the locale's digits where the translation says %Ln.
        QCOMPARE(QCoreApplication::translate("Check", "%Ln items", nullptr, 12345),
                 QStringLiteral("12345 items"));
    }

    void announcesToReceiversWhileTheyLive() {
        int calls = 0;
        auto* receiver = new QObject;
        Translations::onChange(receiver, [&calls] { ++calls; });
        Translations::instance()->use(QStringLiteral("ar"));
        QCOMPARE(calls, 1);
        delete receiver;
        Translations::instance()->use(QStringLiteral("en"));
        QCOMPARE(calls, 1);
    }
};

QTEST_GUILESS_MAIN(TranslationsTest)
#include "tst_translations.moc"
