#include "store/Schema.h"

namespace solvane::server {

namespace {

// Version 1: the catalogue, accounts and sync tables. Both dialects describe the
// same tables, columns and indexes.
const std::vector<const char*> kV1Sqlite = {
    R"(CREATE TABLE IF NOT EXISTS accounts(
        id INTEGER PRIMARY KEY,
        uuid TEXT NOT NULL UNIQUE,
        sync_version INTEGER NOT NULL DEFAULT 0,
        created_at TEXT NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS devices(
        id INTEGER PRIMARY KEY,
        uuid TEXT NOT NULL UNIQUE,
        account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
        install_id TEXT, name TEXT, platform TEXT, model TEXT, os_version TEXT,
        app_version TEXT, build INTEGER,
        created_at TEXT NOT NULL, last_seen_at TEXT))",
    R"(CREATE TABLE IF NOT EXISTS tokens(
        hash BLOB PRIMARY KEY,
        device_id INTEGER NOT NULL REFERENCES devices(id) ON DELETE CASCADE,
        kind TEXT NOT NULL DEFAULT 'device',
        created_at TEXT NOT NULL) WITHOUT ROWID)",
    R"(CREATE INDEX IF NOT EXISTS tokens_device ON tokens(device_id))",
    R"(CREATE TABLE IF NOT EXISTS profiles(
        id INTEGER PRIMARY KEY,
        uuid TEXT NOT NULL UNIQUE,
        account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
        name TEXT NOT NULL, type TEXT NOT NULL,
        server_url TEXT, username TEXT, password_enc BLOB, m3u_url TEXT,
        is_default INTEGER NOT NULL DEFAULT 0,
        status TEXT NOT NULL DEFAULT 'active',
        import_state TEXT NOT NULL DEFAULT 'queued',
        import_message TEXT,
        import_generation INTEGER NOT NULL DEFAULT 0,
        last_sync_at TEXT,
        channels INTEGER NOT NULL DEFAULT 0,
        movies INTEGER NOT NULL DEFAULT 0,
        series INTEGER NOT NULL DEFAULT 0,
        created_at TEXT NOT NULL))",
    R"(CREATE INDEX IF NOT EXISTS profiles_account ON profiles(account_id, id))",
    R"(CREATE TABLE IF NOT EXISTS categories(
        id INTEGER PRIMARY KEY,
        profile_id INTEGER NOT NULL REFERENCES profiles(id) ON DELETE CASCADE,
        kind TEXT NOT NULL,
        external_id TEXT NOT NULL,
        name TEXT NOT NULL,
        position INTEGER NOT NULL,
        item_count INTEGER NOT NULL DEFAULT 0))",
    R"(CREATE UNIQUE INDEX IF NOT EXISTS categories_ref ON categories(profile_id, kind, external_id))",
    R"(CREATE TABLE IF NOT EXISTS items(
        id INTEGER PRIMARY KEY,
        profile_id INTEGER NOT NULL REFERENCES profiles(id) ON DELETE CASCADE,
        kind INTEGER NOT NULL,
        position INTEGER NOT NULL,
        external_id TEXT NOT NULL,
        name TEXT NOT NULL,
        image TEXT,
        url TEXT,
        year INTEGER,
        rating REAL,
        category_id TEXT,
        epg_id TEXT,
        extra TEXT,
        series_id INTEGER,
        season INTEGER,
        episode INTEGER))",
    R"(CREATE UNIQUE INDEX IF NOT EXISTS items_page ON items(profile_id, kind, position))",
    R"(CREATE UNIQUE INDEX IF NOT EXISTS items_ref ON items(profile_id, kind, external_id))",
    R"(CREATE INDEX IF NOT EXISTS items_series ON items(series_id) WHERE series_id IS NOT NULL)",
    R"(CREATE TABLE IF NOT EXISTS item_categories(
        category_id INTEGER NOT NULL REFERENCES categories(id) ON DELETE CASCADE,
        position INTEGER NOT NULL,
        item_id INTEGER NOT NULL,
        PRIMARY KEY(category_id, position)) WITHOUT ROWID)",
    R"(CREATE TABLE IF NOT EXISTS series_info(
        series_id INTEGER PRIMARY KEY REFERENCES items(id) ON DELETE CASCADE,
        fetched_at INTEGER NOT NULL,
        info TEXT))",
    R"(CREATE TABLE IF NOT EXISTS favorites(
        account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
        profile_uuid TEXT NOT NULL, item_type TEXT NOT NULL, item_ref TEXT NOT NULL,
        title TEXT, poster TEXT,
        deleted INTEGER NOT NULL DEFAULT 0,
        version INTEGER NOT NULL,
        created_at TEXT NOT NULL, updated_at TEXT NOT NULL,
        PRIMARY KEY(account_id, profile_uuid, item_type, item_ref)))",
    R"(CREATE INDEX IF NOT EXISTS favorites_version ON favorites(account_id, version))",
    R"(CREATE TABLE IF NOT EXISTS progress(
        account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
        profile_uuid TEXT NOT NULL, item_type TEXT NOT NULL, item_ref TEXT NOT NULL,
        series_ref TEXT, season INTEGER, episode INTEGER,
        title TEXT, poster TEXT,
        position_seconds INTEGER NOT NULL DEFAULT 0,
        duration_seconds INTEGER NOT NULL DEFAULT 0,
        progress_percent REAL NOT NULL DEFAULT 0,
        completed INTEGER NOT NULL DEFAULT 0,
        deleted INTEGER NOT NULL DEFAULT 0,
        version INTEGER NOT NULL,
        updated_at TEXT NOT NULL, updated_secs INTEGER NOT NULL,
        PRIMARY KEY(account_id, profile_uuid, item_type, item_ref)))",
    R"(CREATE INDEX IF NOT EXISTS progress_version ON progress(account_id, version))",
    R"(CREATE INDEX IF NOT EXISTS progress_recent ON progress(account_id, profile_uuid, updated_secs))",
    R"(CREATE TABLE IF NOT EXISTS applied_ops(
        account_id INTEGER NOT NULL,
        client_op_id TEXT NOT NULL,
        applied_at TEXT NOT NULL,
        PRIMARY KEY(account_id, client_op_id)) WITHOUT ROWID)",
    R"(CREATE TABLE IF NOT EXISTS notifications(
        id INTEGER PRIMARY KEY,
        account_id INTEGER REFERENCES accounts(id) ON DELETE CASCADE,
        type TEXT NOT NULL DEFAULT 'info',
        title TEXT NOT NULL DEFAULT '',
        body TEXT NOT NULL DEFAULT '',
        created_at TEXT NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS notification_reads(
        notification_id INTEGER NOT NULL REFERENCES notifications(id) ON DELETE CASCADE,
        account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
        read_at TEXT NOT NULL,
        PRIMARY KEY(notification_id, account_id)) WITHOUT ROWID)",
    R"(CREATE TABLE IF NOT EXISTS pairings(
        id INTEGER PRIMARY KEY,
        token_hash BLOB NOT NULL UNIQUE,
        code TEXT NOT NULL,
        tv_device_id INTEGER NOT NULL REFERENCES devices(id) ON DELETE CASCADE,
        approver_account_id INTEGER REFERENCES accounts(id) ON DELETE CASCADE,
        profile_uuid TEXT,
        status TEXT NOT NULL DEFAULT 'pending',
        issued_token TEXT,
        expires_secs INTEGER NOT NULL,
        created_at TEXT NOT NULL))",
};

