/*
 * Runs SQL on a thread of its own and hands the results to coroutines. execute() posts each
 * statement to a worker, which runs it on the single connection and fulfils a promise; the caller
 * then resumes with the rows or a DatabaseError. The first statement opens the connection and
 * creates or checks the schema. The settings calls go through execute() as well. close() drains
 * the queue, closes the connection and ends the thread, and statements issued after it are
 * refused.
 */
#include "lib/core/database/AppDatabase.h"

#include "lib/core/database/Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QLoggingCategory>
#include <QPromise>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

#include <QCoro/QCoroFuture>

Q_LOGGING_CATEGORY(lcDatabase, "solvane.database")

namespace solvane {

namespace detail {

// Carries a failure across the threads as text; execute() turns it into an exception on the
// caller's side.
struct Outcome {
    SqlResult result;
    QString error; // empty on success
};

// Lives on the database thread and owns the one connection.
class DatabaseWorker : public QObject {
public:
    explicit DatabaseWorker(QString filePath) : m_filePath(std::move(filePath)) {}

    QString filePath() const { return m_filePath; }

    // Must run on the database thread, because Qt allows a connection to be used only on the
    // thread that made it. That is also why it is opened here and not in the constructor.
    Outcome run(const QString& sql, const QVariantList& binds) {
        if (QString error = ensureOpen(); !error.isEmpty()) {
            return {{}, error};
        }
        QSqlQuery query(QSqlDatabase::database(m_connection, false));
        if (!query.prepare(sql)) {
            return {{}, query.lastError().text()};
        }
        // Values are bound by position, so their order must match the question marks in the
        // statement.
        for (const QVariant& value : binds) {
            query.addBindValue(value);
        }
        if (!query.exec()) {
            return {{}, query.lastError().text()};
        }
        Outcome outcome;
        if (query.isSelect()) {
            const QSqlRecord record = query.record();
            while (query.next()) {
                QVariantMap row;
                for (int i = 0; i < record.count(); ++i) {
                    // Rows are keyed by column name: if a query returns two columns of the same
                    // name, the later one replaces the earlier. Give such columns aliases.
                    row.insert(record.fieldName(i), query.value(i));
                }
                outcome.result.rows.append(std::move(row));
            }
        } else {
            outcome.result.rowsAffected = query.numRowsAffected();
            const QVariant id = query.lastInsertId();
            // -1 stands for "no id". SQLite keeps the last id per connection, so the value means
            // something only after an INSERT.
            outcome.result.lastInsertId = id.isValid() ? id.toLongLong() : -1;
        }
        return outcome;
    }

    void shutdown() {
        if (!m_connection.isEmpty()) {
            {
                // The inner scope destroys this handle before removeDatabase() runs; Qt requires
                // that no handle to the connection is left by then.
                QSqlDatabase db = QSqlDatabase::database(m_connection, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(m_connection);
            m_connection.clear();
        }
    }

private:
    // Returns an empty text on success. After a failure m_connection stays empty, so the next
    // statement tries to open the file again.
    QString ensureOpen() {
        if (!m_connection.isEmpty()) {
            return {};
        }
        if (m_filePath.isEmpty()) {
            m_filePath = AppDatabase::defaultFilePath();
        }
        const QFileInfo info(m_filePath);
        if (!QDir().mkpath(info.absolutePath())) {
            return QStringLiteral("Could not create the folder %1").arg(info.absolutePath());
        }
        // Connection names are shared by the whole process, and adding one under a name in use
        // replaces it. A random name keeps two databases apart.
        const QString name = QStringLiteral("solvane-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QString error;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(m_filePath);
            if (!db.open()) {
                error = QStringLiteral("Could not open %1: %2").arg(m_filePath, db.lastError().text());
            } else {
                useWriteAheadLog(db);
                error = prepareSchema(db);
                if (!error.isEmpty()) {
                    db.close();
                }
            }
        }
        if (!error.isEmpty()) {
            QSqlDatabase::removeDatabase(name);
            qCWarning(lcDatabase) << error;
            return error;
        }
        m_connection = name;
        return {};
    }

    // With a write-ahead log a commit costs one sync of the log instead of the three a
    // rollback journal needs, and readers never wait for a writer. FULL keeps a committed
    // change through a power cut. A file system without shared memory keeps the journal it has.
    static void useWriteAheadLog(QSqlDatabase& db) {
        QSqlQuery query(db);
        // SQLite answers with the mode now in force instead of failing, so the returned row has to
        // be read. A refusal is only logged.
        if (!query.exec(QStringLiteral("PRAGMA journal_mode = WAL")) || !query.next() ||
            query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
            qCInfo(lcDatabase) << "The database keeps a rollback journal:" << query.lastError().text();
        }
        query.exec(QStringLiteral("PRAGMA synchronous = FULL"));
    }

    static QString prepareSchema(QSqlDatabase& db) {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
            return QStringLiteral("Could not read the database version: %1").arg(query.lastError().text());
        }
        const int version = query.value(0).toInt();
        if (version == AppDatabase::schemaVersion) {
            return {};
        }
        // A new file reports version 0 and is set up below. Any other foreign version is refused
        // before a table is touched.
        if (version != 0) {
            return QStringLiteral("The database file has version %1, but this version of Solvane reads "
                                  "only version %2.")
                .arg(version)
                .arg(AppDatabase::schemaVersion);
        }
        const QStringList all = schema::tableStatements() + schema::indexStatements();
        for (const QString& statement : all) {
            if (!query.exec(statement)) {
                return QStringLiteral("Could not create the database: %1").arg(query.lastError().text());
            }
        }
        // Recorded last, so a file that carries the version has been through every statement.
        if (!query.exec(QStringLiteral("PRAGMA user_version = %1").arg(AppDatabase::schemaVersion))) {
            return QStringLiteral("Could not record the database version: %1").arg(query.lastError().text());
        }
        return {};
    }

    QString m_filePath;
    QString m_connection;
};

} // namespace detail

AppDatabase::AppDatabase(QString filePath, QObject* parent)
    : QObject(parent), m_filePath(std::move(filePath)), m_thread(new QThread),
      m_worker(new detail::DatabaseWorker(m_filePath)) {
    m_thread->setObjectName(QStringLiteral("solvane-database"));
    m_worker->moveToThread(m_thread);
    m_thread->start();
}

AppDatabase::~AppDatabase() {
    close();
    delete m_thread;
}

QString AppDatabase::defaultFilePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QString::fromLatin1(fileName));
}

