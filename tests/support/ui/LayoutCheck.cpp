#include "LayoutCheck.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

#include <algorithm>

namespace solvane::test {

namespace {
bool isTextItem(const QQuickItem* item) {
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput") ||
           item->inherits("QQuickTextEdit");
}

bool isIconItem(const QQuickItem* item) {
    return QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String("SvIcon"));
}

QString shownText(const QQuickItem* item) {
    if (item->inherits("QQuickTextInput")) {
        return item->property("displayText").toString();
    }
    return item->property("text").toString();
}

// Where the glyphs of a text sit inside its item: its content size placed by its effective
// alignment within the padding, and never wider than the box (an elided text draws no more).
QRectF textRect(const QQuickItem* item) {
    const qreal left = item->property("leftPadding").toReal();
    const qreal right = item->property("rightPadding").toReal();
    const qreal top = item->property("topPadding").toReal();
    const qreal bottom = item->property("bottomPadding").toReal();
    const qreal availableWidth = std::max<qreal>(0, item->width() - left - right);
    const qreal availableHeight = std::max<qreal>(0, item->height() - top - bottom);
    const qreal w = std::min(item->property("contentWidth").toReal(), availableWidth);
    const qreal h = std::min(item->property("contentHeight").toReal(), availableHeight);

    const int hAlign = item->property("effectiveHorizontalAlignment").toInt();
    qreal x = left;
    if (hAlign == Qt::AlignRight) {
        x = left + availableWidth - w;
    } else if (hAlign == Qt::AlignHCenter) {
        x = left + (availableWidth - w) / 2;
    }
    const int vAlign = item->property("verticalAlignment").toInt();
    qreal y = top;
    if (vAlign == Qt::AlignBottom) {
        y = top + availableHeight - h;
    } else if (vAlign == Qt::AlignVCenter) {
        y = top + (availableHeight - h) / 2;
    }
    return {x, y, w, h};
}

// An image counts once it has something to draw, as large as it is painted (centred).
bool imageRect(const QQuickItem* item, QRectF* rect) {
    if (item->property("status").toInt() != 1 /* Image.Ready */) {
        return false;
    }
    const qreal w = std::min(item->property("paintedWidth").toReal(), item->width());
    const qreal h = std::min(item->property("paintedHeight").toReal(), item->height());
    *rect = QRectF((item->width() - w) / 2, (item->height() - h) / 2, w, h);
    return true;
}

// An icon without a name draws nothing.
bool iconDrawsGlyph(const QQuickItem* item) {
    return !item->property("name").toString().isEmpty();
}

void collect(QQuickItem* item, qreal opacity, const QRectF& clip, const QQuickItem* layer,
             QList<DrawnItem>* out) {
    if (!item->isVisible()) {
        return;
    }
    if (item->inherits("QQuickPopupItem")) {
        layer = item;
    }
    opacity *= item->opacity();
    if (opacity < 0.01) {
        return;
    }
    QRectF shown = clip;
    if (item->clip()) {
        shown = shown.intersected(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())));
    }
    if (shown.isEmpty()) {
        return;
    }
    const bool icon = isIconItem(item);
    QRectF local;
    bool drawn = false;
    if (icon) {
        local = QRectF(0, 0, item->width(), item->height());
        drawn = iconDrawsGlyph(item);
    } else if (item->inherits("QQuickImage")) {
        drawn = imageRect(item, &local);
    } else if (isTextItem(item) && !shownText(item).trimmed().isEmpty()) {
        local = textRect(item);
        drawn = true;
    }
    if (drawn) {
        const QRectF rect = item->mapRectToScene(local).intersected(shown);
        if (rect.width() > 0.5 && rect.height() > 0.5) {
            out->append({item, rect, isTextItem(item) && !icon, layer});
        }
    }
    // An icon's glyph is the icon itself, not a text of its own.
    if (icon) {
        return;
    }
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) {
        collect(child, opacity, shown, layer, out);
    }
}

QString rectText(const QRectF& r) {
    return QStringLiteral("(%1,%2 %3x%4)")
        .arg(r.x(), 0, 'f', 0)
        .arg(r.y(), 0, 'f', 0)
        .arg(r.width(), 0, 'f', 0)
        .arg(r.height(), 0, 'f', 0);
}
} // namespace

