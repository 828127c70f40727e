#include "lib/core/database/Schema.h"

namespace solvane::schema {

namespace {

// The statements are plain ASCII written in the source.
QStringList ascii(std::initializer_list<const char*> items) {
    QStringList out;
    out.reserve(qsizetype(items.size()));
    for (const char* item : items) {
        out.append(QString::fromLatin1(item));
    }
    return out;
}
// Unix seconds computed by SQLite for date-time columns that default to "now".
#define SV_NOW "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))"
#define SV_ID "\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT"
#define SV_BOOL(col, def) "\"" col "\" INTEGER NOT NULL DEFAULT " #def " CHECK (\"" col "\" IN (0, 1))"
} // namespace

const QStringList& tableStatements() {
    static const QStringList statements = ascii({
        "CREATE TABLE IF NOT EXISTS \"local_profiles\" ("
        "\"uuid\" TEXT NOT NULL, \"name\" TEXT NOT NULL, \"type\" TEXT NOT NULL, "
        "\"status\" TEXT NOT NULL DEFAULT 'active', " SV_BOOL(
            "is_default",
            0) ", "
               "\"channel_count\" INTEGER NOT NULL DEFAULT 0, \"movie_count\" INTEGER NOT NULL DEFAULT 0, "
               "\"series_count\" INTEGER NOT NULL DEFAULT 0, \"last_sync_at\" INTEGER, "
               "PRIMARY KEY (\"uuid\"))",

        "CREATE TABLE IF NOT EXISTS \"local_categories\" (" SV_ID ", "
        "\"profile_uuid\" TEXT NOT NULL, \"external_id\" TEXT NOT NULL, \"name\" TEXT NOT NULL, "
        "\"kind\" TEXT NOT NULL, " SV_BOOL("hidden", 0) ", \"sort\" INTEGER NOT NULL DEFAULT 0)",

        "CREATE TABLE IF NOT EXISTS \"local_channels\" (" SV_ID ", "
        "\"profile_uuid\" TEXT NOT NULL, \"external_id\" TEXT NOT NULL, \"category_id\" TEXT, "
        "\"name\" TEXT NOT NULL, \"logo\" TEXT, \"epg_channel_id\" TEXT, \"stream_url\" TEXT, "
        "\"kind\" TEXT NOT NULL DEFAULT 'live', \"sort\" INTEGER NOT NULL DEFAULT 0)",

        "CREATE TABLE IF NOT EXISTS \"local_movies\" (" SV_ID ", "
        "\"profile_uuid\" TEXT NOT NULL, \"external_id\" TEXT NOT NULL, \"category_id\" TEXT, "
        "\"title\" TEXT NOT NULL, \"year\" INTEGER, \"poster\" TEXT, \"stream_url\" TEXT, "
        "\"tmdb_id\" INTEGER, \"rating\" REAL)",

        "CREATE TABLE IF NOT EXISTS \"local_series_items\" (" SV_ID ", "
        "\"profile_uuid\" TEXT NOT NULL, \"external_id\" TEXT NOT NULL, \"category_id\" TEXT, "
        "\"title\" TEXT NOT NULL, \"year\" INTEGER, \"poster\" TEXT, \"tmdb_id\" INTEGER)",

        "CREATE TABLE IF NOT EXISTS \"local_favorites\" (" SV_ID ", "
        "\"profile_uuid\" TEXT NOT NULL, \"item_type\" TEXT NOT NULL, \"item_ref\" TEXT NOT NULL, "
        "\"title\" TEXT, \"poster\" TEXT, \"updated_at\" INTEGER NOT NULL DEFAULT " SV_NOW
        ", " SV_BOOL("deleted", 0) ")",

        "CREATE TABLE IF NOT EXISTS \"local_continue_watching\" (" SV_ID ", "
        "\"profile_uuid\" TEXT NOT NULL, \"item_type\" TEXT NOT NULL, \"item_ref\" TEXT NOT NULL, "
        "\"series_ref\" TEXT, \"season\" INTEGER, \"episode\" INTEGER, \"title\" TEXT, \"poster\" TEXT, "
        "\"position_seconds\" INTEGER NOT NULL DEFAULT 0, \"duration_seconds\" INTEGER NOT NULL DEFAULT 0, "
        "\"progress_percent\" REAL NOT NULL DEFAULT 0.0, " SV_BOOL(
            "completed", 0) ", "
                            "\"last_watched_at\" INTEGER NOT NULL DEFAULT " SV_NOW ")",

        "CREATE TABLE IF NOT EXISTS \"local_histories\" (" SV_ID ", "
        "\"profile_uuid\" TEXT NOT NULL, \"item_type\" TEXT NOT NULL, \"item_ref\" TEXT NOT NULL, "
        "\"title\" TEXT, \"poster\" TEXT, \"position_seconds\" INTEGER NOT NULL DEFAULT 0, "
        "\"duration_seconds\" INTEGER NOT NULL DEFAULT 0, "
        "\"watched_at\" INTEGER NOT NULL DEFAULT " SV_NOW ")",

        "CREATE TABLE IF NOT EXISTS \"sync_queue\" (" SV_ID ", "
        "\"client_op_id\" TEXT NOT NULL, \"type\" TEXT NOT NULL, \"action\" TEXT NOT NULL, "
        "\"payload\" TEXT NOT NULL, \"created_at\" INTEGER NOT NULL DEFAULT " SV_NOW ", "
        "\"attempts\" INTEGER NOT NULL DEFAULT 0)",

        "CREATE TABLE IF NOT EXISTS \"settings\" ("
        "\"key\" TEXT NOT NULL, \"value\" TEXT NOT NULL, PRIMARY KEY (\"key\"))",
    });
    return statements;
}

const QStringList& indexStatements() {
    static const QStringList statements = ascii({
        "CREATE INDEX IF NOT EXISTS \"idx_ch_profile\" ON \"local_channels\" (\"profile_uuid\", "
        "\"category_id\")",
        "CREATE INDEX IF NOT EXISTS \"idx_ch_name\" ON \"local_channels\" (\"profile_uuid\", \"name\")",
        "CREATE INDEX IF NOT EXISTS \"idx_mv_profile\" ON \"local_movies\" (\"profile_uuid\", "
        "\"category_id\")",
        "CREATE INDEX IF NOT EXISTS \"idx_mv_title\" ON \"local_movies\" (\"profile_uuid\", \"title\")",
        "CREATE INDEX IF NOT EXISTS \"idx_se_profile\" ON \"local_series_items\" (\"profile_uuid\", "
        "\"category_id\")",
    });
    return statements;
}

const QStringList& tableNames() {
    static const QStringList names = ascii({
        "local_profiles",
        "local_categories",
        "local_channels",
        "local_movies",
        "local_series_items",
        "local_favorites",
        "local_continue_watching",
        "local_histories",
        "sync_queue",
        "settings",
    });
    return names;
}

} // namespace solvane::schema
