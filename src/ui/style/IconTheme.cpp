#include "ui/style/IconTheme.h"

#include <QDir>
#include <QIcon>
#include <QStandardPaths>

namespace solvane {

QStringList iconThemeSearchPaths() {
    QStringList paths = QIcon::themeSearchPaths();
    auto add = [&paths](const QString& path) {
        const QString clean = QDir::cleanPath(path);
        if (!clean.isEmpty() && !paths.contains(clean)) {
            paths.append(clean);
        }
    };
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        add(dir + QStringLiteral("/icons"));
    }
    add(QStringLiteral("/usr/share/icons"));
    return paths;
}

void useIconTheme() {
    QIcon::setThemeSearchPaths(iconThemeSearchPaths());
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == QLatin1String("hicolor")) {
        QIcon::setThemeName(QString::fromLatin1(kFallbackIconTheme));
    }
    QIcon::setFallbackThemeName(QString::fromLatin1(kFallbackIconTheme));
}

} // namespace solvane
