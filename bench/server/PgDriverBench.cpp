// Reads the same rows from PostgreSQL through Qt's QPSQL driver and through
// libpq directly: a point lookup by key and a 50-row page, as the server's
// request paths do. Prints figures only.
//
// Usage: solvane-pg-driver-bench postgresql://user@/db?host=/socket/dir [--rows N] [--lookups N]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

#include <libpq-fe.h>

#include <cstdio>
#include <random>

namespace {

PGconn* connectPq(const QString& url) {
    PGconn* c = PQconnectdb(url.toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "libpq: %s\n", PQerrorMessage(c));
        std::exit(1);
    }
    return c;
}

void execPq(PGconn* c, const char* sql) {
    PGresult* r = PQexec(c, sql);
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "libpq: %s\n", PQresultErrorMessage(r));
        std::exit(1);
    }
    PQclear(r);
}

const char* kPoint =
    "SELECT id, kind, position, external_id, name, image, url, year, rating, extra FROM bench_items "
    "WHERE id=$1";
const char* kPage =
    "SELECT id, kind, position, external_id, name, image, url, year, rating, extra FROM bench_items "
    "WHERE position>=$1 AND position<$2 ORDER BY position";

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s postgresql://... [--rows N] [--lookups N]\n", argv[0]);
        return 2;
    }
    const QString url = args[1];
    int rows = 100000, lookups = 20000;
    for (int i = 2; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows")) {
            rows = args.value(++i).toInt();
        } else if (args[i] == QLatin1String("--lookups")) {
            lookups = args.value(++i).toInt();
        }
    }
    PGconn* pq = connectPq(url);
    execPq(pq, "DROP TABLE IF EXISTS bench_items");
    execPq(pq,
           "CREATE TABLE bench_items(id BIGINT PRIMARY KEY, kind BIGINT, position BIGINT UNIQUE, external_id "
           "TEXT, name TEXT, image TEXT, url TEXT, year BIGINT, rating DOUBLE PRECISION, extra TEXT)");
    const QByteArray fill =
        "INSERT INTO bench_items SELECT g, 0, g, 'ref' || g, 'Channel ' || g, "
        "'http://example.com/logo/' || g || '.png', 'http://example.com/live/' || g || '.ts', "
        "2000 + g % 20, 7.5, NULL FROM generate_series(0, " +
        QByteArray::number(rows - 1) + ") g";
    execPq(pq, fill.constData());
    execPq(pq, "ANALYZE bench_items");

    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(0, rows - 1);
    std::vector<int> keys(static_cast<size_t>(lookups));
    for (int& k : keys) {
        k = pick(rng);
    }

    // libpq: prepared once, parameters and results as text.
    PGresult* prep = PQprepare(pq, "point", kPoint, 1, nullptr);
    PQclear(prep);
    prep = PQprepare(pq, "page", kPage, 2, nullptr);
    PQclear(prep);
    qint64 checksum = 0;
    QElapsedTimer t;
    t.start();
    for (int k : keys) {
        const QByteArray v = QByteArray::number(k);
        const char* values[1] = {v.constData()};
        PGresult* r = PQexecPrepared(pq, "point", 1, values, nullptr, nullptr, 0);
        checksum += PQgetlength(r, 0, 4);
        PQclear(r);
    }
    const double pqPoint = double(t.nsecsElapsed()) / 1e3 / lookups;
    t.restart();
    const int pages = lookups / 10;
    for (int i = 0; i < pages; ++i) {
        const QByteArray from = QByteArray::number(keys[size_t(i)] % (rows - 50));
        const QByteArray to = QByteArray::number(keys[size_t(i)] % (rows - 50) + 50);
        const char* values[2] = {from.constData(), to.constData()};
        PGresult* r = PQexecPrepared(pq, "page", 2, values, nullptr, nullptr, 0);
        for (int row = 0; row < PQntuples(r); ++row) {
            checksum += PQgetlength(r, row, 4);
        }
        PQclear(r);
    }
    const double pqPage = double(t.nsecsElapsed()) / 1e3 / pages;

    // Qt's driver: the same statements, prepared once, forward-only.
    const QUrl u(url);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench"));
    if (!db.isValid()) {
        std::printf("libpq: point lookup %.1f us, 50-row page %.1f us; QPSQL driver not installed\n", pqPoint,
                    pqPage);
        return 0;
    }
    db.setDatabaseName(u.path().mid(1));
    db.setUserName(u.userName());
    db.setHostName(QUrlQuery(u).queryItemValue(QStringLiteral("host")));
    if (!db.open()) {
        std::fprintf(stderr, "QPSQL: %s\n", qPrintable(db.lastError().text()));
        return 1;
    }
    QSqlQuery point(db), page(db);
    point.setForwardOnly(true);
    page.setForwardOnly(true);
    point.prepare(QString::fromLatin1(kPoint).replace(QLatin1String("$1"), QLatin1String("?")));
    page.prepare(QString::fromLatin1(kPage)
                     .replace(QLatin1String("$1"), QLatin1String("?"))
                     .replace(QLatin1String("$2"), QLatin1String("?")));
    t.restart();
    for (int k : keys) {
        point.bindValue(0, k);
        point.exec();
        if (point.next()) {
            checksum += point.value(4).toString().size();
        }
        point.finish();
    }
    const double qtPoint = double(t.nsecsElapsed()) / 1e3 / lookups;
    t.restart();
    for (int i = 0; i < pages; ++i) {
        page.bindValue(0, keys[size_t(i)] % (rows - 50));
        page.bindValue(1, keys[size_t(i)] % (rows - 50) + 50);
        page.exec();
        while (page.next()) {
            checksum += page.value(4).toString().size();
        }
        page.finish();
    }
    const double qtPage = double(t.nsecsElapsed()) / 1e3 / pages;
    std::printf("%d rows, %d lookups, %d pages (checksum %lld)\n", rows, lookups, pages, checksum);
    std::printf("point lookup:  libpq %.1f us   QPSQL %.1f us\n", pqPoint, qtPoint);
    std::printf("50-row page:   libpq %.1f us   QPSQL %.1f us\n", pqPage, qtPage);
    execPq(pq, "DROP TABLE bench_items");
    PQfinish(pq);
    return 0;
}
