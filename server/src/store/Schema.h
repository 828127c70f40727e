#pragma once

#include <vector>

namespace solvane::server {

// One step of the schema, in each dialect. Steps are applied in order and
// recorded in schema_migrations; a database is never taken back.
struct Migration {
    std::vector<const char*> sqlite;
    std::vector<const char*> postgres;
};

const std::vector<Migration>& schemaMigrations();

} // namespace solvane::server
