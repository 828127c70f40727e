#pragma once

#include "lib/core/network/ApiFailure.h"
#include "lib/core/util/Timings.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPair>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace solvane {

class SecureStore;

// Query parameters in the order they are sent; values are already in their text form.
using Query = QList<QPair<QString, QString>>;

// A request body: JSON text of an object, written by JsonObjectWriter (member order kept)
// or from a QJsonObject.
struct JsonBody {
    QByteArray json;
    static JsonBody fromObject(const QJsonObject& object);
};

// "data" and a copy of "meta" (an empty object when the answer has none).
struct Envelope {
    QJsonValue data;
    QJsonObject meta;
};

// The program's package facts as sent to the service.
struct PackageInfo {
    QString version;
    QString buildNumber;
    static PackageInfo fromBuild();
};

// The one gateway to the service's JSON API. Adds the identity headers to every request
// (tokens and install id read afresh from the store each time), unwraps the envelope and
// turns every failure into an ApiFailure.
class ApiClient : public QObject {
    Q_OBJECT
public:
    ApiClient(SecureStore* store, QUrl baseUrl = defaultBaseUrl(), Timings timings = {},
              QObject* parent = nullptr);
    ~ApiClient() override;

    // Answers larger than this are cut off and fail: no answer of the API comes near it.
    static constexpr qint64 maxAnswerBytes = 32 * 1024 * 1024;

    // The operator's address + "/api/v2".
    static QUrl defaultBaseUrl();
    // The system the program runs on: "linux", "windows" or "macos".
    static QString hostPlatform();

    // Takes version and build from the package facts (build 1 when the build number is not
    // an integer; both kept when the facts cannot be read) and the platform from the system.
    QCoro::Task<> init();
    // Where init() reads the package facts; a reader that returns nothing (or throws) has
    // failed. The default reads the facts fixed at build time.
    void setPackageInfoReader(std::function<std::optional<PackageInfo>()> reader);

    // Where the bearer token comes from instead of the store: a client of a device that exists
    // only for a moment and keeps its token in memory. Without it, the store's is sent.
    void setTokenSource(std::function<std::optional<QString>()> source) { m_tokenSource = std::move(source); }

    QCoro::Task<QJsonValue> get(QString path, Query query = {});
    QCoro::Task<QJsonValue> post(QString path, std::optional<JsonBody> body = std::nullopt);
    QCoro::Task<QJsonValue> patch(QString path, JsonBody body);
    // A body that is not JSON (a file), sent as it is with its content type.
    QCoro::Task<QJsonValue> postData(QString path, QByteArray data, QByteArray contentType, Query query = {});
    QCoro::Task<QJsonValue> del(QString path);
    QCoro::Task<Envelope> getEnvelope(QString path, Query query = {});

    // Aborts every request in flight; each fails as a network failure. Used when quitting.
    void abortRequests();

    QString platform() const { return m_platform; }
    QString version() const { return m_version; }
    int build() const { return m_build; }
    bool isTv() const { return m_platform == QLatin1String("androidtv"); }
    QUrl baseUrl() const { return m_baseUrl; }

private:
    struct Response;
    QCoro::Task<Response> perform(QByteArray verb, QString path, Query query, QByteArray body, bool hasBody,
                                  QByteArray contentType = QByteArrayLiteral("application/json"));
    QCoro::Task<QJsonValue> send(QByteArray verb, QString path, Query query, QByteArray body, bool hasBody,
                                 QByteArray contentType = QByteArrayLiteral("application/json"));
    static ApiFailure mapError(const Response& response);
    static ApiFailure failureWithoutAnswer(const Response& response);

    SecureStore* m_store;
    QUrl m_baseUrl;
    Timings m_timings;
    QNetworkAccessManager* m_network;
    std::function<std::optional<PackageInfo>()> m_packageReader;
    std::function<std::optional<QString>()> m_tokenSource;
    bool m_insecureBase = false;
    QString m_platform = QStringLiteral("android");
    QString m_version = QStringLiteral("1.0.0");
    int m_build = 1;
};

} // namespace solvane
