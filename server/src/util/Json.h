#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>

namespace solvane::server::json {

// Text form of a value as sources send it: numbers as their digits, null and
// missing as empty.
QString text(const QJsonValue& v);
// Integers that may come as numbers or as text; "" and null give `fallback`.
qint64 integer(const QJsonValue& v, qint64 fallback = 0, bool* ok = nullptr);
// Decimals that may come as numbers or text; anything unreadable gives null.
QVariant decimal(const QJsonValue& v);
QJsonValue orNull(const QString& s);
QJsonValue orNull(const QVariant& v);
// FNV-1a, 64 bit, as 16 hex digits: stable references from addresses.
QString stableId(QStringView s);

} // namespace solvane::server::json
