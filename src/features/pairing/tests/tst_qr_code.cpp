#include "ui/controls/QrCodeView.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace solvane;

namespace {
// The view painted into an image of `side` pixels, as the scene graph would.
QImage paint(const QString& text, int side, qreal quiet = 10) {
    QrCodeView view;
    view.setSize(QSizeF(side, side));
    view.setQuietZone(quiet);
    view.setText(text);
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    view.paint(&painter);
    painter.end();
    return image;
}
} // namespace

class TestQrCode : public QObject {
    Q_OBJECT
private slots:
    void versionFollowsTheLength_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("version");
        QTest::newRow("a pairing link") << 60 << 4;
    }
    void versionFollowsTheLength() {
        QFETCH(int, length);
        QFETCH(int, version);
        const QString text = "https://tv.example.org/pair/" + QString(length - 28, QLatin1Char('x'));
        QCOMPARE(text.size(), length);
        const QrMatrix matrix = QrCodeView::encode(text);
        QCOMPARE(matrix.version, version);
        QCOMPARE(matrix.size, 17 + 4 * version);
        QVERIFY(QrCodeView::encode(QString()).isNull());
        QVERIFY(QrCodeView::encode(QString(8000, QLatin1Char('x'))).isNull()); // too long for any version
    }

    // Crisp at any size: only black and white pixels, every module whole; and a reader
    // decodes the same link back.
    void drawnCrispAndReadable_data() {
        QTest::addColumn<int>("side");
        QTest::newRow("240") << 240;
        QTest::newRow("odd size") << 173;
        QTest::newRow("large") << 600;
    }
    void drawnCrispAndReadable() {
        QFETCH(int, side);
        const QString link = "https://tv.example.org/pair/Zk3v9QeW1c8xYtR2mN5bL7pA0sD4fG6hJ";
        const QImage image = paint(link, side);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y) & 0xffffff;
                QVERIFY2(pixel == 0 || pixel == 0xffffff,
                         qPrintable(QStringLiteral("grey at %1,%2").arg(x).arg(y)));
            }
        }
        const int module = QrCodeView::moduleSize(side, 10, QrCodeView::encode(link).size);
        QVERIFY(module >= 1);
        QVERIFY(module * QrCodeView::encode(link).size <= side - 20);

        const QString zbarimg = QStandardPaths::findExecutable("zbarimg");
        if (zbarimg.isEmpty()) {
            QSKIP("zbarimg is not installed (scripts/deps installs zbar-tools)");
        }
        QTemporaryDir dir;
        const QString file = dir.filePath("qr.png");
        QVERIFY(image.save(file));
        QProcess reader;
        reader.start(zbarimg, {"--quiet", "--raw", file});
        QVERIFY(reader.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(), link);
    }
};

QTEST_MAIN(TestQrCode)
#include "tst_qr_code.moc"
