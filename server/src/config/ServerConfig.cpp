#include "config/ServerConfig.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QThread>

namespace solvane::server {

bool ServerConfig::listensOnLoopback() const {
    return listenAddress.isLoopback();
}

bool ServerConfig::privateSourcesAllowed() const {
    if (allowPrivateSources >= 0) {
        return allowPrivateSources == 1;
    }
    return listensOnLoopback();
}

QString ServerConfig::effectivePublicUrl() const {
    if (!publicUrl.isEmpty()) {
        QString u = publicUrl;
        while (u.endsWith(QLatin1Char('/'))) {
            u.chop(1);
        }
        return u;
    }
    QString host = listenAddress.toString();
    if (listenAddress == QHostAddress::Any || listenAddress == QHostAddress::AnyIPv4) {
        host = QStringLiteral("127.0.0.1");
    } else if (listenAddress.protocol() == QAbstractSocket::IPv6Protocol) {
        host = QLatin1Char('[') + host + QLatin1Char(']');
    }
    return QStringLiteral("http://%1:%2").arg(host).arg(port);
}

void ServerConfig::finalize() {
    if (dataDir.isEmpty()) {
        QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (base.isEmpty()) {
            base = QDir::homePath() + QStringLiteral("/.local/share");
        }
        dataDir = base + QStringLiteral("/solvane-server");
    }
    if (databasePath.isEmpty()) {
        databasePath = dataDir + QStringLiteral("/solvane-server.sqlite");
    }
    if (workers <= 0) {
        workers = qMax(2, QThread::idealThreadCount());
    }
    pageSize = qBound(1, pageSize, 500);
}

static bool applyValue(ServerConfig* c, const QString& key, const QVariant& v, QString* error) {
    bool ok = true;
    auto asInt = [&](int* out) {
        const int x = v.toInt(&ok);
        if (ok) {
            *out = x;
        }
    };
    auto asBool = [&](bool* out) {
        const QString s = v.toString().toLower();
        if (v.typeId() == QMetaType::Bool) {
            *out = v.toBool();
        } else if (s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("yes") ||
                   s == QLatin1String("on")) {
            *out = true;
        } else if (s == QLatin1String("0") || s == QLatin1String("false") || s == QLatin1String("no") ||
                   s == QLatin1String("off")) {
            *out = false;
        } else {
            ok = false;
        }
    };
    if (key == QLatin1String("listen")) {
        // host, host:port or [v6]:port
        QString s = v.toString().trimmed();
        QString host = s;
        int port = -1;
        if (s.startsWith(QLatin1Char('['))) {
            const int close = s.indexOf(QLatin1Char(']'));
            host = s.mid(1, close - 1);
            if (close + 1 < s.size() && s.at(close + 1) == QLatin1Char(':')) {
                port = s.mid(close + 2).toInt(&ok);
            }
        } else if (s.count(QLatin1Char(':')) == 1) {
            host = s.section(QLatin1Char(':'), 0, 0);
            port = s.section(QLatin1Char(':'), 1).toInt(&ok);
        }
        if (host == QLatin1String("localhost")) {
            host = QStringLiteral("127.0.0.1");
        }
        QHostAddress addr;
        if (!ok || !addr.setAddress(host) || port > 65535) {
            *error = QStringLiteral("invalid listen address: %1").arg(s);
            return false;
        }
        c->listenAddress = addr;
        if (port >= 0) {
            c->port = quint16(port);
        }
    } else if (key == QLatin1String("port")) {
        const int p = v.toInt(&ok);
        ok = ok && p >= 0 && p <= 65535;
        if (ok) {
            c->port = quint16(p);
        }
    } else if (key == QLatin1String("data_dir")) {
        c->dataDir = v.toString();
    } else if (key == QLatin1String("database")) {
        c->databasePath = v.toString();
    } else if (key == QLatin1String("public_url")) {
        c->publicUrl = v.toString();
    } else if (key == QLatin1String("maintenance")) {
        asBool(&c->maintenance);
    } else if (key == QLatin1String("maintenance_message")) {
        c->maintenanceMessage = v.toString();
    } else if (key == QLatin1String("latest_version")) {
        c->latestVersion = v.toString();
    } else if (key == QLatin1String("latest_build")) {
        asInt(&c->latestBuild);
    } else if (key == QLatin1String("minimum_build")) {
        asInt(&c->minimumBuild);
    } else if (key == QLatin1String("download_url")) {
        c->downloadUrl = v.toString();
    } else if (key == QLatin1String("store_url")) {
        c->storeUrl = v.toString();
    } else if (key == QLatin1String("release_notes")) {
        c->releaseNotes = v.toString();
    } else if (key == QLatin1String("allow_private_sources")) {
        bool b = false;
        asBool(&b);
        if (ok) {
            c->allowPrivateSources = b ? 1 : 0;
        }
    } else if (key == QLatin1String("max_body_bytes")) {
        c->maxBodyBytes = v.toLongLong(&ok);
    } else if (key == QLatin1String("max_download_bytes")) {
        c->maxDownloadBytes = v.toLongLong(&ok);
    } else if (key == QLatin1String("fetch_timeout_seconds")) {
        int s = 0;
        asInt(&s);
        c->fetchIdleTimeoutMs = s * 1000;
    } else if (key == QLatin1String("fetch_total_timeout_seconds")) {
        int s = 0;
        asInt(&s);
        c->fetchTotalTimeoutMs = s * 1000;
    } else if (key == QLatin1String("workers")) {
        asInt(&c->workers);
    } else if (key == QLatin1String("page_size")) {
        asInt(&c->pageSize);
    } else if (key == QLatin1String("pairing_ttl_seconds")) {
        asInt(&c->pairingTtlSeconds);
    } else if (key == QLatin1String("series_cache_seconds")) {
        asInt(&c->seriesCacheSeconds);
    } else if (key == QLatin1String("request_log")) {
        asBool(&c->requestLog);
    } else if (key == QLatin1String("search_index_mb")) {
        asInt(&c->searchIndexMb);
        ok = ok && c->searchIndexMb >= 0;
    } else if (key == QLatin1String("operator_name")) {
        c->operatorName = v.toString().trimmed();
    } else if (key == QLatin1String("support_page") || key == QLatin1String("terms_page") ||
               key == QLatin1String("privacy_page")) {
        // In the JSON file a page may also be a list of paragraphs.
        const QString text = v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList
                                 ? v.toStringList().join(QStringLiteral("\n\n"))
                                 : v.toString();
        (key == QLatin1String("support_page") ? c->supportPage
         : key == QLatin1String("terms_page") ? c->termsPage
                                              : c->privacyPage) = text;
    } else {
        *error = QStringLiteral("unknown setting: %1").arg(key);
        return false;
    }
    if (!ok) {
        *error = QStringLiteral("invalid value for %1").arg(key);
    }
    return ok;
}

bool ServerConfig::loadFile(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return false;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (!doc.isObject()) {
        *error = QStringLiteral("%1 is not a JSON object (%2)").arg(path, pe.errorString());
        return false;
    }
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (it.value().isObject() && it.key() == QLatin1String("maintenance")) {
            const QJsonObject m = it.value().toObject();
            maintenance = m.value(QLatin1String("enabled")).toBool();
            maintenanceMessage = m.value(QLatin1String("message")).toString();
            continue;
        }
        if (!applyValue(this, it.key(), it.value().toVariant(), error)) {
            *error = path + QStringLiteral(": ") + *error;
            return false;
        }
    }
    return true;
}

