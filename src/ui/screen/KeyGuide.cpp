#include "ui/screen/KeyGuide.h"

#include "ui/screen/DialogRequest.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QQuickItem>
#include <QVariantMap>

namespace solvane {

namespace {

QVariantMap row(const QString& keys, const char* action) {
    return {{QStringLiteral("keys"), keys},
            {QStringLiteral("action"), QCoreApplication::translate("KeyGuide", action)}};
}

QQuickItem* findSearch(QQuickItem* item) {
    if (!item || !item->isVisible()) {
        return nullptr;
    }
    if (item->property("screenSearch").toBool() && item->isEnabled()) {
        return item;
    }
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = findSearch(child)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

QVariantList KeyGuide::commonRows(bool withSearch) {
    // Key names stay as printed on the keys, in either language.
    QVariantList rows{
        row(QStringLiteral("Tab, Shift+Tab"), QT_TRANSLATE_NOOP("KeyGuide", "Next or previous control")),
        row(arrows(), QT_TRANSLATE_NOOP("KeyGuide", "Move through lists, grids and rows")),
        row(QStringLiteral("Enter, Space"),
            QT_TRANSLATE_NOOP("KeyGuide", "Open or press what has the focus")),
        row(QStringLiteral("Escape"),
            QT_TRANSLATE_NOOP("KeyGuide", "Close the sheet or dialog, else go back")),
        row(QStringLiteral("Alt+←"), QT_TRANSLATE_NOOP("KeyGuide", "Go back")),
    };
    if (withSearch) {
        rows.append(row(QStringLiteral("Ctrl+F, /"), QT_TRANSLATE_NOOP("KeyGuide", "Search")));
    }
    rows.append(row(QStringLiteral("F1, ?"), QT_TRANSLATE_NOOP("KeyGuide", "Show these keys")));
    rows.append(row(QStringLiteral("Ctrl+Q"), QT_TRANSLATE_NOOP("KeyGuide", "Quit")));
    return rows;
}

DialogRequest* KeyGuide::sheet(const QVariantList& screenRows, bool withSearch) const {
    auto* request = new DialogRequest(QStringLiteral("keys"));
    // The sheet releases it when it closes.
    QJSEngine::setObjectOwnership(request, QJSEngine::CppOwnership);
    request->setWords([screenRows, withSearch](DialogRequest* shown) {
        shown->setTitle(QCoreApplication::translate("KeyGuide", "Keys"));
        shown->setButtons(QCoreApplication::translate("KeyGuide", "Close"), QString());
        shown->setDetail(QStringLiteral("screenRows"), screenRows);
        shown->setDetail(QStringLiteral("commonRows"), commonRows(withSearch));
    });
    return request;
}

QQuickItem* KeyGuide::searchIn(QQuickItem* page) const {
    return findSearch(page);
}

} // namespace solvane
