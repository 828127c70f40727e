#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace solvane {

// A tab of the home screen, as the feature that shows it registered it.
struct HomeTab {
    int position = 0; // the tabs are shown in this order
    QString key;      // the string table's key of its label
    QString icon;
    QUrl source; // empty while the tab's view is not written: the shell shows a placeholder
};

// What a feature adds to the program, each shown by a view of the feature's own QML module:
// its locations, its home tabs, the dialog kinds of its own and the pages it pushes without a
// location. A feature says so once, at start-up, in its register function:
//
//     FeatureRegistration(QStringLiteral("Solvane.Features.Movies"))
//         .homeTab(2, QStringLiteral("movies"), QStringLiteral("movie"), QStringLiteral("MoviesScreen.qml"))
//         .dialogKind(QStringLiteral("movie"), QStringLiteral("MovieSheet.qml"));
//
// Registering a location, tab key, kind or page name again replaces the earlier row, so a
// second registration of the same feature changes nothing.
class FeatureRegistration {
public:
    explicit FeatureRegistration(const QString& moduleUri);

    // A location (the router's pattern, "/pair/:token") and the name of its screen. An empty
    // file shows a placeholder page until the view is written.
    FeatureRegistration& route(const QString& pattern, const QString& screen, const QString& qmlFile);
    FeatureRegistration& homeTab(int position, const QString& key, const QString& icon,
                                 const QString& qmlFile);
    FeatureRegistration& dialogKind(const QString& kind, const QString& qmlFile);
    // A page without a location of its own, pushed by name (Router::pushView).
    FeatureRegistration& view(const QString& name, const QString& qmlFile);

    // Where a file of the module is; empty for an empty name.
    QUrl viewUrl(const QString& qmlFile) const;

    // Every registered home tab, in their order.
    static QList<HomeTab> homeTabs();

private:
    QString m_root; // "qrc:/Solvane/Features/Movies/"
};

} // namespace solvane
