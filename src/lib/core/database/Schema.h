#pragma once

#include <QStringList>

namespace solvane::schema {

// CREATE TABLE statements in creation order (settings last), then the indexes in order.
const QStringList& tableStatements();
const QStringList& indexStatements();
const QStringList& tableNames();

} // namespace solvane::schema
