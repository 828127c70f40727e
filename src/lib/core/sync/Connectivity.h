#pragma once

#include <QObject>

#include <memory>

namespace solvane {

// Network connectivity changes as one signal. The system source follows
// QNetworkInformation; tests report changes themselves.
class Connectivity : public QObject {
    Q_OBJECT
public:
    explicit Connectivity(QObject* parent = nullptr) : QObject(parent) {}

    // Follows the platform's connectivity: the default backend, else "glib". With neither,
    // the returned source never reports anything (logged once).
    static std::unique_ptr<Connectivity> fromSystem();

    void report(bool connected) { emit changed(connected); }

signals:
    void changed(bool connected);
};

} // namespace solvane