QString nearestName(const QQuickItem* item) {
    for (const QQuickItem* p = item; p; p = p->parentItem()) {
        if (!p->objectName().isEmpty()) {
            return p->objectName();
        }
    }
    return {};
}

QString describeItem(const QQuickItem* item) {
    QString type = QString::fromLatin1(item->metaObject()->className());
    type = type.left(type.indexOf(QLatin1String("_QML")) < 0 ? type.size()
                                                             : type.indexOf(QLatin1String("_QML")));
    QString text;
    if (isIconItem(item)) {
        text = item->property("name").toString();
    } else if (isTextItem(item)) {
        text = shownText(item).left(40);
    } else {
        text = item->property("source").toString().section(QLatin1Char('/'), -1);
    }
    QString name = item->objectName();
    if (name.isEmpty()) {
        name = QStringLiteral("in ") + nearestName(item);
    }
    return QStringLiteral("%1 \"%2\" [%3]").arg(type, text, name);
}

QString Overlap::describe() const {
    return QStringLiteral("%1 %2 overlaps %3 %4")
        .arg(describeItem(first.item), rectText(first.rect), describeItem(second.item),
             rectText(second.rect));
}

QList<DrawnItem> drawnItems(QQuickWindow* window) {
    QList<DrawnItem> items;
    if (window && window->contentItem()) {
        collect(window->contentItem(), 1.0, QRectF(QPointF(0, 0), QSizeF(window->size())), nullptr, &items);
    }
    return items;
}

QList<Overlap> findOverlaps(QQuickWindow* window,
                            const std::function<bool(const DrawnItem&, const DrawnItem&)>& allowed) {
    const QList<DrawnItem> items = drawnItems(window);
    QList<Overlap> overlaps;
    for (qsizetype i = 0; i < items.size(); ++i) {
        for (qsizetype j = 0; j < items.size(); ++j) {
            const DrawnItem& text = items[i];
            const DrawnItem& other = items[j];
            // Each pair of texts once; a text against every icon.
            if (!text.isText || i == j || (other.isText && j < i) || text.layer != other.layer) {
                continue;
            }
            const QRectF common = text.rect.intersected(other.rect);
            if (common.width() <= 1 || common.height() <= 1) {
                continue;
            }
            if (allowed && (allowed(text, other) || (other.isText && allowed(other, text)))) {
                continue;
            }
            overlaps.append({text, other});
        }
    }
    return overlaps;
}

namespace {
struct ProgramText {
    QQuickItem* item;
    QString text;
    QString rest; // the text with every piece of data in it blanked out
};

// Every drawn text that is more than data. Typed text is the user's; an icon's glyph is not
// a text.
QList<ProgramText> programTextsWithRest(QQuickWindow* window, QStringList data) {
    // Longest pieces first, so a piece is not cut by a shorter one it contains.
    std::sort(data.begin(), data.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QList<ProgramText> out;
    for (const DrawnItem& drawn : drawnItems(window)) {
        if (!drawn.isText || drawn.item->inherits("QQuickTextInput")) {
            continue;
        }
        const QString text = shownText(drawn.item);
        QString rest = text;
        for (const QString& piece : std::as_const(data)) {
            rest.replace(piece, QStringLiteral(" "));
        }
        if (!rest.trimmed().isEmpty()) {
            out.append({drawn.item, text, rest});
        }
    }
    return out;
}
} // namespace

QList<QPair<QQuickItem*, QString>> programTexts(QQuickWindow* window, const QStringList& data) {
    QList<QPair<QQuickItem*, QString>> out;
    for (const ProgramText& shown : programTextsWithRest(window, data)) {
        out.append({shown.item, shown.text});
    }
    return out;
}

QStringList latinDigitTexts(QQuickWindow* window, const QStringList& data) {
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    QStringList out;
    for (const ProgramText& shown : programTextsWithRest(window, data)) {
        if (shown.rest.contains(digit)) {
            out.append(describeItem(shown.item));
        }
    }
    return out;
}

QStringList latinProgramTexts(QQuickWindow* window, const QStringList& data, const QStringList& kept) {
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    QStringList out;
    for (const ProgramText& shown : programTextsWithRest(window, data)) {
        for (auto it = word.globalMatch(shown.rest); it.hasNext();) {
            if (!kept.contains(it.next().captured(0))) {
                out.append(describeItem(shown.item));
                break;
            }
        }
    }
    return out;
}

} // namespace solvane::test
