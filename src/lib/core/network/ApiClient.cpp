#include "lib/core/network/ApiClient.h"

#include "BuildConfig.h"
#include "lib/core/database/SecureStore.h"
#include "lib/core/models/Json.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <memory>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcNetwork, "solvane.network")

namespace solvane {

struct ApiClient::Response {
    bool hasResponse = false; // an HTTP status arrived
    int status = 0;
    QJsonValue body; // Undefined unless the service declared and sent JSON
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    bool connectTimedOut = false;
    bool answerTimedOut = false;
    bool tooLarge = false;
};

namespace {

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const {
        if (reply) {
            reply->deleteLater();
        }
    }
};

// Kinds of transport failure that mean the service could not be reached at all.
bool isConnectionFailure(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

bool declaresJson(const QVariant& contentType) {
    const QString type = contentType.toString().section(u';', 0, 0).trimmed().toLower();
    return type == QLatin1String("application/json") || type.endsWith(QLatin1String("+json"));
}

bool isLoopback(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QByteArray encodeQuery(const Query& query) {
    QByteArray out;
    for (const auto& [key, value] : query) {
        if (!out.isEmpty()) {
            out += '&';
        }
        out += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

} // namespace

JsonBody JsonBody::fromObject(const QJsonObject& object) {
    return {json::serialize(object)};
}

PackageInfo PackageInfo::fromBuild() {
    return {QString::fromLatin1(build::version), QString::fromLatin1(build::buildNumber)};
}

ApiClient::ApiClient(SecureStore* store, QUrl baseUrl, Timings timings, QObject* parent)
    : QObject(parent), m_store(store), m_baseUrl(std::move(baseUrl)), m_timings(timings),
      m_network(new QNetworkAccessManager(this)),
      m_packageReader([] { return std::optional(PackageInfo::fromBuild()); }) {
    m_insecureBase = m_baseUrl.scheme() != QLatin1String("https") && !isLoopback(m_baseUrl.host());
    if (m_insecureBase) {
        qCCritical(lcNetwork) << "Refusing to talk to a service over plain http on a non-loopback host:"
                              << m_baseUrl.host();
    }
}

ApiClient::~ApiClient() = default;

QUrl ApiClient::defaultBaseUrl() {
    return QUrl(QString::fromLatin1(build::operatorUrl) + QStringLiteral("/api/v2"));
}

QString ApiClient::hostPlatform() {
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#else
    return QStringLiteral("linux");
#endif
}

void ApiClient::setPackageInfoReader(std::function<std::optional<PackageInfo>()> reader) {
    m_packageReader = std::move(reader);
}

QCoro::Task<> ApiClient::init() {
    std::optional<PackageInfo> info;
    try {
        info = m_packageReader ? m_packageReader() : std::nullopt;
    } catch (const std::exception& e) {
        qCWarning(lcNetwork) << "Could not read the package facts:" << e.what();
    }
    if (info) {
        m_version = info->version;
        bool ok = false;
        const int build = info->buildNumber.trimmed().toInt(&ok);
        m_build = ok ? build : 1;
    }
    m_platform = hostPlatform();
    co_return;
}

QCoro::Task<ApiClient::Response> ApiClient::perform(QByteArray verb, QString path, Query query,
                                                    QByteArray body, bool hasBody, QByteArray contentType) {
    if (m_insecureBase) {
        throw ApiFailure(QString::fromLatin1(ApiFailure::errorCode),
                         QCoreApplication::translate("ApiClient", "The service address must use https."));
    }
    QByteArray target = m_baseUrl.toEncoded(QUrl::StripTrailingSlash) + path.toUtf8();
    if (!query.isEmpty()) {
        target += '?' + encodeQuery(query);
    }
    QNetworkRequest request(QUrl::fromEncoded(target, QUrl::StrictMode));
    request.setRawHeader("Accept", "application/json");
    if (hasBody) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    }

    // The store's reads finish on the database's schedule: a client that went meanwhile (the
    // program closing) must not be touched again.
    QPointer<ApiClient> self(this);
    const auto ensureOpen = [&self] {
        if (!self) {
            throw std::runtime_error("The program is closing.");
        }
    };
    // The interceptor: tokens and install id are read for every request, never cached.
    std::optional<QString> token;
    if (m_tokenSource) {
        token = m_tokenSource();
    } else {
        token = co_await m_store->authToken();
        ensureOpen();
    }
    if (token && !token->isEmpty()) {
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    }
    const std::optional<QString> installId = co_await m_store->installId();
    ensureOpen();
    // Sent even when empty; a null value would remove the header instead.
    QByteArray deviceId = installId.value_or(QString()).toUtf8();
    if (deviceId.isNull()) {
        deviceId = QByteArray("");
    }
    request.setRawHeader("X-Device-Id", deviceId);
    request.setRawHeader("X-Platform", m_platform.toUtf8());
    request.setRawHeader("X-App-Version", m_version.toUtf8());
    request.setRawHeader("X-Build", QByteArray::number(m_build));

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply;
    if (verb == "GET") {
        reply.reset(m_network->get(request));
    } else if (verb == "POST") {
        reply.reset(m_network->post(request, body));
    } else if (hasBody) {
        reply.reset(m_network->sendCustomRequest(request, verb, body));
    } else {
        reply.reset(m_network->sendCustomRequest(request, verb));
    }

    // Two clocks: one for getting connected and the request out, one for the whole answer
    // from the request's last byte on, so an answer that stalls half way cannot hold its
    // caller (the sync engine) for the rest of the run. The answer's size is bounded too.
    Response response;
    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    QTimer answerTimer;
    answerTimer.setSingleShot(true);
    QNetworkReply* raw = reply.get();
    connect(&connectTimer, &QTimer::timeout, raw, [&response, raw] {
        response.connectTimedOut = true;
        raw->abort();
    });
    connect(&answerTimer, &QTimer::timeout, raw, [&response, raw] {
        response.answerTimedOut = true;
        raw->abort();
    });
    const auto sent = [&connectTimer, &answerTimer, timeout = m_timings.answerTimeout] {
        connectTimer.stop();
        if (!answerTimer.isActive()) {
            answerTimer.start(timeout);
        }
    };
    connect(raw, &QNetworkReply::requestSent, &connectTimer, sent);
    connect(raw, &QNetworkReply::metaDataChanged, &connectTimer, [&response, raw, sent] {
        sent();
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxAnswerBytes) {
            response.tooLarge = true;
            raw->abort();
        }
    });
    connect(raw, &QNetworkReply::downloadProgress, &connectTimer,
            [&response, raw, sent](qint64 received, qint64 total) {
                sent();
                if (received > maxAnswerBytes || total > maxAnswerBytes) {
                    response.tooLarge = true;
                    raw->abort();
                }
            });
    connect(raw, &QNetworkReply::encrypted, &connectTimer, [&connectTimer] { connectTimer.stop(); });
    connect(raw, &QNetworkReply::uploadProgress, &connectTimer, [&connectTimer](qint64 bytes, qint64) {
        if (bytes > 0) {
            connectTimer.stop(); // the body is on its way: the connection stands
        }
    });
    connectTimer.start(m_timings.connectTimeout);

    if (!raw->isFinished()) {
        co_await qCoro(raw, &QNetworkReply::finished);
    }
    connectTimer.stop();
    answerTimer.stop();

    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    response.error = raw->error();
    response.errorText = raw->error() == QNetworkReply::NoError ? QString() : raw->errorString();
    // An answer cut off part way (the connection closed, or aborted by a clock) is no answer.
    const bool cutOff = response.connectTimedOut || response.answerTimedOut || response.tooLarge ||
                        isConnectionFailure(response.error) ||
                        response.error == QNetworkReply::OperationCanceledError;
    response.hasResponse = status.isValid() && !cutOff;
    response.status = status.toInt();
    if (response.hasResponse && declaresJson(raw->header(QNetworkRequest::ContentTypeHeader))) {
        response.body = json::parse(raw->readAll()).value_or(QJsonValue(QJsonValue::Undefined));
    }
    co_return response;
}

void ApiClient::abortRequests() {
    for (QNetworkReply* reply : m_network->findChildren<QNetworkReply*>()) {
        if (reply->isRunning()) {
            reply->abort();
        }
    }
}

ApiFailure ApiClient::failureWithoutAnswer(const Response& response) {
    if (response.answerTimedOut) {
        return ApiFailure(QString::fromLatin1(ApiFailure::networkCode),
                          QCoreApplication::translate("ApiClient", "The service took too long to answer."));
    }
    if (response.tooLarge) {
        return ApiFailure(QString::fromLatin1(ApiFailure::errorCode),
                          QCoreApplication::translate("ApiClient", "The service's answer was too large."),
                          response.status);
    }
    return ApiFailure::network();
}

ApiFailure ApiClient::mapError(const Response& response) {
    if (response.body.isObject()) {
        const QJsonValue error = response.body.toObject().value(QStringLiteral("error"));
        if (error.isObject()) {
            const QJsonObject e = error.toObject();
            const QJsonValue code = e.value(QStringLiteral("code"));
            const QJsonValue message = e.value(QStringLiteral("message"));
            return ApiFailure(code.isNull() || code.isUndefined() ? QString::fromLatin1(ApiFailure::errorCode)
                                                                  : json::text(code),
                              message.isNull() || message.isUndefined()
                                  ? QCoreApplication::translate("ApiClient", "Something went wrong.")
                                  : json::text(message),
                              response.status, true, e.value(QStringLiteral("details")).toObject());
        }
    }
    return ApiFailure(
        QString::fromLatin1(ApiFailure::errorCode),
        QCoreApplication::translate("ApiClient", "Unexpected server response (%1).").arg(response.status),
        response.status);
}

namespace {
bool succeeded(const QJsonValue& body) {
    return body.isObject() && body.toObject().value(QStringLiteral("success")) == QJsonValue(true);
}
} // namespace

QCoro::Task<QJsonValue> ApiClient::send(QByteArray verb, QString path, Query query, QByteArray body,
                                        bool hasBody, QByteArray contentType) {
    const Response response = co_await perform(verb, path, query, body, hasBody, contentType);
    if (!response.hasResponse) {
        qCWarning(lcNetwork) << verb << path << "failed:" << response.error << response.errorText;
        if (response.answerTimedOut || response.tooLarge || response.connectTimedOut ||
            isConnectionFailure(response.error)) {
            throw failureWithoutAnswer(response);
        }
        // Qt's own words (a TLS detail, a proxy's) are logged above; they are not in the display language.
        throw ApiFailure(QString::fromLatin1(ApiFailure::networkCode),
                         QCoreApplication::translate("ApiClient", "Request failed."));
    }
    if (response.status < 500 && succeeded(response.body)) {
        co_return response.body.toObject().value(QStringLiteral("data"));
    }
    ApiFailure failure = mapError(response);
    qCWarning(lcNetwork) << verb << path << "refused:" << response.status << failure.code();
    throw failure;
}

// The public calls are plain functions that hand plain values to the coroutines.
QCoro::Task<QJsonValue> ApiClient::get(QString path, Query query) {
    return send(QByteArrayLiteral("GET"), std::move(path), std::move(query), QByteArray(), false);
}

QCoro::Task<QJsonValue> ApiClient::postData(QString path, QByteArray data, QByteArray contentType,
                                            Query query) {
    return send(QByteArrayLiteral("POST"), std::move(path), std::move(query), std::move(data), true,
                std::move(contentType));
}

QCoro::Task<QJsonValue> ApiClient::post(QString path, std::optional<JsonBody> body) {
    const bool hasBody = body.has_value();
    return send(QByteArrayLiteral("POST"), std::move(path), Query(), hasBody ? body->json : QByteArray(),
                hasBody);
}

QCoro::Task<QJsonValue> ApiClient::patch(QString path, JsonBody body) {
    return send(QByteArrayLiteral("PATCH"), std::move(path), Query(), body.json, true);
}

QCoro::Task<QJsonValue> ApiClient::del(QString path) {
    return send(QByteArrayLiteral("DELETE"), std::move(path), Query(), QByteArray(), false);
}

QCoro::Task<Envelope> ApiClient::getEnvelope(QString path, Query query) {
    const Response response = co_await perform(QByteArrayLiteral("GET"), path, query, QByteArray(), false);
    if (!response.hasResponse) {
        qCWarning(lcNetwork) << "GET" << path << "failed:" << response.error << response.errorText;
        throw failureWithoutAnswer(response);
    }
    if (response.status < 500 && succeeded(response.body)) {
        const QJsonObject body = response.body.toObject();
        const QJsonValue meta = body.value(QStringLiteral("meta"));
        co_return Envelope{body.value(QStringLiteral("data")),
                           meta.isObject() ? meta.toObject() : QJsonObject()};
    }
    ApiFailure failure = mapError(response);
    qCWarning(lcNetwork) << "GET" << path << "refused:" << response.status << failure.code();
    throw failure;
}

} // namespace solvane
