#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <stdexcept>

class QThread;

namespace solvane {

// A statement that failed, or a file that could not be opened or has an unknown schema.
class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One statement's outcome: the selected rows (column name -> value), the id of an insert,
// and how many rows a write touched.
struct SqlResult {
    QList<QVariantMap> rows;
    qint64 lastInsertId = -1;
    int rowsAffected = 0;
};

namespace detail {
class DatabaseWorker;
}

// The program's one local SQLite database. A single connection lives on a background
// worker thread; statements run there one at a time in the order they were issued, and
// callers on the UI thread await them without ever blocking.
class AppDatabase : public QObject {
    Q_OBJECT
public:
    static constexpr int schemaVersion = 1;
    static constexpr const char* fileName = "solvane.sqlite";

    // `filePath` empty means "solvane.sqlite" in the per-user application-data folder,
    // asked of the platform when the first statement runs.
    explicit AppDatabase(QString filePath = {}, QObject* parent = nullptr);
    ~AppDatabase() override;

    // The file in use (known once the database has been opened, or when given).
    QString filePath() const;
    static QString defaultFilePath();

    // Runs one statement with positional (?) bindings. Throws DatabaseError on failure.
    QCoro::Task<SqlResult> execute(QString sql, QVariantList binds = {});

    QCoro::Task<std::optional<QString>> getSetting(QString key);
    QCoro::Task<> setSetting(QString key, QString value);
    QCoro::Task<> deleteSetting(QString key);

    // Finishes the statements already issued, closes the connection and stops the worker.
    // Statements issued afterwards fail.
    void close();

private:
    QString m_filePath;
    QThread* m_thread = nullptr;
    detail::DatabaseWorker* m_worker = nullptr;
    bool m_closed = false;
};

} // namespace solvane
