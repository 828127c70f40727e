#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <stdexcept>

namespace solvane::server {

// Who is calling, once the bearer token has been checked.
struct Caller {
    qint64 accountId = 0;
    qint64 deviceId = 0;
    QString deviceUuid;
    QString tokenKind;
};

struct Request {
    QByteArray method;
    QString path;       // below the API base, e.g. "/profiles/abc"
    QStringList params; // values of the ":name" segments, in order
    QUrlQuery query;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QHostAddress peer;
    Caller caller;

    QByteArray header(QByteArrayView name) const;
    QString queryValue(const QString& key) const;
    bool hasQuery(const QString& key) const { return query.hasQueryItem(key); }
    // The body as a JSON object; an empty body is an empty object. Throws a 400
    // ApiError for anything that is not a JSON object.
    QJsonObject jsonBody() const;
};

struct Response {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
};

// Thrown by handlers; becomes an error envelope with this status.
struct ApiError : std::runtime_error {
    ApiError(int status, QString code, QString message, QJsonObject details = {})
        : std::runtime_error(message.toStdString()), status(status), code(std::move(code)),
          message(std::move(message)), details(std::move(details)) {}
    int status;
    QString code;
    QString message;
    QJsonObject details;
};

namespace errors {
ApiError notFound(const QString& what = QStringLiteral("Not found."));
ApiError unauthorized();
ApiError validation(const QString& message, const QJsonObject& fields = {});
ApiError badRequest(const QString& message);
ApiError conflict(const QString& code, const QString& message);
} // namespace errors

// The client a connection cap or a rate limit counts: an IPv4 address, or the /64
// an IPv6 address is in (one host usually has a whole /64 to pick from); an
// IPv4-mapped IPv6 address counts as IPv4. Text, e.g. "203.0.113.7" or "2001:db8:1:2::/64".
QString addressKey(const QHostAddress& address);

Response ok(const QJsonValue& data, const QJsonObject& meta = {});
Response fail(int status, const QString& code, const QString& message, const QJsonObject& details = {});

} // namespace solvane::server
