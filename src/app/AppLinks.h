#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace solvane {

class Router;

// Links from outside the program: "solvane://pair/<token>", and the operator's own pairing
// links "https://<operator host>/pair/<token>" (the page a TV's QR code opens), both open
// the approval screen at "/pair/<token>".
class AppLinks : public QObject {
    Q_OBJECT
public:
    // `operatorUrl` is the operator's scheme, host and port; links to other hosts are refused.
    AppLinks(Router* router, QUrl operatorUrl, QObject* parent = nullptr);

    // The program's location for a link, or nothing when it is not one of ours.
    static std::optional<QString> locationFor(const QString& link, const QUrl& operatorUrl);

    // Opens each link that is ours. While the start-up screen is still running, they wait
    // and open on top of wherever start-up lands. Returns how many were accepted.
    int open(const QStringList& links);

signals:
    // A link that is not ours was given (the window shows a message).
    void refused();

private:
    void deliver();

    QPointer<Router> m_router;
    QUrl m_operator;
    QStringList m_pending;
};

} // namespace solvane
