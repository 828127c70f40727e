#include "lib/services/GuideStatus.h"

#include <QCoreApplication>
#include <QUrl>

#include <climits>

namespace solvane::GuideStatus {

namespace {

int count(qint64 n) {
    return int(qMin<qint64>(n, INT_MAX));
}

// The host is what a person recognises of an address.
QString where(const GuideSourceResult& s) {
    if (s.origin == QLatin1String("panel_streams")) {
        return QCoreApplication::translate("GuideStatus", "The panel's channel guides");
    }
    const QUrl url(s.url);
    return url.host().isEmpty() ? s.url : url.host();
}

qint64 matched(const IptvProfileModel& p) {
    qint64 n = 0;
    for (const GuideSourceResult& s : p.guideSources) {
        if (s.state == QLatin1String("read")) {
            n += s.channels;
        }
    }
    return n;
}

} // namespace

QString summary(const IptvProfileModel& p) {
    if (p.guideSources.isEmpty()) {
        if (p.isImporting() || p.lastSyncAt == std::nullopt) {
            return {};
        }
        return p.type == QLatin1String("xtream")
                   ? QCoreApplication::translate("GuideStatus", "The panel names no programme guide.")
                   : QCoreApplication::translate("GuideStatus", "The playlist names no programme guide.");
    }
    const qint64 n = matched(p);
    if (n > 0) {
        return QCoreApplication::translate("GuideStatus", "Guide: %Ln channels matched", nullptr, count(n));
    }
    for (const GuideSourceResult& s : p.guideSources) {
        if (s.state == QLatin1String("unreachable")) {
            return QCoreApplication::translate("GuideStatus", "No guide: %1 could not be reached.")
                .arg(where(s));
        }
    }
    for (const GuideSourceResult& s : p.guideSources) {
        if (s.state == QLatin1String("not_guide")) {
            return QCoreApplication::translate("GuideStatus", "No guide: %1 is not a programme guide.")
                .arg(where(s));
        }
    }
    return QCoreApplication::translate("GuideStatus", "No guide: its channels match none of this profile's.");
}

QStringList details(const IptvProfileModel& p) {
    QStringList out;
    for (const GuideSourceResult& s : p.guideSources) {
        const QString name = s.origin == QLatin1String("panel_streams") ? where(s) : s.url;
        if (s.state == QLatin1String("read")) {
            out << (s.channels > 0
                        ? QCoreApplication::translate("GuideStatus", "%1: read, %Ln channels matched",
                                                      nullptr, count(s.channels))
                              .arg(name)
                        : QCoreApplication::translate(
                              "GuideStatus", "%1: read, but none of its channels match this profile's")
                              .arg(name));
        } else if (s.state == QLatin1String("not_guide")) {
            out << QCoreApplication::translate("GuideStatus", "%1: not a programme guide").arg(name);
        } else {
            // The service's own sentence, as it came.
            out << (s.reason.isEmpty()
                        ? QCoreApplication::translate("GuideStatus", "%1: could not be reached").arg(name)
                        : QCoreApplication::translate("GuideStatus", "%1: could not be reached (%2)")
                              .arg(name, s.reason));
        }
    }
    return out;
}

bool wantsAddress(const IptvProfileModel& p) {
    return matched(p) == 0 && !p.isImporting();
}

} // namespace solvane::GuideStatus