const std::vector<const char*> kV1Postgres = {
    R"(CREATE TABLE IF NOT EXISTS accounts(
        id BIGSERIAL PRIMARY KEY,
        uuid TEXT NOT NULL UNIQUE,
        sync_version BIGINT NOT NULL DEFAULT 0,
        created_at TEXT NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS devices(
        id BIGSERIAL PRIMARY KEY,
        uuid TEXT NOT NULL UNIQUE,
        account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
        install_id TEXT, name TEXT, platform TEXT, model TEXT, os_version TEXT,
        app_version TEXT, build BIGINT,
        created_at TEXT NOT NULL, last_seen_at TEXT))",
    R"(CREATE TABLE IF NOT EXISTS tokens(
        hash BYTEA PRIMARY KEY,
        device_id BIGINT NOT NULL REFERENCES devices(id) ON DELETE CASCADE,
        kind TEXT NOT NULL DEFAULT 'device',
        created_at TEXT NOT NULL))",
    R"(CREATE INDEX IF NOT EXISTS tokens_device ON tokens(device_id))",
    R"(CREATE TABLE IF NOT EXISTS profiles(
        id BIGSERIAL PRIMARY KEY,
        uuid TEXT NOT NULL UNIQUE,
        account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
        name TEXT NOT NULL, type TEXT NOT NULL,
        server_url TEXT, username TEXT, password_enc BYTEA, m3u_url TEXT,
        is_default BIGINT NOT NULL DEFAULT 0,
        status TEXT NOT NULL DEFAULT 'active',
        import_state TEXT NOT NULL DEFAULT 'queued',
        import_message TEXT,
        import_generation BIGINT NOT NULL DEFAULT 0,
        last_sync_at TEXT,
        channels BIGINT NOT NULL DEFAULT 0,
        movies BIGINT NOT NULL DEFAULT 0,
        series BIGINT NOT NULL DEFAULT 0,
        created_at TEXT NOT NULL))",
    R"(CREATE INDEX IF NOT EXISTS profiles_account ON profiles(account_id, id))",
    R"(CREATE TABLE IF NOT EXISTS categories(
        id BIGSERIAL PRIMARY KEY,
        profile_id BIGINT NOT NULL REFERENCES profiles(id) ON DELETE CASCADE,
        kind TEXT NOT NULL,
        external_id TEXT NOT NULL,
        name TEXT NOT NULL,
        position BIGINT NOT NULL,
        item_count BIGINT NOT NULL DEFAULT 0))",
    R"(CREATE UNIQUE INDEX IF NOT EXISTS categories_ref ON categories(profile_id, kind, external_id))",
    R"(CREATE TABLE IF NOT EXISTS items(
        id BIGSERIAL PRIMARY KEY,
        profile_id BIGINT NOT NULL REFERENCES profiles(id) ON DELETE CASCADE,
        kind BIGINT NOT NULL,
        position BIGINT NOT NULL,
        external_id TEXT NOT NULL,
        name TEXT NOT NULL,
        image TEXT,
        url TEXT,
        year BIGINT,
        rating DOUBLE PRECISION,
        category_id TEXT,
        epg_id TEXT,
        extra TEXT,
        series_id BIGINT,
        season BIGINT,
        episode BIGINT))",
    R"(CREATE UNIQUE INDEX IF NOT EXISTS items_page ON items(profile_id, kind, position))",
    R"(CREATE UNIQUE INDEX IF NOT EXISTS items_ref ON items(profile_id, kind, external_id))",
    R"(CREATE INDEX IF NOT EXISTS items_series ON items(series_id) WHERE series_id IS NOT NULL)",
    R"(CREATE TABLE IF NOT EXISTS item_categories(
        category_id BIGINT NOT NULL REFERENCES categories(id) ON DELETE CASCADE,
        position BIGINT NOT NULL,
        item_id BIGINT NOT NULL,
        PRIMARY KEY(category_id, position)))",
    R"(CREATE TABLE IF NOT EXISTS series_info(
        series_id BIGINT PRIMARY KEY REFERENCES items(id) ON DELETE CASCADE,
        fetched_at BIGINT NOT NULL,
        info TEXT))",
    R"(CREATE TABLE IF NOT EXISTS favorites(
        account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
        profile_uuid TEXT NOT NULL, item_type TEXT NOT NULL, item_ref TEXT NOT NULL,
        title TEXT, poster TEXT,
        deleted BIGINT NOT NULL DEFAULT 0,
        version BIGINT NOT NULL,
        created_at TEXT NOT NULL, updated_at TEXT NOT NULL,
        PRIMARY KEY(account_id, profile_uuid, item_type, item_ref)))",
    R"(CREATE INDEX IF NOT EXISTS favorites_version ON favorites(account_id, version))",
    R"(CREATE TABLE IF NOT EXISTS progress(
        account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
        profile_uuid TEXT NOT NULL, item_type TEXT NOT NULL, item_ref TEXT NOT NULL,
        series_ref TEXT, season BIGINT, episode BIGINT,
        title TEXT, poster TEXT,
        position_seconds BIGINT NOT NULL DEFAULT 0,
        duration_seconds BIGINT NOT NULL DEFAULT 0,
        progress_percent DOUBLE PRECISION NOT NULL DEFAULT 0,
        completed BIGINT NOT NULL DEFAULT 0,
        deleted BIGINT NOT NULL DEFAULT 0,
        version BIGINT NOT NULL,
        updated_at TEXT NOT NULL, updated_secs BIGINT NOT NULL,
        PRIMARY KEY(account_id, profile_uuid, item_type, item_ref)))",
    R"(CREATE INDEX IF NOT EXISTS progress_version ON progress(account_id, version))",
    R"(CREATE INDEX IF NOT EXISTS progress_recent ON progress(account_id, profile_uuid, updated_secs))",
    R"(CREATE TABLE IF NOT EXISTS applied_ops(
        account_id BIGINT NOT NULL,
        client_op_id TEXT NOT NULL,
        applied_at TEXT NOT NULL,
        PRIMARY KEY(account_id, client_op_id)))",
    R"(CREATE TABLE IF NOT EXISTS notifications(
        id BIGSERIAL PRIMARY KEY,
        account_id BIGINT REFERENCES accounts(id) ON DELETE CASCADE,
        type TEXT NOT NULL DEFAULT 'info',
        title TEXT NOT NULL DEFAULT '',
        body TEXT NOT NULL DEFAULT '',
        created_at TEXT NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS notification_reads(
        notification_id BIGINT NOT NULL REFERENCES notifications(id) ON DELETE CASCADE,
        account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
        read_at TEXT NOT NULL,
        PRIMARY KEY(notification_id, account_id)))",
    R"(CREATE TABLE IF NOT EXISTS pairings(
        id BIGSERIAL PRIMARY KEY,
        token_hash BYTEA NOT NULL UNIQUE,
        code TEXT NOT NULL,
        tv_device_id BIGINT NOT NULL REFERENCES devices(id) ON DELETE CASCADE,
        approver_account_id BIGINT REFERENCES accounts(id) ON DELETE CASCADE,
        profile_uuid TEXT,
        status TEXT NOT NULL DEFAULT 'pending',
        issued_token BYTEA,
        expires_secs BIGINT NOT NULL,
        created_at TEXT NOT NULL))",
};

