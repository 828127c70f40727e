#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <functional>

class QQuickItem;
class QQuickWindow;

namespace solvane::test {

// Finds texts drawn over icons or over other texts, from the geometry of the window's item
// tree (not its pixels). A text counts as the part of its box its glyphs cover (an elided or
// short text only as wide as it is drawn), cut by every clipping parent; an icon is an SvIcon
// or an Image. Only what is on screen counts: visible, not transparent, not clipped away,
// popups included.
struct DrawnItem {
    QQuickItem* item = nullptr;
    QRectF rect; // in scene coordinates
    bool isText = false;
    // The popup it is drawn in (null: the window). A popup covers what lies under it, so only
    // items of one layer are compared.
    const QQuickItem* layer = nullptr;
};

struct Overlap {
    DrawnItem first;
    DrawnItem second;
    QString describe() const;
};

// Names an item for a failure message: its type, objectName and text, or those of the
// nearest named parent.
QString describeItem(const QQuickItem* item);

QList<DrawnItem> drawnItems(QQuickWindow* window);

// Every text over an icon or another text. `allowed(a, b)` lets a pair that is meant to
// overlap pass; it is asked with the text first.
QList<Overlap>
findOverlaps(QQuickWindow* window,
             const std::function<bool(const DrawnItem& text, const DrawnItem& other)>& allowed);

// Texts of the program on screen that are not in the window's language: every drawn text
// left with a word in Latin letters once the data it shows is taken out (`data`: every text
// the scripted service answered with, and what the test typed) and the `kept` terms, which
// every language writes the same (such as "M3U"). Typed text is not judged. Each entry
// describes its item.
QStringList latinProgramTexts(QQuickWindow* window, const QStringList& data, const QStringList& kept);

// Texts of the program on screen that write a number in Latin digits, once the data is
// taken out (Arabic writes its own digits, but for clocks and versions).
QStringList latinDigitTexts(QQuickWindow* window, const QStringList& data);

// The texts on screen now that are more than data, by item.
QList<QPair<QQuickItem*, QString>> programTexts(QQuickWindow* window, const QStringList& data);

// The name of the item, or of the nearest ancestor that has one.
QString nearestName(const QQuickItem* item);

} // namespace solvane::test