bool parseCommandLine(const QStringList& args, ServerConfig* config, QString* command, QStringList* rest,
                      QVariantMap* options, QString* error) {
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Solvane service: devices, IPTV profiles, catalogue, sync."));
    p.addHelpOption();
    p.addVersionOption();
    const QList<QPair<QString, QString>> settings = {
        {QStringLiteral("config"), QStringLiteral("JSON settings file (flags override it)")},
        {QStringLiteral("listen"), QStringLiteral("address[:port] to listen on (default 127.0.0.1:8787)")},
        {QStringLiteral("port"), QStringLiteral("port to listen on; 0 picks a free one")},
        {QStringLiteral("data-dir"), QStringLiteral("folder for the database and the key file")},
        {QStringLiteral("database"), QStringLiteral("SQLite database file")},
        {QStringLiteral("public-url"), QStringLiteral("base URL used in pairing links")},
        {QStringLiteral("maintenance"), QStringLiteral("announce maintenance (true/false)")},
        {QStringLiteral("maintenance-message"), QStringLiteral("text shown during maintenance")},
        {QStringLiteral("latest-version"), QStringLiteral("latest client version text")},
        {QStringLiteral("latest-build"), QStringLiteral("latest client build number")},
        {QStringLiteral("minimum-build"), QStringLiteral("builds below this must update")},
        {QStringLiteral("download-url"), QStringLiteral("where the latest client is downloaded")},
        {QStringLiteral("store-url"), QStringLiteral("store page of the client")},
        {QStringLiteral("release-notes"), QStringLiteral("release notes of the latest client")},
        {QStringLiteral("allow-private-sources"), QStringLiteral("allow sources on private addresses (true/false)")},
        {QStringLiteral("max-body-bytes"), QStringLiteral("largest accepted request body")},
        {QStringLiteral("max-download-bytes"), QStringLiteral("largest accepted playlist or panel answer")},
        {QStringLiteral("fetch-timeout-seconds"), QStringLiteral("idle time-out of outbound fetches")},
        {QStringLiteral("fetch-total-timeout-seconds"), QStringLiteral("overall time-out of outbound fetches")},
        {QStringLiteral("workers"), QStringLiteral("request threads")},
        {QStringLiteral("page-size"), QStringLiteral("catalogue page size")},
        {QStringLiteral("pairing-ttl-seconds"), QStringLiteral("lifetime of a pairing")},
        {QStringLiteral("series-cache-seconds"), QStringLiteral("how long series details stay cached")},
        {QStringLiteral("request-log"), QStringLiteral("log one line per request (true/false)")},
        {QStringLiteral("search-index-mb"), QStringLiteral("memory for search name indexes (0: off)")},
        {QStringLiteral("operator-name"), QStringLiteral("name shown on the operator's web pages")},
        {QStringLiteral("support-page"), QStringLiteral("text of the /support page")},
        {QStringLiteral("terms-page"), QStringLiteral("text of the /terms page")},
        {QStringLiteral("privacy-page"), QStringLiteral("text of the /privacy page")},
    };
    for (const auto& [name, help] : settings) {
        p.addOption(QCommandLineOption(name, help, QStringLiteral("value")));
    }
    // Options of the operator commands.
    for (const char* name : {"type", "title", "body", "account"}) {
        p.addOption(QCommandLineOption(QString::fromLatin1(name), QStringLiteral("notify: ") + QLatin1String(name),
                                       QStringLiteral("value")));
    }
    p.addPositionalArgument(QStringLiteral("command"), QStringLiteral("serve (default), notify or accounts"));
    if (!p.parse(args)) {
        *error = p.errorText();
        return false;
    }
    if (p.isSet(QStringLiteral("help"))) {
        *command = QStringLiteral("help");
        *error = p.helpText();
        return true;
    }
    if (p.isSet(QStringLiteral("version"))) {
        *command = QStringLiteral("version");
        return true;
    }
    if (p.isSet(QStringLiteral("config")) && !config->loadFile(p.value(QStringLiteral("config")), error)) {
        return false;
    }
    for (const auto& [name, help] : settings) {
        if (name == QLatin1String("config") || !p.isSet(name)) {
            continue;
        }
        QString key = name;
        key.replace(QLatin1Char('-'), QLatin1Char('_'));
        if (!applyValue(config, key, p.value(name), error)) {
            return false;
        }
    }
    for (const char* name : {"type", "title", "body", "account"}) {
        if (p.isSet(QString::fromLatin1(name))) {
            options->insert(QString::fromLatin1(name), p.value(QString::fromLatin1(name)));
        }
    }
    QStringList pos = p.positionalArguments();
    *command = pos.isEmpty() ? QStringLiteral("serve") : pos.takeFirst();
    *rest = pos;
    return true;
}

} // namespace solvane::server
