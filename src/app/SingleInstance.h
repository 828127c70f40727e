#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

namespace solvane {

// One running Solvane per user. The first instance claims a lock file and listens on a local
// socket in the user's runtime folder; a later launch hands its arguments (the links it was
// opened with) to it and ends, and the running window comes to the front.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket of this user's instance.
    static QString socketPath();

    // Hands `arguments` to a running instance. True when one took them: this process
    // should then end. With `waitForListener`, an instance that has claimed the lock but is not
    // listening yet (it started at the same moment) is waited for up to `timeoutMs`.
    static bool handOver(const QStringList& arguments, int timeoutMs = 3000, bool waitForListener = false);

    // Becomes the instance that later launches hand over to. Claiming is atomic: of any number
    // of launches at the same moment exactly one succeeds. False when another instance holds the
    // claim, or the folder is not writable (see claimedElsewhere()).
    bool listen();
    // After a failed listen(): true when another live instance holds the claim.
    bool claimedElsewhere() const { return m_claimedElsewhere; }

signals:
    // A later launch started with these arguments (empty when it had none).
    void activated(const QStringList& arguments);

private:
    void accept();

    QLocalServer* m_server;
    int m_lockFd = -1;
    bool m_claimedElsewhere = false;
};

} // namespace solvane
