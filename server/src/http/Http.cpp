#include "http/Http.h"

#include <QJsonDocument>

namespace solvane::server {

QByteArray Request::header(QByteArrayView name) const {
    for (const auto& [k, v] : headers) {
        if (k.size() == name.size() && qstrnicmp(k.constData(), name.data(), size_t(k.size())) == 0) {
            return v;
        }
    }
    return {};
}

QString Request::queryValue(const QString& key) const {
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

QJsonObject Request::jsonBody() const {
    if (body.trimmed().isEmpty()) {
        return {};
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &pe);
    if (pe.error != QJsonParseError::NoError) {
        throw errors::badRequest(QStringLiteral("The request body is not valid JSON."));
    }
    if (!doc.isObject()) {
        throw errors::badRequest(QStringLiteral("The request body must be a JSON object."));
    }
    return doc.object();
}

namespace errors {
ApiError notFound(const QString& what) {
    return ApiError(404, QStringLiteral("NOT_FOUND"), what);
}
ApiError unauthorized() {
    return ApiError(401, QStringLiteral("UNAUTHORIZED"),
                    QStringLiteral("Your session is not valid. Please sign in again."));
}
ApiError validation(const QString& message, const QJsonObject& fields) {
    QJsonObject details;
    if (!fields.isEmpty()) {
        details.insert(QStringLiteral("fields"), fields);
    }
    return ApiError(422, QStringLiteral("VALIDATION_ERROR"), message, details);
}
ApiError badRequest(const QString& message) {
    return ApiError(400, QStringLiteral("BAD_REQUEST"), message);
}
ApiError conflict(const QString& code, const QString& message) {
    return ApiError(409, code, message);
}
} // namespace errors

QString addressKey(const QHostAddress& address) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4) {
        return QHostAddress(v4).toString();
    }
    if (address.protocol() != QAbstractSocket::IPv6Protocol) {
        return address.toString();
    }
    Q_IPV6ADDR a = address.toIPv6Address();
    for (int i = 8; i < 16; ++i) {
        a[i] = 0;
    }
    return QHostAddress(a).toString() + QStringLiteral("/64");
}

Response ok(const QJsonValue& data, const QJsonObject& meta) {
    QJsonObject env;
    env.insert(QStringLiteral("success"), true);
    env.insert(QStringLiteral("data"), data);
    if (!meta.isEmpty()) {
        env.insert(QStringLiteral("meta"), meta);
    }
    Response r;
    r.body = QJsonDocument(env).toJson(QJsonDocument::Compact);
    return r;
}

Response fail(int status, const QString& code, const QString& message, const QJsonObject& details) {
    QJsonObject err;
    err.insert(QStringLiteral("code"), code);
    err.insert(QStringLiteral("message"), message);
    if (!details.isEmpty()) {
        err.insert(QStringLiteral("details"), details);
    }
    QJsonObject env;
    env.insert(QStringLiteral("success"), false);
    env.insert(QStringLiteral("data"), QJsonValue::Null);
    env.insert(QStringLiteral("error"), err);
    Response r;
    r.status = status;
    r.body = QJsonDocument(env).toJson(QJsonDocument::Compact);
    return r;
}

} // namespace solvane::server