// Version 2: substring search on names. SQLite keeps its FTS5 table beside the
// schema (it depends on how the library was built); PostgreSQL indexes the
// names' trigrams.
const std::vector<const char*> kV2Postgres = {
    "CREATE EXTENSION IF NOT EXISTS pg_trgm",
    "CREATE INDEX IF NOT EXISTS items_name_trgm ON items USING gin (name gin_trgm_ops)",
};

// Version 3: rate-limit windows shared by every process on the database.
const std::vector<const char*> kV3Sqlite = {
    "CREATE TABLE IF NOT EXISTS rate_windows(key TEXT NOT NULL, minute INTEGER NOT NULL, count INTEGER NOT "
    "NULL, "
    "PRIMARY KEY(key, minute)) WITHOUT ROWID",
};
const std::vector<const char*> kV3Postgres = {
    "CREATE TABLE IF NOT EXISTS rate_windows(key TEXT NOT NULL, minute BIGINT NOT NULL, count BIGINT NOT "
    "NULL, "
    "PRIMARY KEY(key, minute))",
};

// Version 4: the programme guide, one row per channel and start (a guide that
// lists a start twice keeps the first). The key is also the index every read
// of a channel's guide goes through.
const std::vector<const char*> kV4Sqlite = {
    R"(CREATE TABLE IF NOT EXISTS programmes(
        profile_id INTEGER NOT NULL REFERENCES profiles(id) ON DELETE CASCADE,
        channel TEXT NOT NULL,
        start INTEGER NOT NULL,
        stop INTEGER NOT NULL,
        title TEXT NOT NULL,
        description TEXT,
        PRIMARY KEY(profile_id, channel, start)) WITHOUT ROWID)",
};
const std::vector<const char*> kV4Postgres = {
    R"(CREATE TABLE IF NOT EXISTS programmes(
        profile_id BIGINT NOT NULL REFERENCES profiles(id) ON DELETE CASCADE,
        channel TEXT NOT NULL,
        start BIGINT NOT NULL,
        stop BIGINT NOT NULL,
        title TEXT NOT NULL,
        description TEXT,
        PRIMARY KEY(profile_id, channel, start)))",
};

