#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

namespace solvane {

// One running Solvane per user. The first instance listens on a local socket in the user's
// runtime folder; a later launch hands its arguments (the links it was opened with) to it
// and ends, and the running window comes to the front.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket of this user's instance.
    static QString socketPath();

    // Hands `arguments` to a running instance. True when one took them: this process
    // should then end.
    static bool handOver(const QStringList& arguments, int timeoutMs = 3000);

    // Becomes the instance that later launches hand over to. False when that fails (another
    // instance started at the same moment, or the folder is not writable).
    bool listen();

signals:
    // A later launch started with these arguments (empty when it had none).
    void activated(const QStringList& arguments);

private:
    void accept();

    QLocalServer* m_server;
};

} // namespace solvane
