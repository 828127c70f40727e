#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QRandomGenerator>

#include <functional>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace solvane::test {

// One request as the fake service received it.
struct RecordedRequest {
    QByteArray method;
    QByteArray target;                    // request line target, as sent (encoded)
    QByteArray rawPath;                   // target without query, relative to the API base, still encoded
    QString path;                         // rawPath decoded
    QList<QPair<QString, QString>> query; // decoded, in the order sent
    QList<QPair<QByteArray, QByteArray>> headers; // names lower-cased, in the order sent
    QByteArray body;

    bool hasHeader(const QByteArray& name) const;
    QByteArray header(const QByteArray& name) const;
    std::optional<QString> queryValue(const QString& key) const;
    // A list value as sent ("channels=a%2Cb,c"): split at its bare commas, each part decoded.
    QStringList queryList(const QString& key) const;
    QJsonValue json() const; // the body as JSON (Undefined when it is not)
};

// What the fake answers to one request.
struct FakeResponse {
    enum class Kind { Answer, NoAnswer, Drop, Partial };
    Kind kind = Kind::Answer;
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0;
    qint64 declaredLength = -1; // the Content-Length sent; -1: the body's size
    qsizetype partialBytes = 0; // Partial: how much of the body is sent
    bool closeAfterPartial = false;

    // {"success": true, "data": data[, "meta": meta]}
    static FakeResponse ok(const QJsonValue& data = QJsonValue(QJsonValue::Null),
                           const QJsonObject& meta = {});
    // {"success": false, "error": {"code": code, "message": message}}
    static FakeResponse error(int status, const QString& code, const QString& message);
    static FakeResponse json(int status, const QByteArray& body);
    static FakeResponse raw(int status, const QByteArray& contentType, const QByteArray& body);
    // Reads the request and never answers; the connection stays open until the fake stops.
    static FakeResponse noAnswer();
    // Reads the request and closes the connection without a byte of answer.
    static FakeResponse drop();
    // Sends the status line, the headers and the first `bytes` of the body, then nothing more:
    // the connection stays open (a stalled answer) or is closed (a truncated one).
    FakeResponse& cutAfter(qsizetype bytes, bool close) {
        kind = Kind::Partial;
        partialBytes = bytes;
        closeAfterPartial = close;
        return *this;
    }
    // Announces another body length than the one sent.
    FakeResponse& declaring(qint64 length) {
        declaredLength = length;
        return *this;
    }
    FakeResponse& delayed(int ms) {
        delayMs = ms;
        return *this;
    }
};

// Chaos mode: a share of the answers a route gives are spoilt on purpose, picked by a seeded
// random generator so a failing run can be replayed.
struct Chaos {
    enum Kind { WrongShape, Truncated, Slow, ServerErrorBurst, KindCount };
    quint32 seed = 1;
    int percent = 50;    // share of answers spoilt
    int slowMs = 800;    // how late a slow answer comes
    int burstLength = 3; // a burst answers this many requests in a row with a 5xx
};

// A scripted Solvane service on 127.0.0.1 with a random port, inside the test process.
// Each test says what a method and path answers; every request is recorded. Paths are
// given relative to the API base ("/profiles"), encoded as on the wire. Unscripted
// requests get a 404 error envelope. The server stops by itself after `lifetimeMs`.
class FakeService : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<FakeResponse(const RecordedRequest&)>;

    explicit FakeService(QObject* parent = nullptr);
    ~FakeService() override;

    // Listens on 127.0.0.1 (port 0: a free one). Returns false when it cannot.
    bool start(quint16 port = 0, int lifetimeMs = 10 * 60 * 1000);
    // Stops listening and closes every connection, answered or not.
    void stop();
    bool isListening() const;
    quint16 port() const { return m_port; }
    // http://127.0.0.1:<port>/api/v2
    QUrl baseUrl() const;

    // The same answer every time.
    void on(const QByteArray& method, const QByteArray& path, FakeResponse response);
    // An answer made per request.
    void on(const QByteArray& method, const QByteArray& path, Handler handler);
    // Answers every request that no route matches.
    void setFallback(Handler handler);
    void clearRoutes();
    // Spoils answers from now on (nullopt: every answer as scripted again).
    void setChaos(std::optional<Chaos> chaos);
    // How many answers chaos spoilt, per kind.
    int spoilt(Chaos::Kind kind) const { return m_spoilt[kind]; }
    int spoiltTotal() const;

    QList<RecordedRequest> requests() const { return m_requests; }
    QList<RecordedRequest> requests(const QByteArray& method, const QByteArray& path) const;
    int count(const QByteArray& method, const QByteArray& path) const;
    void clearRequests() { m_requests.clear(); }

signals:
    void requestReceived(const solvane::test::RecordedRequest& request);

private:
    struct Connection;
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const FakeResponse& response);
    FakeResponse answerFor(const RecordedRequest& request);

    QTcpServer* m_server = nullptr;
    QTimer* m_lifetime = nullptr;
    quint16 m_port = 0;
    QHash<QByteArray, Handler> m_routes; // "METHOD path"
    Handler m_fallback;
    QList<RecordedRequest> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QHash<QTcpSocket*, bool> m_busy; // a request is being answered (delayed, or never)
    FakeResponse spoil(FakeResponse response);
    std::optional<Chaos> m_chaos;
    std::unique_ptr<QRandomGenerator> m_random;
    int m_burstLeft = 0;
    int m_spoilt[Chaos::KindCount] = {};
};

} // namespace solvane::test
