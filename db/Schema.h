#pragma once
// The shared database's schema, described once (Schema.cpp) and written out as DDL for either backend:
// SQLite gets TEXT dates and REAL quantities, PostgreSQL DATE and NUMERIC. Both get the same primary keys,
// foreign keys, checks and indexes, and the same upper-case names (PostgreSQL folds them to lower case).

#include "db/Database.h"

#include <string>
#include <vector>

namespace evolcusto::db {

/// The CREATE TABLE and CREATE INDEX statements, in dependency order, joined by ";\n".
std::string schemaDdl(Dialect dialect);
/// The tables in dependency order (a table comes after every table it refers to).
const std::vector<std::string>& schemaTables();
/// Creates every table and index in one transaction.
void createSchema(Database& db);
/// Drops the schema's tables that exist, in reverse dependency order, in one transaction.
void dropSchema(Database& db);
/// Adds the cost snapshot table (CUSTOSNAP) and the MOVESTOQUE triggers that keep it exact to a database
/// made before they existed, and replaces older triggers (PostgreSQL: those made before CUSTOSNAPALT, which
/// a writer under snapshot isolation or in replica mode could pass by; their snapshots are dropped, to be
/// built again); does nothing when both are up to date.
void addSnapshotSchema(Database& db);
/// Called by the snapshot builder in the transaction that added snapshots of the item at the branch: on
/// PostgreSQL marks them in CUSTOSNAPALT, so that a writer whose view began before the builder's commit
/// conflicts with it instead of missing them (Schema.cpp); nothing on SQLite.
void markSnapshotsBuilt(Database& db, const std::string& branch, const std::string& item);
/// True when the database holds any table of its own (ours or another's).
bool hasAnyTable(Database& db);

} // namespace evolcusto::db
