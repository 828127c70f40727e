#include "lib/core/localization/AppStrings.h"
#include "lib/core/localization/Translations.h"
#include "ui/controls/CachingNetworkFactory.h"
#include "ui/style/Style.h"
#include "ui/style/ThemeData.h"

#include "LayoutCheck.h"
#include "TestHelpers.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cmath>
#include <memory>

Q_IMPORT_QML_PLUGIN(Solvane_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Solvane_StylePlugin)

using namespace solvane;
using solvane::test::spinUntil;

namespace {

// Answers GET .../poster.png with a PNG, /text with a non-image body and anything else with
// 404, counting the requests per path.
class ImageServer : public QObject {
public:
    QHash<QString, int> hits;

    ImageServer() {
        QImage image(40, 60, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer buffer(&m_png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

private:
    void answer(QTcpSocket* socket) {
        const QByteArray request = socket->readAll();
        const QString path = QString::fromLatin1(request.split(' ').value(1));
        ++hits[path];
        QByteArray status = "404 Not Found";
        QByteArray type = "text/plain";
        QByteArray body = "missing";
        if (path.endsWith(QLatin1String("/poster.png"))) {
            status = "200 OK";
            type = "image/png";
            body = m_png;
        } else if (path == QLatin1String("/text")) {
            status = "200 OK";
            body = "this is not an image";
        }
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type +
                      "\r\nCache-Control: max-age=600\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_png;
};

} // namespace

class WidgetsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ThemeData> m_theme;
    std::unique_ptr<AppStrings> m_strings;
    std::unique_ptr<CachingNetworkFactory> m_cache;
    std::unique_ptr<QQmlEngine> m_engine;
    ImageServer m_server;

    std::unique_ptr<QQmlEngine> makeEngine() {
        auto engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->setNetworkAccessManagerFactory(m_cache.get());
        return engine;
    }

    std::unique_ptr<QQuickItem> create(const QByteArray& qml, QQmlEngine* engine = nullptr) {
        QQmlComponent component(engine ? engine : m_engine.get());
        component.setData("import QtQuick\nimport Solvane.Controls\n" + qml, QUrl());
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem*>(component.create()));
        if (!item) {
            qWarning() << component.errors();
        }
        return item;
    }

    template <typename T = QQuickItem> static T* child(QQuickItem* root, const char* name) {
        return root->findChild<T*>(QString::fromLatin1(name));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_theme = std::make_unique<ThemeData>(nullptr, 0);
        m_strings = std::make_unique<AppStrings>();
        Style::instance()->setTheme(m_theme.get());
        Style::instance()->setStrings(m_strings.get());
        m_cache = std::make_unique<CachingNetworkFactory>(m_dir.filePath(QStringLiteral("images")));
        m_engine = makeEngine();
    }
    void cleanup() { Translations::instance()->use(QStringLiteral("en")); }

    // Posters given a width are decoded at no more than twice it; posters that fill their
    // cell are decoded at the picture's own size.
    void posterDecodeWidth_data() {
        QTest::addColumn<qreal>("posterWidth");
        QTest::addColumn<int>("decodeWidth");
        QTest::newRow("130 wide") << 130.0 << 260;
        QTest::newRow("fractional width rounds down") << 130.7 << 261;
        QTest::newRow("no width") << qreal(qQNaN()) << 0;
        QTest::newRow("unbounded width") << qreal(qInf()) << 0;
    }
    void posterDecodeWidth() {
        QFETCH(qreal, posterWidth);
        QFETCH(int, decodeWidth);
        auto poster = create("PosterImage { url: \"\" }");
        QVERIFY(poster);
        poster->setProperty("posterWidth", posterWidth);
        auto* image = child(poster.get(), "posterImage");
        QVERIFY(image);
        QCOMPARE(image->property("sourceSize").toSize().width(), decodeWidth);
        if (std::isfinite(posterWidth)) {
            QCOMPARE(poster->width(), posterWidth);
        }
    }

    // The fallback face stays until a picture has loaded.
    void posterFallback_data() {
        QTest::addColumn<QString>("path"); // empty: no address at all
        QTest::addColumn<bool>("showsImage");
        QTest::addColumn<int>("requests");
        QTest::newRow("empty address") << QString() << false << 0;
        QTest::newRow("error answer") << "/missing.png" << false << 1;
        QTest::newRow("not an image") << "/text" << false << 1;
        QTest::newRow("picture") << "/poster.png" << true << 1;
    }
    void posterFallback() {
        QFETCH(QString, path);
        QFETCH(bool, showsImage);
        QFETCH(int, requests);
        m_server.hits.clear();
        const QString url = path.isEmpty() ? QString() : m_server.url(path);
        auto poster =
            create(QStringLiteral("PosterImage { posterWidth: 130; posterHeight: 190; url: \"%1\" }")
                       .arg(url)
                       .toUtf8());
        QVERIFY(poster);
        auto* image = child(poster.get(), "posterImage");
        auto* fallback = child(poster.get(), "posterFallback");
        QVERIFY(fallback->isVisible()); // at once, before any answer
        if (!path.isEmpty()) {
            QVERIFY(spinUntil([&] {
                const int status = image->property("status").toInt();
                return status == 1 /* Ready */ || status == 3 /* Error */;
            }));
        }
        QCOMPARE(poster->property("showingImage").toBool(), showsImage);
        QCOMPARE(fallback->isVisible(), !showsImage);
        QCOMPARE(m_server.hits.value(path), requests);
    }

    // A playlist's logo or poster address loads only over the web: a local file (or any
    // other scheme) shows the fallback face and reads nothing.
    void posterLoadsOnlyWebAddresses_data() {
        QTest::addColumn<QString>("scheme");
        QTest::newRow("local file") << "file";
        QTest::newRow("resource") << "qrc";
    }
    void posterLoadsOnlyWebAddresses() {
        QFETCH(QString, scheme);
        QTemporaryDir dir;
        QImage picture(40, 60, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QString file = dir.filePath("secret.png");
        QVERIFY(picture.save(file));
        const QString url = scheme == "file" ? QUrl::fromLocalFile(file).toString()
                                             : QStringLiteral("qrc:/Solvane/Controls/qmldir");
        auto poster =
            create(QStringLiteral("PosterImage { posterWidth: 130; posterHeight: 190; url: \"%1\" }")
                       .arg(url)
                       .toUtf8());
        QVERIFY(poster);
        auto* image = child(poster.get(), "posterImage");
        // The address is bound straight to the image's source: with none, nothing can load later.
        QCOMPARE(image->property("source").toUrl(), QUrl());
        QVERIFY(!poster->property("showingImage").toBool());
        QVERIFY(child(poster.get(), "posterFallback")->isVisible());
    }

    // The engine's network access goes through the disk cache, so a poster shown again
    // (even after a restart, with nothing in memory) is not downloaded again.
    void postersAreKeptOnDisk() {
        m_server.hits.clear();
        const QUrl url(m_server.url(QStringLiteral("/again/poster.png")));
        for (int run = 0; run < 2; ++run) {
            QObject owner;
            QNetworkAccessManager* manager = m_cache->create(&owner);
            QNetworkReply* reply = manager->get(QNetworkRequest(url));
            QVERIFY(spinUntil([&] { return reply->isFinished(); }));
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            QCOMPARE(reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool(), run == 1);
            QVERIFY(!QImage::fromData(reply->readAll()).isNull());
        }
        QCOMPARE(m_server.hits.value(QStringLiteral("/again/poster.png")), 1);
        QVERIFY(m_cache->cacheDirectory().startsWith(m_dir.path()));
    }

    // Screens make their empty and error views up front and show them later; the action
    // must appear then (it used to be decided from what was on screen at creation).
    void actionsOfViewsMadeHidden() {
        auto error = create("ErrorView { visible: false; message: \"Offline\"; retryAction: () => {} }");
        auto empty =
            create("EmptyState { visible: false; Item { objectName: \"manage\"; width: 10; height: 10 } }");
        QVERIFY(error && empty);
        QVERIFY(!child(error.get(), "retryButton")->isVisible());
        error->setVisible(true);
        empty->setVisible(true);
        QVERIFY(child(error.get(), "retryButton")->isVisible());
        QVERIFY(child(empty.get(), "manage")->isVisible());
        QVERIFY(child(empty.get(), "emptyStateAction")->height() > 0);
    }

    void optionalActions() {
        auto error = create("ErrorView { message: \"Offline\" }");
        QVERIFY(error);
        QVERIFY(!child(error.get(), "retryButton")->isVisible());
        QVERIFY(!child(error.get(), "emptyStateAction")->isVisible());
        QCOMPARE(child(error.get(), "emptyStateTitle")->property("text").toString(),
                 QStringLiteral("Something went wrong"));
        QCOMPARE(child(error.get(), "emptyStateMessage")->property("text").toString(),
                 QStringLiteral("Offline"));

        auto retrying = create(
            "ErrorView { property int retries: 0; message: \"Offline\"; retryAction: () => retries++ }");
        auto* retry = child(retrying.get(), "retryButton");
        QVERIFY(retry->isVisible());
        QCOMPARE(retry->property("text").toString(), QStringLiteral("Retry"));
        QMetaObject::invokeMethod(retry, "clicked");
        QCOMPARE(retrying->property("retries").toInt(), 1);

        auto empty = create("EmptyState { title: \"Nothing\"; message: \"Add some\" }");
        QVERIFY(!child(empty.get(), "emptyStateAction")->isVisible());

        auto header = create("SectionHeader { title: \"Movies\" }");
        QVERIFY(!child(header.get(), "seeAllButton")->isVisible());
        auto headerWithAction = create("SectionHeader { title: \"Movies\"; seeAllAction: () => {} }");
        QCOMPARE(child(headerWithAction.get(), "seeAllButton")->property("text").toString(),
                 QStringLiteral("See all"));
        QVERIFY(child(headerWithAction.get(), "seeAllButton")->isVisible());

        // Without an action the gradient button looks the same but ignores presses.
        auto idle = create("GradientButton { label: \"Saving…\" }");
        QVERIFY(!idle->isEnabled());
        QCOMPARE(idle->opacity(), 1.0);
        auto active = create("GradientButton { label: \"Save\"; pressAction: () => {} }");
        QVERIFY(active->isEnabled());
    }

    // The widgets' own words follow a change of language (the app's engines retranslate on
    // Translations::changed); what the screen gave them stays as given.
    void ownWordsFollowTheLanguage_data() {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("arabic");
        const QByteArray error = "ErrorView { message: \"Offline\"; retryAction: () => {} }";
        QTest::newRow("error title") << error << "emptyStateTitle"
                                     << "Something went wrong"
                                     << "حدث خطأ ما";
        QTest::newRow("error message") << error << "emptyStateMessage"
                                       << "Offline"
                                       << "Offline";
        QTest::newRow("retry") << error << "retryButton"
                               << "Retry"
                               << "إعادة المحاولة";
        QTest::newRow("see all") << QByteArray("SectionHeader { title: \"Movies\"; seeAllAction: () => {} }")
                                 << "seeAllButton"
                                 << "See all"
                                 << "عرض الكل";
    }

    void ownWordsFollowTheLanguage() {
        QFETCH(QByteArray, qml);
        QFETCH(QString, name);
        QFETCH(QString, english);
        QFETCH(QString, arabic);
        auto item = create(qml);
        QVERIFY(item);
        auto* label = item->findChild<QQuickItem*>(name);
        QVERIFY(label);
        QCOMPARE(label->property("text").toString(), english);
        Translations::instance()->use(QStringLiteral("ar"));
        m_engine->retranslate();
        QCOMPARE(label->property("text").toString(), arabic);
    }

    // The views that several features show draw from the style alone, without the shell, in
    // the display language's digits; any warning (a name the style does not have) fails.
    void sharedFeatureViewsNeedOnlyTheStyle_data() {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<QString>("shown"); // the object whose `text` is checked, "" for none
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("arabic");
        QTest::newRow("unread badge")
            << QByteArray("UnreadBadge { objectName: \"badge\"; count: 150 }") << "badge"
            << "99+" << QString::fromUtf8("\u0669\u0669+");
        QTest::newRow("movie card")
            << QByteArray("MovieCard { title: \"Heat\"; poster: \"\"; year: 1995; rating: 7 }")
            << "ratingText"
            << "7.0" << QString::fromUtf8("\u0667\u066b\u0660");
        QTest::newRow("series card") << QByteArray("SeriesCard { title: \"Dark\"; poster: \"\"; year: 2017 }")
                                     << ""
                                     << ""
                                     << "";
        QTest::newRow("brand mark") << QByteArray("BrandMark {}") << ""
                                    << ""
                                    << "";
    }
    void sharedFeatureViewsNeedOnlyTheStyle() {
        QFETCH(QByteArray, qml);
        QFETCH(QString, shown);
        QFETCH(QString, english);
        QFETCH(QString, arabic);
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        auto root = create("Item { " + qml + " }");
        QVERIFY(root);
        if (shown.isEmpty()) {
            return;
        }
        QObject* text = root->findChild<QObject*>(shown);
        QVERIFY(text);
        QCOMPARE(text->property("text").toString(), english);
        // As the program changes language: the strings of the new one take the old one's place.
        AppStrings inArabic(QLocale(QStringLiteral("ar")));
        Style::instance()->setStrings(&inArabic);
        const auto restore = qScopeGuard([this] { Style::instance()->setStrings(m_strings.get()); });
        QCOMPARE(text->property("text").toString(), arabic);
    }

    // In Arabic every shared control reads from the right: what leads it (an icon, a title)
    // sits on the right of what follows, and nothing is drawn over anything else.
    void controlsReadFromTheStart_data() {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<QString>("leading");
        QTest::addColumn<QString>("following");
        QTest::addColumn<bool>("rightToLeft");
        struct Row {
            const char* name;
            const char* qml;
            const char* leading;
            const char* following;
        };
        const Row rows[] = {
            {"field label", "SvTextField { iconName: \"avatar-default-symbolic\"; label: \"Profile Name\" }",
             "fieldIcon", "fieldLabel"},
            {"field text",
             "SvTextField { iconName: \"avatar-default-symbolic\"; label: \"Profile Name\"; text: \"Family\" "
             "}",
             "fieldIcon", "field"},
            {"field clear",
             "SvTextField { clearable: true; label: \"Server URL\"; text: \"http://example.test\" }", "field",
             "fieldClear"},
            {"field hint",
             "SvTextField { iconName: \"edit-find-symbolic\"; placeholderText: \"e.g. Home IPTV\" }",
             "fieldIcon", "fieldHint"},
            {"list row icon",
             "SvListRow { iconName: \"settings-configure\"; text: \"Language\"; trailing: \"English\" }",
             "rowIcon", "rowTitle"},
            {"list row trailing",
             "SvListRow { iconName: \"settings-configure\"; text: \"Language\"; trailing: \"English\" }",
             "rowTitle", "rowTrailing"},
            {"section header", "SectionHeader { title: \"Movies\"; seeAllAction: () => {} }", "sectionTitle",
             "seeAllButton"},
            {"title bar",
             "SvTitleBar { title: \"Settings\"; Item { objectName: \"barAction\"; width: 24; height: 24 } }",
             "titleBarTitle", "barAction"},
            {"button",
             "SvButton { iconName: \"view-refresh-symbolic\"; text: \"Refresh\"; objectName: \"button\" }",
             "buttonIcon", "buttonLabel"},
        };
        for (const Row& row : rows) {
            for (const bool rtl : {false, true}) {
                QTest::addRow("%s %s", row.name, rtl ? "ar" : "en")
                    << QByteArray(row.qml) << QString::fromLatin1(row.leading)
                    << QString::fromLatin1(row.following) << rtl;
            }
        }
    }

    void controlsReadFromTheStart() {
        QFETCH(QByteArray, qml);
        QFETCH(QString, leading);
        QFETCH(QString, following);
        QFETCH(bool, rightToLeft);
        QQuickWindow window;
        window.resize(400, 120);
        qml.insert(qml.indexOf('{') + 1, " width: 360; x: 20; y: 20;");
        auto root = create("Item { LayoutMirroring.childrenInherit: true; LayoutMirroring.enabled: " +
                           QByteArray(rightToLeft ? "true" : "false") + "\n" + qml + " }");
        QVERIFY(root);
        root->setParentItem(window.contentItem());
        // Layouts are arranged while a frame is made: once one is out, they are in place.
        QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QQuickItem* control = root->childItems().value(0);
        QVERIFY(control);
        control->setObjectName(control->objectName().isEmpty() ? QStringLiteral("field")
                                                               : control->objectName());
        QVERIFY(test::spinUntil([&] { return !frames.isEmpty(); }));

        const QList<test::DrawnItem> drawn = test::drawnItems(&window);
        const auto rectOf = [&](const QString& name) {
            QQuickItem* item =
                name == control->objectName() ? control : control->findChild<QQuickItem*>(name);
            for (const test::DrawnItem& d : drawn) {
                if (d.item == item) {
                    return d.rect;
                }
            }
            return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
        };
        const QRectF first = rectOf(leading);
        const QRectF second = rectOf(following);
        QVERIFY2(!first.isEmpty() && !second.isEmpty(), "an item is not shown");
        if (rightToLeft) {
            QVERIFY2(first.left() >= second.right(),
                     qPrintable(leading + " is not on the right of " + following));
        } else {
            QVERIFY2(first.right() <= second.left(),
                     qPrintable(leading + " is not on the left of " + following));
        }
        const QList<test::Overlap> overlaps = test::findOverlaps(&window, nullptr);
        QVERIFY2(overlaps.isEmpty(),
                 qPrintable(overlaps.isEmpty() ? QString() : overlaps.first().describe()));
    }
};

QTEST_MAIN(WidgetsTest)
#include "tst_widgets.moc"
