#include "ui/controls/WebAddress.h"

#include "lib/core/util/WebAddress.h"

namespace solvane {

bool WebAddress::isHttp(const QString& address) {
    return web_address::isHttpUrl(address);
}

QString WebAddress::httpOrEmpty(const QString& address) {
    return web_address::isHttpUrl(address) ? address : QString();
}

} // namespace solvane
