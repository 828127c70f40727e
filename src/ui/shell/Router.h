#pragma once

#include <QList>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace solvane {

// The outcome of matching a location against the route table.
struct RouteMatch {
    bool matched = false;
    QString location;   // as given, query included
    QString path;       // the location without its query and fragment
    QString pattern;    // the route's pattern, e.g. "/pair/:token"
    QString screen;     // e.g. "MobilePairScreen"
    QVariantMap params; // path parameters, e.g. {"token": "abc"}
};

// The program's locations and the stack of pages shown. Going to a location replaces the
// whole stack; pushing puts it on top so that back returns to the page below. The QML
// StackView mirrors this stack through the signals below. The rows of the route table come
// from the features, each registering its own at start-up (FeatureRegistration).
class Router : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The router belongs to the application")
    Q_PROPERTY(int depth READ depth NOTIFY stackChanged)
    Q_PROPERTY(QString location READ location NOTIFY stackChanged)
    Q_PROPERTY(QString screen READ screen NOTIFY stackChanged)
public:
    struct Route {
        QString pattern;
        QString screen;
        QUrl page; // the view, e.g. qrc:/Solvane/Features/Auth/BootstrapScreen.qml; empty while not built
    };

    struct Entry {
        RouteMatch match;
        QVariant extra;
    };

    explicit Router(QObject* parent = nullptr);

    // Adds a row to the route table, or replaces the one with the same pattern.
    static void addRoute(const Route& route);
    static const QList<Route>& routes();
    // Names a page that has no location of its own, for pushView().
    static void addView(const QString& name, const QUrl& page);
    static RouteMatch match(const QString& location);
    // The page that shows a match: the screen's QML file, a placeholder for screens not
    // built yet, or the page for an unmatched location.
    static QUrl pageFor(const RouteMatch& match);
    static QVariantMap pagePropertiesFor(const RouteMatch& match, const QVariant& extra);

    Q_INVOKABLE void go(const QString& location, const QVariant& extra = {});
    Q_INVOKABLE void push(const QString& location, const QVariant& extra = {});
    // Puts a page that has no location of its own on top (a series' detail, opened from its
    // grid), keeping the location of the page below; back returns to it. `name` is the one the
    // page was registered under (addView), e.g. "SeriesDetailScreen"; the page gets `extra`.
    Q_INVOKABLE void pushView(const QString& name, const QVariant& extra = {});
    // Returns false when there is no page below to go back to.
    Q_INVOKABLE bool back();

    int depth() const { return int(m_stack.size()); }
    QString location() const;
    QString screen() const;
    const QList<Entry>& stack() const { return m_stack; }

signals:
    void stackChanged();
    // For the view: replace every page by this one / put this one on top / drop the top one.
    void pageReplacedAll(const QUrl& page, const QVariantMap& properties);
    void pagePushed(const QUrl& page, const QVariantMap& properties);
    void pagePopped();

private:
    QList<Entry> m_stack;
};

} // namespace solvane
