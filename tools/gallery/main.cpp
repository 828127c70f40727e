// solvane-gallery: shows the shared views and control looks on one page.
//   --style midnight|aurora|carbon|ocean|crystal   --lang en|ar   --size WxH
//   --accent AARRGGBB   --screenshot file.png (write the first settled frame and quit)
#include "lib/core/database/AppDatabase.h"
#include "lib/core/localization/AppStrings.h"
#include "ui/controls/CachingNetworkFactory.h"
#include "ui/style/Style.h"
#include "ui/style/ThemeController.h"
#include "ui/style/ThemeData.h"

#include <QCommandLineParser>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(Solvane_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Solvane_StylePlugin)

using namespace solvane;

namespace {

// A poster-shaped picture for the image samples, so the gallery needs no network.
QString writeSamplePoster(const QTemporaryDir& dir) {
    // The pixels start uninitialised. The opaque gradient fill below covers the whole rectangle,
    // so none of that memory reaches the PNG.
    QImage image(400, 600, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 400, 600);
    gradient.setColorAt(0, QColor(0xFF, 0x8A, 0x3D));
    gradient.setColorAt(1, QColor(0x5B, 0x21, 0xB6));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(Qt::white, 6));
    painter.drawEllipse(QPoint(200, 240), 90, 90);
    // Painting has to finish before the image is saved. The returned path is valid only while the
    // caller keeps the temporary folder alive.
    painter.end();
    const QString path = dir.filePath(QStringLiteral("poster.png"));
    image.save(path);
    return path;
}

} // namespace

// Builds theme, strings and style first, then the QML engine that reads them. Returns 2 for a bad
// style or size, 1 when the page cannot be loaded or the screenshot cannot be written, and
// otherwise the event loop's result.
int main(int argc, char* argv[]) {
    // Taken before the application object, which consumes "--style" for itself.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("solvane-gallery"));
    // The controls style has to be chosen before any QML that imports Qt Quick Controls is loaded.
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("style"), QStringLiteral("Style key."), QStringLiteral("key"),
                      QStringLiteral("midnight")});
    parser.addOption({QStringLiteral("lang"), QStringLiteral("Language (en or ar)."), QStringLiteral("code"),
                      QStringLiteral("en")});
    parser.addOption({QStringLiteral("size"), QStringLiteral("Window size WxH."), QStringLiteral("size"),
                      QStringLiteral("1280x800")});
    parser.addOption(
        {QStringLiteral("accent"), QStringLiteral("Accent override, AARRGGBB."), QStringLiteral("argb")});
    parser.addOption({QStringLiteral("text-scale"), QStringLiteral("Text scale."), QStringLiteral("scale"),
                      QStringLiteral("1.0")});
    parser.addOption({QStringLiteral("scroll"), QStringLiteral("Scroll the page down by this many pixels."),
                      QStringLiteral("px"), QStringLiteral("0")});
    parser.addOption(
        {QStringLiteral("screenshot"), QStringLiteral("Write a PNG and quit."), QStringLiteral("file")});
    parser.process(arguments);

    const auto styleKey = themeKeyFromName(parser.value(QStringLiteral("style")));
    if (!styleKey) {
        std::fprintf(stderr, "unknown style '%s'\n", qPrintable(parser.value(QStringLiteral("style"))));
        return 2;
    }
    // A missing or non-numeric part becomes 0 and is refused below: "1280x800" gives 1280 and 800,
    // while "1280" leaves the height at 0.
    const QStringList sizeParts = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
    const int width = sizeParts.value(0).toInt();
    const int height = sizeParts.value(1).toInt();
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "--size wants WxH, for example 1280x800\n");
        return 2;
    }

    // Declared before the database and the image cache so that it is destroyed after them, and the
    // folder goes only once its users are gone.
    QTemporaryDir scratch;
    AppDatabase database(scratch.filePath(QStringLiteral("gallery.sqlite")));
    ThemeController controller(&database);
    ThemeData theme(&controller, 0);
    // The gallery shows what it was asked for, whatever the (empty) settings say; the stored
    // choice is read first so that it cannot overwrite the one made here.
    if (!controller.isLoaded()) {
        QEventLoop waitForLoad;
        QObject::connect(&controller, &ThemeController::loadedChanged, &waitForLoad, &QEventLoop::quit);
        // Bounds the wait: if the load signal does not come within ten seconds, startup carries on
        // with the requested style anyway.
        QTimer::singleShot(10000, &waitForLoad, &QEventLoop::quit);
        waitForLoad.exec();
    }
    controller.setTheme(*styleKey);
    if (parser.isSet(QStringLiteral("accent"))) {
        // The value is read as hexadecimal with alpha in the top byte, so 80FF0000 is a
        // half-transparent red and six digits alone give alpha 0.
        controller.setAccent(QColor::fromRgba(parser.value(QStringLiteral("accent")).toUInt(nullptr, 16)));
    }

    AppStrings strings(
        QLocale(AppStrings::resolveLanguage(parser.value(QStringLiteral("lang")), QLocale::system())));
    auto* style = Style::instance();
    style->setTheme(&theme);
    style->setStrings(&strings);
    // Clamped to 0.9 to 1.2: 1.5 becomes 1.2, and text that is not a number parses as 0 and
    // becomes 0.9.
    style->setTextScale(qBound(0.9, parser.value(QStringLiteral("text-scale")).toDouble(), 1.2));

    // The engine does not own its network factory, so the factory is declared first and outlives
    // it. It also has to be installed before the page loads.
    CachingNetworkFactory imageCache(scratch.filePath(QStringLiteral("images")));
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setNetworkAccessManagerFactory(&imageCache);
    // Initial properties apply to root objects created later, so they must be set before load().
    engine.setInitialProperties({
        {QStringLiteral("width"), width},
        {QStringLiteral("height"), height},
        {QStringLiteral("scroll"), parser.value(QStringLiteral("scroll")).toInt()},
        {QStringLiteral("samplePoster"), QUrl::fromLocalFile(writeSamplePoster(scratch)).toString()},
    });
    engine.load(QUrl(QStringLiteral("qrc:/Solvane/Gallery/Gallery.qml")));
    if (engine.rootObjects().isEmpty()) {
        return 1;
    }
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (!window) {
        return 1;
    }

    const QString screenshot = parser.value(QStringLiteral("screenshot"));
    if (!screenshot.isEmpty()) {
        // Give the stored style, the blur and the images a moment after the first frame.
        auto started = std::make_shared<bool>(false);
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [started, window, screenshot] {
            if (*started) {
                return;
            }
            *started = true;
            QTimer::singleShot(1200, window, [window, screenshot] {
                const QImage image = window->grabWindow();
                // A failed grab yields a null image, which is reported the same way as a failed
                // write.
                if (image.isNull() || !image.save(screenshot)) {
                    std::fprintf(stderr, "could not write %s\n", qPrintable(screenshot));
                    QCoreApplication::exit(1);
                    return;
                }
                QCoreApplication::quit();
            });
        });
    }
    return app.exec();
}
