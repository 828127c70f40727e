// Xtream answers: the series-info reader and the catalogue writer (into an
// in-memory database), fed whatever JSON the input makes.
#include "importers/CatalogueWriter.h"
#include "importers/xtream/Xtream.h"
#include "store/Db.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>

using namespace solvane::server;

namespace {

// A named in-memory database with a shared cache is visible to each connection in the process that
// opens this name. SQLite drops it when the last connection closes, so the Db below stays open for
// the whole run.
const QString kDb = QStringLiteral("file:fuzz?mode=memory&cache=shared");

Db& database() {
    static QCoreApplication* app = [] {
        // Qt keeps referring to argc and argv for the life of the application object, so they must
        // outlive this lambda.
        static int argc = 1;
        static char name[] = "fuzz_xtream";
        static char* argv[] = {name, nullptr};
        return new QCoreApplication(argc, argv);
    }();
    (void)app;
    static Db* db = [] {
        Db::migrate(kDb);
        auto* d = new Db(kDb);
        // The profile needs an account to belong to, and the writer below is given profile id 1,
        // so both rows are set up once, outside the transaction of each input.
        d->exec(QStringLiteral("INSERT OR IGNORE INTO accounts(id, uuid, created_at) VALUES(1, 'a', 'now')"));
        d->exec(QStringLiteral("INSERT OR IGNORE INTO profiles(id, uuid, account_id, name, type, created_at) "
                               "VALUES(1, 'p', 1, 'fuzz', 'xtream', 'now')"));
        return d;
    }();
    return *db;
}

// Wraps a value that is not an array into an array of one, so a scalar or an object still reaches
// the writer as an item.
QJsonArray arrayIn(const QJsonValue& v) {
    return v.isArray() ? v.toArray() : QJsonArray{v};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    Db& db = database();
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size)));
    if (doc.isNull()) {
        return 0;
    }
    if (doc.isObject()) {
        (void)parseXtreamSeriesInfo(doc.object());
    }
    XtreamCatalogue cat;
    if (doc.isObject()) {
        const QJsonObject o = doc.object();
        cat.liveCategories = arrayIn(o.value(QLatin1String("live_categories")));
        cat.vodCategories = arrayIn(o.value(QLatin1String("vod_categories")));
        cat.seriesCategories = arrayIn(o.value(QLatin1String("series_categories")));
        cat.live = arrayIn(o.value(QLatin1String("live")));
        cat.vod = arrayIn(o.value(QLatin1String("vod")));
        cat.series = arrayIn(o.value(QLatin1String("series")));
    } else {
        const QJsonArray a = doc.array();
        // A top-level array serves as all six lists, so the same items are read as categories and
        // as content of each kind.
        cat.liveCategories = cat.vodCategories = cat.seriesCategories = a;
        cat.live = cat.vod = cat.series = a;
    }
    try {
        // Nothing commits this transaction, so leaving the block by its end or by an exception
        // undoes the writes.
        Transaction tx(db);
        CatalogueWriter writer(db, 1, 100000);
        writer.clear();
        (void)writeXtreamCatalogue(cat, writer);
        writer.finish();
        // Rolled back: every input starts from the same empty catalogue.
    } catch (const ImportLimitError&) {
    } catch (const DbError&) {
    }
    return 0;
}
