#pragma once

// Helpers for the server tests: an in-process server on a free loopback port
// with its own data folder, a blocking JSON client, and a small source host.

#include "TestSql.h"
#include "service/ServerApp.h"
#include "store/Db.h"
#include "store/Pg.h"

#include <QEventLoop>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace svtest {

using namespace solvane::server;

inline QString dataFile(const QString& relative) {
    return QStringLiteral(SOLVANE_TEST_DATA "/") + relative;
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The PostgreSQL run of the suite (ctest label `postgres`) sets
// SOLVANE_TEST_BACKEND=postgres; its cluster is started by a ctest fixture and
// its socket folder written to a state file.
inline bool onPostgres() {
    return qgetenv("SOLVANE_TEST_BACKEND") == "postgres";
}

// A new, empty database for one server (or several sharing it): a postgres://
// address on the test cluster, or an empty string for the SQLite default.
inline QString freshDatabase() {
    if (!onPostgres()) {
        return QString();
    }
#ifdef SOLVANE_TEST_PG_STATE
    const QString socketDir = QString::fromUtf8(readFile(QStringLiteral(SOLVANE_TEST_PG_STATE)).trimmed());
    if (socketDir.isEmpty()) {
        qFatal("the PostgreSQL test cluster is not running (%s)", SOLVANE_TEST_PG_STATE);
    }
    static int counter = 0;
    const QString name = QStringLiteral("sv_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    const QString host = QStringLiteral("?host=") + socketDir;
    PgConnection admin(QStringLiteral("postgresql://solvane@/postgres") + host);
    admin.exec(QStringLiteral("CREATE DATABASE %1").arg(name).toUtf8());
    return QStringLiteral("postgresql://solvane@/") + name + host;
#else
    qFatal("built without the PostgreSQL test cluster");
#endif
}

struct TestServer {
    QTemporaryDir dir;
    std::unique_ptr<ServerApp> app;

    explicit TestServer(const std::function<void(ServerConfig&)>& tweak = {}) {
        ServerConfig c;
        c.port = 0;
        c.dataDir = dir.path();
        c.requestLog = false;
        c.workers = 2;
        c.fetchIdleTimeoutMs = 5000;
        c.fetchTotalTimeoutMs = 20000;
        // The sources of these tests are served on loopback.
        c.allowPrivateSources = 1;
        c.databasePath = freshDatabase();
        if (tweak) {
            tweak(c);
        }
        app = std::make_unique<ServerApp>(c);
        QString error;
        if (!app->start(&error)) {
            qFatal("server did not start: %s", qPrintable(error));
        }
    }
    ~TestServer() {
        app->stop();
        app.reset();
        Db::closeThreadConnections();
    }
    QString base() const { return app->baseUrl(); }
};

struct Reply {
    int status = 0;
    QJsonObject body;
    QByteArray raw;
    QJsonValue data() const { return body.value(QLatin1String("data")); }
    QJsonObject object() const { return data().toObject(); }
    QJsonArray array() const { return data().toArray(); }
    QJsonObject meta() const { return body.value(QLatin1String("meta")).toObject(); }
    QString code() const {
        return body.value(QLatin1String("error")).toObject().value(QLatin1String("code")).toString();
    }
    bool success() const { return body.value(QLatin1String("success")) == QJsonValue(true); }
};

class Client {
public:
    explicit Client(QString base, QByteArray token = {})
        : m_base(std::move(base)), m_token(std::move(token)) {}
    void setToken(const QByteArray& t) { m_token = t; }
    QByteArray token() const { return m_token; }

    Reply send(const QByteArray& method, const QString& path, const QByteArray& body = {},
               const QList<QPair<QByteArray, QByteArray>>& headers = {}) {
        QNetworkRequest req(QUrl(m_base + path));
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        req.setRawHeader("Accept", "application/json");
        req.setRawHeader("X-Device-Id", "test-install");
        if (!m_token.isEmpty()) {
            req.setRawHeader("Authorization", "Bearer " + m_token);
        }
        for (const auto& [k, v] : headers) {
            req.setRawHeader(k, v);
        }
        QNetworkReply* r = m_nam.sendCustomRequest(req, method, body);
        QEventLoop loop;
        QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        Reply out;
        out.status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.raw = r->readAll();
        out.body = QJsonDocument::fromJson(out.raw).object();
        r->deleteLater();
        return out;
    }
    Reply get(const QString& path) { return send("GET", path); }
    Reply post(const QString& path, const QJsonObject& body = {}) {
        return send("POST", path, body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson());
    }
    Reply del(const QString& path) { return send("DELETE", path); }

    // Registers a fresh device and keeps its token.
    QString registerDevice(const QString& installId = QStringLiteral("install-1")) {
        const Reply r = post(QStringLiteral("/devices/register"),
                             {{QStringLiteral("install_id"), installId},
                              {QStringLiteral("name"), QStringLiteral("Test PC")},
                              {QStringLiteral("platform"), QStringLiteral("windows")},
                              {QStringLiteral("model"), QStringLiteral("Windows 11 Pro")},
                              {QStringLiteral("os_version"), QStringLiteral("Windows 23H2")},
                              {QStringLiteral("app_version"), QStringLiteral("1.0.0")},
                              {QStringLiteral("build"), 1}});
        m_token = r.object().value(QLatin1String("device_token")).toString().toLatin1();
        return r.object().value(QLatin1String("device_uuid")).toString();
    }

    // Creates a profile and waits until its import has ended; returns the profile.
    QJsonObject createAndImport(const QJsonObject& body) {
        const Reply created = post(QStringLiteral("/profiles"), body);
        const QString uuid = created.object().value(QLatin1String("uuid")).toString();
        if (uuid.isEmpty()) {
            qWarning() << "create failed:" << created.raw;
            return {};
        }
        return waitForImport(uuid);
    }

    QJsonObject waitForImport(const QString& uuid, int timeoutMs = 60000) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            for (const QJsonValue& v : get(QStringLiteral("/profiles")).array()) {
                const QJsonObject p = v.toObject();
                const QString state =
                    p.value(QLatin1String("import")).toObject().value(QLatin1String("state")).toString();
                if (p.value(QLatin1String("uuid")).toString() == uuid &&
                    (state == QLatin1String("done") || state == QLatin1String("failed"))) {
                    return p;
                }
            }
            QTest::qWait(20);
        }
        return {};
    }

private:
    QString m_base;
    QByteArray m_token;
    QNetworkAccessManager m_nam;
};

