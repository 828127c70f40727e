#include "ui/screen/FeatureRegistration.h"

#include "ui/screen/DialogRequest.h"
#include "ui/shell/Router.h"

#include <algorithm>

namespace solvane {

namespace {
QList<HomeTab>& registeredTabs() {
    static QList<HomeTab> tabs;
    return tabs;
}
} // namespace

// A QML module's files live in the resources under its URI, dots turned into folders.
FeatureRegistration::FeatureRegistration(const QString& moduleUri)
    : m_root(QStringLiteral("qrc:/") + QString(moduleUri).replace(QLatin1Char('.'), QLatin1Char('/')) +
             QLatin1Char('/')) {}

QUrl FeatureRegistration::viewUrl(const QString& qmlFile) const {
    return qmlFile.isEmpty() ? QUrl() : QUrl(m_root + qmlFile);
}

FeatureRegistration& FeatureRegistration::route(const QString& pattern, const QString& screen,
                                                const QString& qmlFile) {
    Router::addRoute({pattern, screen, viewUrl(qmlFile)});
    return *this;
}

FeatureRegistration& FeatureRegistration::homeTab(int position, const QString& key, const QString& icon,
                                                  const QString& qmlFile) {
    QList<HomeTab>& tabs = registeredTabs();
    tabs.removeIf([&key](const HomeTab& tab) { return tab.key == key; });
    tabs.append({position, key, icon, viewUrl(qmlFile)});
    std::stable_sort(tabs.begin(), tabs.end(),
                     [](const HomeTab& a, const HomeTab& b) { return a.position < b.position; });
    return *this;
}

FeatureRegistration& FeatureRegistration::dialogKind(const QString& kind, const QString& qmlFile) {
    DialogRequest::registerKind(kind, viewUrl(qmlFile));
    return *this;
}

FeatureRegistration& FeatureRegistration::view(const QString& name, const QString& qmlFile) {
    Router::addView(name, viewUrl(qmlFile));
    return *this;
}

QList<HomeTab> FeatureRegistration::homeTabs() {
    return registeredTabs();
}

} // namespace solvane
