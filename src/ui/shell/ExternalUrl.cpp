#include "ui/shell/ExternalUrl.h"

#include <QDesktopServices>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcExternalUrl, "solvane.url")

namespace solvane {

namespace {
std::function<void(const QUrl&)>& handler() {
    static std::function<void(const QUrl&)> current;
    return current;
}
} // namespace

bool isOpenableWebUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool openExternalUrl(const QUrl& url) {
    if (!isOpenableWebUrl(url)) {
        qCWarning(lcExternalUrl) << "not opening an address that is not a web page:" << url.toDisplayString();
        return false;
    }
    if (handler()) {
        handler()(url);
    } else {
        QDesktopServices::openUrl(url);
    }
    return true;
}

void setExternalUrlHandler(std::function<void(const QUrl&)> next) {
    handler() = std::move(next);
}

} // namespace solvane