// Serves files and inline bodies on loopback, as a playlist host would.
class SourceHost {
public:
    SourceHost() {
        m_server.route(QStringLiteral("/files/<arg>"), [](const QString& name) {
            const QByteArray body = readFile(dataFile(QStringLiteral("m3u/") + name));
            if (body.isEmpty()) {
                return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
            }
            return QHttpServerResponse("audio/x-mpegurl", body);
        });
        m_server.route(QStringLiteral("/inline/<arg>"), [this](const QString& name) {
            if (!m_inline.contains(name)) {
                return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
            }
            return QHttpServerResponse("audio/x-mpegurl", m_inline.value(name));
        });
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
    }
    void put(const QString& name, const QByteArray& body) { m_inline.insert(name, body); }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
    }
    QHttpServer& server() { return m_server; }

private:
    QHttpServer m_server;
    QHash<QString, QByteArray> m_inline;
    quint16 m_port = 0;
};

inline QJsonObject m3uProfile(const QString& name, const QString& url, bool isDefault = false) {
    return {{QStringLiteral("name"), name},
            {QStringLiteral("type"), QStringLiteral("m3u_url")},
            {QStringLiteral("m3u_url"), url},
            {QStringLiteral("is_default"), isDefault}};
}

inline int count(const QJsonObject& profile, const char* what) {
    return profile.value(QLatin1String("counts")).toObject().value(QLatin1String(what)).toInt(-1);
}

} // namespace svtest
