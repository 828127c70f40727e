#pragma once

#include <QCoreApplication>
#include <QJsonObject>
#include <QString>

#include <exception>
#include <string>

namespace solvane {

// The one error of the service layer. `message` is a sentence the screens show as it is.
class ApiFailure : public std::exception {
public:
    static constexpr const char* networkCode = "NETWORK";
    static constexpr const char* errorCode = "ERROR";

    ApiFailure(QString code, QString message, int status = 0, bool fromService = false,
               QJsonObject details = {})
        : m_code(std::move(code)), m_message(std::move(message)), m_status(status),
          m_fromService(fromService), m_details(std::move(details)), m_what(toString().toStdString()) {}

    // No connection, refused, timed out, broken socket.
    static ApiFailure network() {
        return ApiFailure(
            QString::fromLatin1(networkCode),
            QCoreApplication::translate("ApiFailure", "No internet connection. Please check your network."));
    }

    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }
    // The HTTP status of the answer this failure was made of; 0 when there was none.
    int status() const { return m_status; }
    // True when the service itself refused the request with an "error" object in its
    // envelope (as opposed to a network failure or an unreadable answer).
    bool isServiceError() const { return m_fromService; }
    bool isNetwork() const { return m_code == QLatin1String(networkCode); }
    // The "details" object of the service's error, empty when it sent none.
    const QJsonObject& details() const { return m_details; }

    QString toString() const {
        return QStringLiteral("ApiFailure(") + m_code + QStringLiteral(", ") + m_message + u')';
    }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_code;
    QString m_message;
    int m_status;
    bool m_fromService;
    QJsonObject m_details;
    std::string m_what;
};

} // namespace solvane
