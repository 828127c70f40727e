#pragma once

#include "FakeService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

#include <functional>

namespace solvane::test {

// The sync side of the fake service: accepts pushed operations (recording every
// client_op_id, in order), answers a growing sync_version, and serves pulls.
struct FakeSyncState {
    QList<QJsonObject> ops; // every operation pushed, in arrival order
    QSet<QString> distinctOpIds;
    qint64 version = 0;
    int pushes = 0;
    int pulls = 0;
    bool answerVersion = true; // push answers carry "sync_version"
    // Operations to refuse by name: a 422 whose error "details" list them under "rejected",
    // as {"client_op_id", "reason"}; nothing of that push is applied.
    std::function<QStringList(const QJsonArray& ops)> refuse;
    // Answers 413 to a push of more operations than this (0: no limit).
    int maxOpsPerPush = 0;
    // What a pull answers: data and meta. Default: nothing changed, current version.
    std::function<FakeResponse(qint64 since)> pullAnswer;

    void install(FakeService& fake) {
        fake.on(
            "POST", "/sync", FakeService::Handler([this](const RecordedRequest& request) {
                const QJsonArray sent = request.json().toObject().value(QStringLiteral("ops")).toArray();
                if (maxOpsPerPush > 0 && sent.size() > maxOpsPerPush) {
                    return FakeResponse::error(413, QStringLiteral("PAYLOAD_TOO_LARGE"),
                                               QStringLiteral("The request body is too large."));
                }
                if (refuse) {
                    const QStringList refused = refuse(sent);
                    if (!refused.isEmpty()) {
                        QJsonArray rejected;
                        for (const QString& id : refused) {
                            rejected.append(
                                QJsonObject{{QStringLiteral("client_op_id"), id},
                                            {QStringLiteral("reason"), QStringLiteral("unknown profile")}});
                        }
                        const QJsonObject body{
                            {QStringLiteral("success"), false},
                            {QStringLiteral("error"),
                             QJsonObject{{QStringLiteral("code"), QStringLiteral("INVALID_OP")},
                                         {QStringLiteral("message"), QStringLiteral("Operation refused.")},
                                         {QStringLiteral("details"),
                                          QJsonObject{{QStringLiteral("rejected"), rejected}}}}}};
                        return FakeResponse::json(422, QJsonDocument(body).toJson(QJsonDocument::Compact));
                    }
                }
                ++pushes;
                for (const QJsonValue& op : sent) {
                    ops.append(op.toObject());
                    distinctOpIds.insert(op.toObject().value(QStringLiteral("client_op_id")).toString());
                }
                ++version;
                return answerVersion
                           ? FakeResponse::ok(QJsonObject{{QStringLiteral("sync_version"), version}})
                           : FakeResponse::ok(QJsonObject{});
            }));
        fake.on("GET", "/sync", FakeService::Handler([this](const RecordedRequest& request) {
                    ++pulls;
                    const qint64 since =
                        request.queryValue(QStringLiteral("since")).value_or(QString()).toLongLong();
                    if (pullAnswer) {
                        return pullAnswer(since);
                    }
                    return FakeResponse::ok(QJsonObject{},
                                            QJsonObject{{QStringLiteral("sync_version"), version}});
                }));
    }

    QStringList refs() const {
        QStringList out;
        for (const QJsonObject& op : ops) {
            out << op.value(QStringLiteral("payload"))
                       .toObject()
                       .value(QStringLiteral("item_ref"))
                       .toString();
        }
        return out;
    }
};

} // namespace solvane::test
