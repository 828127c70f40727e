#pragma once

#include "FakeService.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

#include <functional>

namespace solvane::test {

// The sync side of the fake service: accepts pushed operations (recording every
// client_op_id, in order), answers a growing sync_version, and serves pulls.
struct FakeSyncState {
    QList<QJsonObject> ops;       // every operation pushed, in arrival order
    QSet<QString> distinctOpIds;
    qint64 version = 0;
    int pushes = 0;
    int pulls = 0;
    bool answerVersion = true;    // push answers carry "sync_version"
    // Refuse a push (error envelope) when this says so.
    std::function<bool(const QJsonArray& ops)> refuse;
    // What a pull answers: data and meta. Default: nothing changed, current version.
    std::function<FakeResponse(qint64 since)> pullAnswer;

    void install(FakeService& fake) {
        fake.on("POST", "/sync", FakeService::Handler([this](const RecordedRequest& request) {
            const QJsonArray sent = request.json().toObject().value(QStringLiteral("ops")).toArray();
            if (refuse && refuse(sent)) {
                return FakeResponse::error(422, QStringLiteral("INVALID_OP"), QStringLiteral("Operation refused."));
            }
            ++pushes;
            for (const QJsonValue& op : sent) {
                ops.append(op.toObject());
                distinctOpIds.insert(op.toObject().value(QStringLiteral("client_op_id")).toString());
            }
            ++version;
            return answerVersion ? FakeResponse::ok(QJsonObject{{QStringLiteral("sync_version"), version}})
                                 : FakeResponse::ok(QJsonObject{});
        }));
        fake.on("GET", "/sync", FakeService::Handler([this](const RecordedRequest& request) {
            ++pulls;
            const qint64 since = request.queryValue(QStringLiteral("since")).value_or(QString()).toLongLong();
            if (pullAnswer) {
                return pullAnswer(since);
            }
            return FakeResponse::ok(QJsonObject{}, QJsonObject{{QStringLiteral("sync_version"), version}});
        }));
    }

    QStringList refs() const {
        QStringList out;
        for (const QJsonObject& op : ops) {
            out << op.value(QStringLiteral("payload")).toObject().value(QStringLiteral("item_ref")).toString();
        }
        return out;
    }
};

} // namespace solvane::test
