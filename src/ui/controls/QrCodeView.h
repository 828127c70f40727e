#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QVector>
#include <QtQml/qqmlregistration.h>

namespace solvane {

// The modules of a QR code: `size` x `size` booleans, row by row (true = dark).
struct QrMatrix {
    int size = 0;
    int version = 0;
    QVector<bool> modules;
    bool dark(int x, int y) const { return modules.at(y * size + x); }
    bool isNull() const { return size == 0; }
};

// A QR code of `text`, drawn crisp at any scale: every module is a whole number of device
// pixels, so its edges never blur, and what is left of the square becomes quiet zone. The
// version follows the length of the text; error correction is level L.
class QrCodeView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(qreal quietZone READ quietZone WRITE setQuietZone NOTIFY quietZoneChanged)
    Q_PROPERTY(QColor foreground READ foreground WRITE setForeground NOTIFY colorsChanged)
    Q_PROPERTY(QColor background READ background WRITE setBackground NOTIFY colorsChanged)
    Q_PROPERTY(int moduleCount READ moduleCount NOTIFY textChanged)
    Q_PROPERTY(int version READ version NOTIFY textChanged)
public:
    explicit QrCodeView(QQuickItem* parent = nullptr);

    // Empty when the text is empty or too long for any QR version.
    static QrMatrix encode(const QString& text);
    // The module size in device pixels and the offset of the code in the square, for a
    // square of `side` device pixels with `quiet` device pixels left free on each edge.
    static int moduleSize(int side, int quiet, int modules);

    QString text() const { return m_text; }
    void setText(const QString& text);
    qreal quietZone() const { return m_quietZone; }
    void setQuietZone(qreal quietZone);
    QColor foreground() const { return m_foreground; }
    void setForeground(const QColor& color);
    QColor background() const { return m_background; }
    void setBackground(const QColor& color);
    int moduleCount() const { return m_matrix.size; }
    int version() const { return m_matrix.version; }

    void paint(QPainter* painter) override;

signals:
    void textChanged();
    void quietZoneChanged();
    void colorsChanged();

private:
    QString m_text;
    QrMatrix m_matrix;
    qreal m_quietZone = 10;
    QColor m_foreground = Qt::black;
    QColor m_background = Qt::white;
};

} // namespace solvane
