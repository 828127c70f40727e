#include "config/ServerConfig.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QThread>

#include <climits>
#include <cmath>

namespace solvane::server {

bool ServerConfig::listensOnLoopback() const {
    return listenAddress.isLoopback();
}

bool ServerConfig::privateSourcesAllowed() const {
    return allowPrivateSources == 1;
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

// A whole number within [min, max] from a JSON number or a string; anything
// else (fractions, 1e300, NaN) is refused rather than converted.
static qint64 wholeNumber(const QVariant& v, qint64 min, qint64 max, bool* ok) {
    double d = 0;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        d = v.toDouble();
    } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong ||
               v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::ULongLong) {
        const qint64 x = v.toLongLong();
        *ok = x >= min && x <= max;
        return x;
    } else {
        const qint64 x = v.toString().trimmed().toLongLong(ok);
        *ok = *ok && x >= min && x <= max;
        return x;
    }
    *ok = std::isfinite(d) && std::floor(d) == d && d >= double(min) && d <= double(max);
    return *ok ? qint64(d) : 0;
}

static bool applyValue(ServerConfig* c, const QString& key, const QVariant& v, QString* error) {
    bool ok = true;
    auto asInt = [&](int* out) {
        const qint64 x = wholeNumber(v, INT_MIN, INT_MAX, &ok);
        if (ok) {
            *out = int(x);
        }
    };
    auto asInt64 = [&](qint64* out) {
        const qint64 x = wholeNumber(v, 0, qint64(1) << 53, &ok);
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
                ok = ok && port >= 0;
            }
        } else if (s.count(QLatin1Char(':')) == 1) {
            host = s.section(QLatin1Char(':'), 0, 0);
            port = s.section(QLatin1Char(':'), 1).toInt(&ok);
            ok = ok && port >= 0;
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
        const int p = int(wholeNumber(v, 0, 65535, &ok));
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
    } else if (key == QLatin1String("allowed_hosts")) {
        QStringList list;
        if (v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList) {
            list = v.toStringList();
        } else {
            list = v.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        }
        c->allowedHosts.clear();
        for (const QString& h : std::as_const(list)) {
            c->allowedHosts.append(h.trimmed().toLower());
        }
    } else if (key == QLatin1String("max_connections")) {
        asInt(&c->maxConnections);
    } else if (key == QLatin1String("max_connections_per_address")) {
        asInt(&c->maxConnectionsPerAddress);
    } else if (key == QLatin1String("idle_timeout_seconds")) {
        asInt(&c->idleTimeoutSeconds);
    } else if (key == QLatin1String("header_timeout_seconds")) {
        asInt(&c->headerTimeoutSeconds);
    } else if (key == QLatin1String("body_timeout_seconds")) {
        asInt(&c->bodyTimeoutSeconds);
    } else if (key == QLatin1String("slow_workers")) {
        asInt(&c->slowWorkers);
    } else if (key == QLatin1String("slow_queue")) {
        asInt(&c->slowQueue);
    } else if (key == QLatin1String("max_import_entries")) {
        asInt64(&c->maxImportEntries);
    } else if (key == QLatin1String("max_line_bytes")) {
        asInt(&c->maxLineBytes);
    } else if (key == QLatin1String("max_panel_bytes")) {
        asInt64(&c->maxPanelBytes);
    } else if (key == QLatin1String("max_series_episodes")) {
        asInt(&c->maxSeriesEpisodes);
        ok = ok && c->maxSeriesEpisodes > 0;
    } else if (key == QLatin1String("import_budget_seconds")) {
        asInt(&c->importBudgetSeconds);
        ok = ok && c->importBudgetSeconds > 0;
    } else if (key == QLatin1String("guide_budget_seconds")) {
        asInt(&c->guideBudgetSeconds);
        ok = ok && c->guideBudgetSeconds > 0;
    } else if (key == QLatin1String("max_guide_bytes")) {
        asInt64(&c->maxGuideBytes);
    } else if (key == QLatin1String("max_guide_programmes")) {
        asInt64(&c->maxGuideProgrammes);
    } else if (key == QLatin1String("trust_forwarded_for")) {
        asBool(&c->trustForwardedFor);
    } else if (key == QLatin1String("registrations_per_minute")) {
        asInt(&c->registrationsPerMinute);
    } else if (key == QLatin1String("validations_per_minute")) {
        asInt(&c->validationsPerMinute);
    } else if (key == QLatin1String("imports_per_minute")) {
        asInt(&c->importsPerMinute);
    } else if (key == QLatin1String("pairing_attempts_per_minute")) {
        asInt(&c->pairingAttemptsPerMinute);
    } else if (key == QLatin1String("max_profiles_per_account")) {
        asInt(&c->maxProfilesPerAccount);
    } else if (key == QLatin1String("max_imports_in_flight_per_account")) {
        asInt(&c->maxImportsInFlightPerAccount);
    } else if (key == QLatin1String("max_sync_rows_per_account")) {
        asInt64(&c->maxSyncRowsPerAccount);
    } else if (key == QLatin1String("sync_history_days")) {
        asInt(&c->syncHistoryDays);
        ok = ok && c->syncHistoryDays > 0;
    } else if (key == QLatin1String("sync_page_size")) {
        asInt(&c->syncPageSize);
        ok = ok && c->syncPageSize >= 10 && c->syncPageSize <= 100000;
    } else if (key == QLatin1String("max_body_bytes")) {
        asInt64(&c->maxBodyBytes);
    } else if (key == QLatin1String("max_download_bytes")) {
        asInt64(&c->maxDownloadBytes);
    } else if (key == QLatin1String("max_upload_bytes")) {
        asInt64(&c->maxUploadBytes);
        ok = ok && c->maxUploadBytes > 0;
    } else if (key == QLatin1String("fetch_timeout_seconds")) {
        int s = 0;
        asInt(&s);
        ok = ok && s > 0 && s <= 86400;
        c->fetchIdleTimeoutMs = s * 1000;
    } else if (key == QLatin1String("fetch_total_timeout_seconds")) {
        int s = 0;
        asInt(&s);
        ok = ok && s > 0 && s <= 86400;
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
        {QStringLiteral("database"), QStringLiteral("SQLite database file, or a postgres:// address")},
        {QStringLiteral("public-url"), QStringLiteral("base URL used in pairing links")},
        {QStringLiteral("maintenance"), QStringLiteral("announce maintenance (true/false)")},
        {QStringLiteral("maintenance-message"), QStringLiteral("text shown during maintenance")},
        {QStringLiteral("latest-version"), QStringLiteral("latest client version text")},
        {QStringLiteral("latest-build"), QStringLiteral("latest client build number")},
        {QStringLiteral("minimum-build"), QStringLiteral("builds below this must update")},
        {QStringLiteral("download-url"), QStringLiteral("where the latest client is downloaded")},
        {QStringLiteral("store-url"), QStringLiteral("store page of the client")},
        {QStringLiteral("release-notes"), QStringLiteral("release notes of the latest client")},
        {QStringLiteral("allow-private-sources"),
         QStringLiteral("allow sources on private addresses (true/false)")},
        {QStringLiteral("allowed-hosts"),
         QStringLiteral("extra Host header names accepted (comma-separated, * for any)")},
        {QStringLiteral("max-connections"),
         QStringLiteral("open connections at most (also bounded by the file limit)")},
        {QStringLiteral("max-connections-per-address"),
         QStringLiteral("open connections per client address (0: no limit)")},
        {QStringLiteral("idle-timeout-seconds"),
         QStringLiteral("close keep-alive connections idle this long")},
        {QStringLiteral("header-timeout-seconds"),
         QStringLiteral("time allowed to send a request's headers")},
        {QStringLiteral("body-timeout-seconds"), QStringLiteral("time allowed to send a request's body")},
        {QStringLiteral("slow-workers"), QStringLiteral("requests waiting on a source, in parallel")},
        {QStringLiteral("slow-queue"), QStringLiteral("further such requests queued before 503")},
        {QStringLiteral("max-import-entries"), QStringLiteral("entries per import at most")},
        {QStringLiteral("max-line-bytes"), QStringLiteral("longest playlist line accepted")},
        {QStringLiteral("max-panel-bytes"), QStringLiteral("largest single Xtream panel answer")},
        {QStringLiteral("max-series-episodes"), QStringLiteral("episodes per series at most")},
        {QStringLiteral("import-budget-seconds"),
         QStringLiteral("time one import may take, downloads included")},
        {QStringLiteral("guide-budget-seconds"), QStringLiteral("time one guide refresh may take")},
        {QStringLiteral("max-guide-bytes"),
         QStringLiteral("largest programme guide download (its XML: 4 times that)")},
        {QStringLiteral("max-guide-programmes"), QStringLiteral("programmes per profile's guide at most")},
        {QStringLiteral("trust-forwarded-for"),
         QStringLiteral("take the client address from X-Forwarded-For (true/false)")},
        {QStringLiteral("registrations-per-minute"),
         QStringLiteral("device registrations per address and minute (0: off)")},
        {QStringLiteral("validations-per-minute"),
         QStringLiteral("source validations per account and minute (0: off)")},
        {QStringLiteral("imports-per-minute"),
         QStringLiteral("imports and refreshes per account and minute (0: off)")},
        {QStringLiteral("pairing-attempts-per-minute"),
         QStringLiteral("failed pairing attempts per address and minute")},
        {QStringLiteral("max-profiles-per-account"), QStringLiteral("profiles per account at most")},
        {QStringLiteral("max-imports-in-flight-per-account"),
         QStringLiteral("imports running or queued per account")},
        {QStringLiteral("max-sync-rows-per-account"),
         QStringLiteral("favourites and progress rows per account")},
        {QStringLiteral("sync-history-days"),
         QStringLiteral("days applied operation ids and deletions are kept")},
        {QStringLiteral("sync-page-size"), QStringLiteral("records per sync pull or favourites page")},
        {QStringLiteral("max-body-bytes"), QStringLiteral("largest accepted request body")},
        {QStringLiteral("max-download-bytes"), QStringLiteral("largest accepted playlist or panel answer")},
        {QStringLiteral("max-upload-bytes"), QStringLiteral("largest playlist file a client may send")},
        {QStringLiteral("fetch-timeout-seconds"), QStringLiteral("idle time-out of outbound fetches")},
        {QStringLiteral("fetch-total-timeout-seconds"),
         QStringLiteral("overall time-out of outbound fetches")},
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
        p.addOption(QCommandLineOption(QString::fromLatin1(name),
                                       QStringLiteral("notify: ") + QLatin1String(name),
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