// Version 5: sync history that can be pruned: operation ids by age, and per
// account the version up to which deletions were compacted away (a pull from
// before it gets the whole list) and when that last ran. Every statement may run
// again over a database that has it (a schema from before versioning).
const std::vector<const char*> kV5Sqlite = {
    "CREATE INDEX IF NOT EXISTS applied_ops_age ON applied_ops(account_id, applied_at)",
    R"(CREATE TABLE IF NOT EXISTS sync_state(
        account_id INTEGER PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
        floor INTEGER NOT NULL DEFAULT 0,
        compacted_secs INTEGER NOT NULL DEFAULT 0))",
};
const std::vector<const char*> kV5Postgres = {
    "CREATE INDEX IF NOT EXISTS applied_ops_age ON applied_ops(account_id, applied_at)",
    R"(CREATE TABLE IF NOT EXISTS sync_state(
        account_id BIGINT PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
        floor BIGINT NOT NULL DEFAULT 0,
        compacted_secs BIGINT NOT NULL DEFAULT 0))",
};

// Version 6: the request headers a profile's streams are played with, as the
// user set them (a table of its own: steps must be safe to run again).
const std::vector<const char*> kV6Sqlite = {
    R"(CREATE TABLE IF NOT EXISTS profile_headers(
        profile_id INTEGER PRIMARY KEY REFERENCES profiles(id) ON DELETE CASCADE,
        user_agent TEXT,
        referrer TEXT))",
};
const std::vector<const char*> kV6Postgres = {
    R"(CREATE TABLE IF NOT EXISTS profile_headers(
        profile_id BIGINT PRIMARY KEY REFERENCES profiles(id) ON DELETE CASCADE,
        user_agent TEXT,
        referrer TEXT))",
};

