#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace solvane {

// QML's view of the address rule: `WebAddress.isHttp(url)` before an image loads or a link
// opens an address that came from the service or a playlist.
class WebAddress : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE static bool isHttp(const QString& address);
    // The address itself when it is http(s), otherwise empty (an Image then loads nothing).
    Q_INVOKABLE static QString httpOrEmpty(const QString& address);
};

} // namespace solvane
