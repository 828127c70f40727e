#pragma once

#include "ui/screen/ScreenController.h"

#include <QtQml/qqmlregistration.h>

namespace solvane {

// The ways in for a user without an IPTV profile: add one, sign a TV in by phone (TV
// devices only), or skip to the home shell.
class WelcomeController : public solvane::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showPairing READ showPairing CONSTANT)
public:
    explicit WelcomeController(QObject* parent = nullptr);
    explicit WelcomeController(ServiceContainer* container, QObject* parent = nullptr);

    // The phone sign-in and pairing code tiles are offered on TV devices only.
    bool showPairing() const;

    Q_INVOKABLE void openPairing();
    // Opens the add profile form on its Xtream Codes or M3U tab ("xtream", "m3u") for the
    // user's first profile, after which the form leads to home.
    Q_INVOKABLE void addProfile(const QString& kind = QString());
    Q_INVOKABLE void skip();
};

} // namespace solvane