// Version 7: playlist files sent by clients, kept in the data folder under their
// uuid (a file belongs to no profile until one is made or edited with it, and
// such strays are swept after an hour); the guide addresses a user set for a
// profile, used instead of the ones its source names; and what each guide
// source gave at the last guide refresh.
const std::vector<const char*> kV7Sqlite = {
    R"(CREATE TABLE IF NOT EXISTS playlist_files(
        uuid TEXT PRIMARY KEY,
        account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
        profile_id INTEGER REFERENCES profiles(id) ON DELETE SET NULL,
        display_name TEXT NOT NULL,
        bytes INTEGER NOT NULL,
        sha256 TEXT NOT NULL,
        created_at TEXT NOT NULL,
        created_secs INTEGER NOT NULL))",
    "CREATE INDEX IF NOT EXISTS playlist_files_profile ON playlist_files(profile_id)",
    "CREATE INDEX IF NOT EXISTS playlist_files_account ON playlist_files(account_id, created_secs)",
    R"(CREATE TABLE IF NOT EXISTS profile_guide_urls(
        profile_id INTEGER NOT NULL REFERENCES profiles(id) ON DELETE CASCADE,
        position INTEGER NOT NULL,
        url TEXT NOT NULL,
        PRIMARY KEY(profile_id, position)) WITHOUT ROWID)",
    R"(CREATE TABLE IF NOT EXISTS guide_results(
        profile_id INTEGER NOT NULL REFERENCES profiles(id) ON DELETE CASCADE,
        position INTEGER NOT NULL,
        origin TEXT NOT NULL,
        url TEXT NOT NULL,
        state TEXT NOT NULL,
        reason TEXT,
        channels INTEGER NOT NULL DEFAULT 0,
        programmes INTEGER NOT NULL DEFAULT 0,
        checked_at TEXT NOT NULL,
        PRIMARY KEY(profile_id, position)) WITHOUT ROWID)",
};
const std::vector<const char*> kV7Postgres = {
    R"(CREATE TABLE IF NOT EXISTS playlist_files(
        uuid TEXT PRIMARY KEY,
        account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
        profile_id BIGINT REFERENCES profiles(id) ON DELETE SET NULL,
        display_name TEXT NOT NULL,
        bytes BIGINT NOT NULL,
        sha256 TEXT NOT NULL,
        created_at TEXT NOT NULL,
        created_secs BIGINT NOT NULL))",
    "CREATE INDEX IF NOT EXISTS playlist_files_profile ON playlist_files(profile_id)",
    "CREATE INDEX IF NOT EXISTS playlist_files_account ON playlist_files(account_id, created_secs)",
    R"(CREATE TABLE IF NOT EXISTS profile_guide_urls(
        profile_id BIGINT NOT NULL REFERENCES profiles(id) ON DELETE CASCADE,
        position BIGINT NOT NULL,
        url TEXT NOT NULL,
        PRIMARY KEY(profile_id, position)))",
    R"(CREATE TABLE IF NOT EXISTS guide_results(
        profile_id BIGINT NOT NULL REFERENCES profiles(id) ON DELETE CASCADE,
        position BIGINT NOT NULL,
        origin TEXT NOT NULL,
        url TEXT NOT NULL,
        state TEXT NOT NULL,
        reason TEXT,
        channels BIGINT NOT NULL DEFAULT 0,
        programmes BIGINT NOT NULL DEFAULT 0,
        checked_at TEXT NOT NULL,
        PRIMARY KEY(profile_id, position)))",
};

} // namespace

const std::vector<Migration>& schemaMigrations() {
    static const std::vector<Migration> steps = {
        {kV1Sqlite, kV1Postgres}, {{}, kV2Postgres},        {kV3Sqlite, kV3Postgres},
        {kV4Sqlite, kV4Postgres}, {kV5Sqlite, kV5Postgres}, {kV6Sqlite, kV6Postgres},
        {kV7Sqlite, kV7Postgres},
    };
    return steps;
}

} // namespace solvane::server
