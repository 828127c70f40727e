#include "ui/controls/QrCodeView.h"

#include <QPainter>
#include <QQuickWindow>

#include <qrencode.h>

#include <cmath>
#include <memory>

namespace solvane {

QrCodeView::QrCodeView(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(false);
    setOpaquePainting(true);
    setFillColor(m_background);
    // Paint at the window's pixel density, not a scaled-up texture.
    setTextureSize(QSize());
}

QrMatrix QrCodeView::encode(const QString& text) {
    QrMatrix matrix;
    if (text.isEmpty()) {
        return matrix;
    }
    const QByteArray bytes = text.toUtf8();
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                          QR_ECLEVEL_L),
        &QRcode_free);
    if (!code) {
        return matrix;
    }
    matrix.size = code->width;
    matrix.version = code->version;
    matrix.modules.resize(matrix.size * matrix.size);
    for (int i = 0; i < matrix.size * matrix.size; ++i) {
        matrix.modules[i] = (code->data[i] & 1) != 0;
    }
    return matrix;
}

int QrCodeView::moduleSize(int side, int quiet, int modules) {
    if (modules <= 0) {
        return 0;
    }
    // Whole pixels per module; at least one, even when that eats into the quiet zone.
    return std::max(1, (side - 2 * quiet) / modules);
}

void QrCodeView::setText(const QString& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    m_matrix = encode(text);
    emit textChanged();
    update();
}

void QrCodeView::setQuietZone(qreal quietZone) {
    if (qFuzzyCompare(quietZone, m_quietZone)) {
        return;
    }
    m_quietZone = quietZone;
    emit quietZoneChanged();
    update();
}

void QrCodeView::setForeground(const QColor& color) {
    if (color != m_foreground) {
        m_foreground = color;
        emit colorsChanged();
        update();
    }
}

void QrCodeView::setBackground(const QColor& color) {
    if (color != m_background) {
        m_background = color;
        setFillColor(color);
        emit colorsChanged();
        update();
    }
}

void QrCodeView::paint(QPainter* painter) {
    if (m_matrix.isNull()) {
        return;
    }
    // Work in device pixels so that every module lands on whole pixels.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    painter->save();
    painter->scale(1.0 / ratio, 1.0 / ratio);
    painter->setRenderHint(QPainter::Antialiasing, false);
    const int side = int(std::floor(std::min(width(), height()) * ratio));
    const int quiet = int(std::round(m_quietZone * ratio));
    const int module = moduleSize(side, quiet, m_matrix.size);
    const int drawn = module * m_matrix.size;
    const int left = int(std::floor(width() * ratio - drawn)) / 2;
    const int top = int(std::floor(height() * ratio - drawn)) / 2;
    for (int y = 0; y < m_matrix.size; ++y) {
        // Runs of dark modules in a row are one rectangle.
        int x = 0;
        while (x < m_matrix.size) {
            if (!m_matrix.dark(x, y)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < m_matrix.size && m_matrix.dark(end, y)) {
                ++end;
            }
            painter->fillRect(QRect(left + x * module, top + y * module, (end - x) * module, module),
                              m_foreground);
            x = end;
        }
    }
    painter->restore();
}

} // namespace solvane
