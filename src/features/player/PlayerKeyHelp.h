#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace solvane {

// The player's lines of the keys sheet (F1 or "?"), read from the key map itself, so the
// sheet lists exactly the keys the player answers: {keys, action} rows, one per action, in
// the display language.
class PlayerKeyHelp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE static QVariantList rows();
};

} // namespace solvane