QString AppDatabase::filePath() const {
    return m_filePath.isEmpty() ? defaultFilePath() : m_filePath;
}

QCoro::Task<SqlResult> AppDatabase::execute(QString sql, QVariantList binds) {
    if (m_closed) {
        throw DatabaseError("The database is closed.");
    }
    // Shared because a QPromise cannot be copied, and both this coroutine and the queued call need
    // it.
    auto promise = std::make_shared<QPromise<detail::Outcome>>();
    QFuture<detail::Outcome> future = promise->future();
    promise->start();
    detail::DatabaseWorker* worker = m_worker;
    // Queued calls to one object on one thread run in the order they were posted, so
    // statements execute one at a time in the order issued.
    QMetaObject::invokeMethod(
        worker,
        [worker, promise, sql = std::move(sql), binds = std::move(binds)]() {
            promise->addResult(worker->run(sql, binds));
            promise->finish();
        },
        Qt::QueuedConnection);
    // From here on only locals are used, so a result that arrives after close() does not touch the
    // object.
    detail::Outcome outcome = co_await future;
    if (!outcome.error.isEmpty()) {
        throw DatabaseError(outcome.error.toStdString());
    }
    co_return std::move(outcome.result);
}

// g++ 12 cannot build braced lists (std::initializer_list) inside coroutines; the bind
// lists below are made by a plain function instead.
namespace {
const QString selectSetting = QStringLiteral("SELECT \"value\" FROM \"settings\" WHERE \"key\" = ?");
const QString upsertSetting =
    QStringLiteral("INSERT INTO \"settings\" (\"key\", \"value\") VALUES (?, ?) "
                   "ON CONFLICT (\"key\") DO UPDATE SET \"value\" = excluded.\"value\"");
const QString removeSetting = QStringLiteral("DELETE FROM \"settings\" WHERE \"key\" = ?");
const QString valueColumn = QStringLiteral("value");
QVariantList bindList(const QVariant& a, const QVariant& b = {}) {
    QVariantList list;
    list.append(a);
    // Leaves the second value out when it was not given: one bind for reading and deleting, two
    // for the upsert. A null QString still counts as given.
    if (b.isValid()) {
        list.append(b);
    }
    return list;
}
} // namespace

// An absent key gives no value, while a stored empty text gives an empty one.
QCoro::Task<std::optional<QString>> AppDatabase::getSetting(QString key) {
    const SqlResult result = co_await execute(selectSetting, bindList(key));
    std::optional<QString> value;
    if (!result.rows.isEmpty()) {
        value = result.rows.first().value(valueColumn).toString();
    }
    co_return value;
}

QCoro::Task<> AppDatabase::setSetting(QString key, QString value) {
    // A null QString would bind as SQL NULL; an empty value is still a value.
    if (value.isNull()) {
        value = QString::fromLatin1("");
    }
    co_await execute(upsertSetting, bindList(key, value));
}

QCoro::Task<> AppDatabase::deleteSetting(QString key) {
    co_await execute(removeSetting, bindList(key));
}

void AppDatabase::close() {
    if (m_closed) {
        return;
    }
    // Set first, so execute() refuses new statements while the queue drains.
    m_closed = true;
    detail::DatabaseWorker* worker = m_worker;
    // Runs after every statement already queued, so nothing issued before close is lost.
    QMetaObject::invokeMethod(
        worker,
        [worker]() {
            worker->shutdown();
            // Deleted on its own thread, after the connection is closed. The blocking call returns
            // only then, so close() must not be called from the database thread, where it would
            // wait for itself.
            delete worker;
        },
        Qt::BlockingQueuedConnection);
    m_worker = nullptr;
    m_thread->quit();
    m_thread->wait();
}

} // namespace solvane
