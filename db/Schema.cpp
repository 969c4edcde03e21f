#include "db/Schema.h"

#include <cctype>

namespace evolcusto::db {

namespace {

enum class Type {
    Text,    // VARCHAR(size); SQLite checks the length, which it would not otherwise enforce
    Date,    // DATE; SQLite keeps YYYY-MM-DD text and checks that it is a real calendar date
    Decimal, // quantities and prices: exact NUMERIC in PostgreSQL, REAL in SQLite
    Real,    // computed cost figures: DOUBLE PRECISION / REAL, kept as the engine computed them
    Integer
};

// A size matters only for Type::Text. A check omits the column at its start because columnDdl puts
// the name in front: "> 0" becomes "QTRENDIMENTO > 0". A second condition within the same check
// has to name the column itself.
struct Column {
    const char* name;
    Type type;
    int size = 0;
    bool notNull = true;
    const char* defaultValue = nullptr;
    const char* check = nullptr; // an extra CHECK on this column, in SQL valid for both dialects
};

// The two lists are matched by position, so they need equal lengths and the same order.
struct ForeignKey {
    std::vector<const char*> columns;
    const char* table;
    std::vector<const char*> references;
};

// The name must be unique in the whole schema, not just within its table, in both databases.
struct Index {
    const char* name;
    std::vector<const char*> columns;
};

// The entries below are initialised by position, so a new member in the middle would shift their
// meaning. The primary key may not be empty, as tableDdl writes that clause for all tables.
struct Table {
    const char* name;
    std::vector<Column> columns;
    std::vector<const char*> primaryKey;
    std::vector<std::vector<const char*>> unique;
    std::vector<ForeignKey> foreignKeys;
    std::vector<Index> indexes;
};

// A nullable column can still have a check: a null makes the condition unknown, which SQL accepts.
// The product type uses this to stay empty for group rows.
Column text(const char* name, int size, bool notNull = true, const char* check = nullptr) {
    return {name, Type::Text, size, notNull, nullptr, check};
}
Column date(const char* name, bool notNull = true) {
    return {name, Type::Date, 0, notNull};
}
// The default is SQL text placed in the statement as it stands, hence "1" and not a number.
Column decimal(const char* name, bool notNull = true, const char* def = nullptr,
               const char* check = nullptr) {
    return {name, Type::Decimal, 0, notNull, def, check};
}
// Nullable, so that a cost which could not be determined is stored as null and stays distinct from
// a cost of zero.
Column real(const char* name) {
    return {name, Type::Real, 0, false};
}
Column realNotNull(const char* name) {
    return {name, Type::Real, 0, true};
}
Column integer(const char* name) {
    return {name, Type::Integer};
}

const char* kIndicator = "IN ('S', 'N')";

// Sizes follow the client's fields: NMFILIAL 30, NMCIA 50, DSMANUAL 30, NMPRODUTO 50, SGUNIDADE 10,
// CDARVPROD 20, and the codes' widths. NMAEROPORTO 30 keeps "origin - destination" within TRECHO's 63.
const std::vector<Table>& tables() {
    // Built on first use and kept for the life of the program. A new table must come after all
    // tables its foreign keys name, because PostgreSQL refuses a reference to a table that does
    // not exist yet.
    static const std::vector<Table> all = {
        {"PICTCODIGO", {integer("TPPICTURE"), text("DSPICTURE", 30)}, {"TPPICTURE"}, {}, {}, {}},
        {"FILIAL", {text("CDFILIAL", 4), text("NMFILIAL", 30)}, {"CDFILIAL"}, {}, {}, {}},
        {"COMPANHIA",
         {text("CDCIA", 4), text("SGCIA", 5), text("NMCIA", 50)},
         {"CDCIA"},
         {{"SGCIA"}},
         {},
         {}},
        {"CIAFILI",
         {text("CDCIA", 4), text("CDFILIAL", 4)},
         {"CDCIA", "CDFILIAL"},
         {},
         {{{"CDCIA"}, "COMPANHIA", {"CDCIA"}}, {{"CDFILIAL"}, "FILIAL", {"CDFILIAL"}}},
         {{"IX_CIAFILI_FILIAL", {"CDFILIAL", "CDCIA"}}}},
        {"MANUALCIA",
         {text("CDFILIAL", 4), text("CDCIA", 4), text("CDMANCIA", 4), text("DSMANUAL", 30),
          text("IDTPMANUAL", 1), date("DTINIVGMA"), date("DTFIMVGMA")},
         {"CDFILIAL", "CDCIA", "CDMANCIA"},
         {},
         {{{"CDFILIAL"}, "FILIAL", {"CDFILIAL"}}, {{"CDCIA"}, "COMPANHIA", {"CDCIA"}}},
         {{"IX_MANUALCIA_TIPO", {"CDFILIAL", "IDTPMANUAL", "DTINIVGMA"}}}},
        {"PRODUTO",
         {text("CDPRODUTO", 10), text("CDARVPROD", 20), text("CDNVPRODUTO", 1), text("NMPRODUTO", 50),
          text("SGUNIDADE", 10, false), text("IDPRODCOMISS", 1, false),
          text("IDTPPRODUTO", 1, false, "IN ('I', 'R', 'S')"),
          decimal("VRAPROVEIT", true, "1", "> 0 AND VRAPROVEIT <= 1"),
          decimal("QTRENDIMENTO", true, "1", "> 0")},
         {"CDPRODUTO"},
         {{"CDARVPROD"}},
         {},
         {{"IX_PRODUTO_NIVEL", {"CDNVPRODUTO", "CDARVPROD"}},
          {"IX_PRODUTO_TIPO", {"IDTPPRODUTO", "CDARVPROD"}}}},
        {"MOVESTOQUE",
         {text("CDFILIAL", 4), text("CDPRODUTO", 10), date("DTMOVIMENTO"), integer("NRSEQUENCIA"),
          text("IDTPMOV", 1, true, "IN ('E', 'S')"), decimal("QTMOVIMENTO"), decimal("VRUNITLIQ", false),
          decimal("VRUNITBRU", false)},
         {"CDFILIAL", "CDPRODUTO", "DTMOVIMENTO", "NRSEQUENCIA"},
         {},
         {{{"CDFILIAL"}, "FILIAL", {"CDFILIAL"}}, {{"CDPRODUTO"}, "PRODUTO", {"CDPRODUTO"}}},
         {{"IX_MOVESTOQUE_DATA", {"CDFILIAL", "DTMOVIMENTO"}}}},
        // The item-cost pass's carried state at a month's end, so that a cost call reads only the movements
        // after it. The triggers below delete a snapshot as soon as a movement on or before its date is
        // inserted, changed or deleted, so any snapshot present is exact.
        {"CUSTOSNAP",
         {text("CDFILIAL", 4), text("CDPRODUTO", 10), date("DTSNAP"), realNotNull("QTESTOQUE"),
          realNotNull("VRMEDIOLIQ"), realNotNull("VRMEDIOBRU"), text("IDMEDIO", 1, true, kIndicator),
          real("VRULTLIQ"), real("VRULTBRU")},
         {"CDFILIAL", "CDPRODUTO", "DTSNAP"},
         {},
         {{{"CDFILIAL"}, "FILIAL", {"CDFILIAL"}}, {{"CDPRODUTO"}, "PRODUTO", {"CDPRODUTO"}}},
         {}},
        {"ITRECEITA",
         {text("CDPRODUTO", 10), text("CDCIA", 4), text("CDPRODCOMP", 10),
          decimal("QTCOMPONENTE", true, nullptr, "> 0")},
         {"CDPRODUTO", "CDCIA", "CDPRODCOMP"},
         {},
         // CDCIA holds the empty text for the standard composition, so it cannot refer to COMPANHIA.
         {{{"CDPRODUTO"}, "PRODUTO", {"CDPRODUTO"}}, {{"CDPRODCOMP"}, "PRODUTO", {"CDPRODUTO"}}},
         {{"IX_ITRECEITA_COMP", {"CDPRODCOMP"}}}},
        {"ITSERVICO",
         {text("CDFILIAL", 4), text("CDCIA", 4), text("CDMANCIA", 4), text("CDSERVICO", 10),
          text("CDPRODCOMP", 10), decimal("QTCOMPONENTE", true, nullptr, "> 0")},
         {"CDFILIAL", "CDCIA", "CDMANCIA", "CDSERVICO", "CDPRODCOMP"},
         {},
         {{{"CDFILIAL", "CDCIA", "CDMANCIA"}, "MANUALCIA", {"CDFILIAL", "CDCIA", "CDMANCIA"}},
          {{"CDSERVICO"}, "PRODUTO", {"CDPRODUTO"}},
          {{"CDPRODCOMP"}, "PRODUTO", {"CDPRODUTO"}}},
         {{"IX_ITSERVICO_CIA", {"CDCIA", "CDSERVICO"}}}},
        {"AEROPORTO", {text("SGAEROPORTO", 5), text("NMAEROPORTO", 30)}, {"SGAEROPORTO"}, {}, {}, {}},
        {"VOO",
         {text("CDFILIAL", 4), text("CDCIA", 4), text("NRVOO", 5)},
         {"CDFILIAL", "CDCIA", "NRVOO"},
         {},
         {{{"CDFILIAL"}, "FILIAL", {"CDFILIAL"}}, {{"CDCIA"}, "COMPANHIA", {"CDCIA"}}},
         {}},
        {"TRECHO",
         {text("CDFILIAL", 4), text("CDCIA", 4), text("NRVOO", 5), text("CDTRECHO", 4), text("SGORG", 5),
          text("SGDES", 5)},
         {"CDFILIAL", "CDCIA", "NRVOO", "CDTRECHO"},
         {},
         {{{"CDFILIAL", "CDCIA", "NRVOO"}, "VOO", {"CDFILIAL", "CDCIA", "NRVOO"}},
          {{"SGORG"}, "AEROPORTO", {"SGAEROPORTO"}},
          {{"SGDES"}, "AEROPORTO", {"SGAEROPORTO"}}},
         {}},
        {"SERVICOVOO",
         {text("CDFILIAL", 4), text("CDCIA", 4), text("CDMANCIA", 4), text("NRVOO", 5), text("CDTRECHO", 4),
          text("CDSERVICO", 10), decimal("QTSERVICO", true, nullptr, ">= 0")},
         {"CDFILIAL", "CDCIA", "CDMANCIA", "NRVOO", "CDTRECHO", "CDSERVICO"},
         {},
         {{{"CDFILIAL", "CDCIA", "CDMANCIA"}, "MANUALCIA", {"CDFILIAL", "CDCIA", "CDMANCIA"}},
          {{"CDFILIAL", "CDCIA", "NRVOO", "CDTRECHO"}, "TRECHO", {"CDFILIAL", "CDCIA", "NRVOO", "CDTRECHO"}},
          {{"CDSERVICO"}, "PRODUTO", {"CDPRODUTO"}}},
         {{"IX_SERVICOVOO_TRECHO", {"CDFILIAL", "CDCIA", "NRVOO", "CDTRECHO", "CDMANCIA"}}}},
        {"OPERADOR",
         {text("CDOPERADOR", 20), text("NMOPERADOR", 50), text("CDFILIAL", 4),
          text("IDMODUFILI", 1, true, kIndicator), text("DSSENHAHASH", 128)},
         {"CDOPERADOR"},
         {},
         {{{"CDFILIAL"}, "FILIAL", {"CDFILIAL"}}},
         {}},
        {"CUSTOREC",
         {text("NRSESSAO", 64), text("CDFILIAL", 4), text("CDPRODUTO", 10), date("DTCUSTOAP"),
          real("VRCUSULCRLIQ"), real("VRCUSULCRBRU"), real("VRCUSMEDRLIQ"), real("VRCUSMEDRBRU"),
          real("VRCUSULCRCLIQ"), real("VRCUSULCRCBRU"), real("VRCUSMEDRCLIQ"), real("VRCUSMEDRCBRU"),
          real("VRCUSTOCOMLIQ"), real("VRCUSTOCOMBRU"), real("VRCUSTOMEDLIQ"), real("VRCUSTOMEDBRU")},
         {"NRSESSAO", "CDFILIAL", "CDPRODUTO", "DTCUSTOAP"},
         {},
         {{{"CDFILIAL"}, "FILIAL", {"CDFILIAL"}}, {{"CDPRODUTO"}, "PRODUTO", {"CDPRODUTO"}}},
         {}},
    };
    return all;
}

// Separates names with a comma and a space, so CDCIA and CDFILIAL give "CDCIA, CDFILIAL". An empty
// list gives empty text.
std::string joined(const std::vector<const char*>& names) {
    std::string out;
    for (const char* n : names) {
        if (!out.empty())
            out += ", ";
        out += n;
    }
    return out;
}

// Builds one column line. For PostgreSQL, QTRENDIMENTO becomes "QTRENDIMENTO NUMERIC(18,6) NOT
// NULL DEFAULT 1 CHECK (QTRENDIMENTO > 0)".
std::string columnDdl(const Column& c, Dialect d) {
    const bool pg = d == Dialect::PostgreSQL;
    std::string out = std::string(c.name) + " ";
    switch (c.type) {
    case Type::Text:
        out += "VARCHAR(" + std::to_string(c.size) + ")";
        break;
    case Type::Date:
        out += pg ? "DATE" : "TEXT";
        break;
    case Type::Decimal:
        // Twelve digits before the decimal point and six after; PostgreSQL rounds longer fractions
        // to fit.
        out += pg ? "NUMERIC(18,6)" : "REAL";
        break;
    case Type::Real:
        out += pg ? "DOUBLE PRECISION" : "REAL";
        break;
    case Type::Integer:
        out += "INTEGER";
        break;
    }
    if (c.notNull)
        out += " NOT NULL";
    if (c.defaultValue)
        out += std::string(" DEFAULT ") + c.defaultValue;
    // A column can need two checks at once: in SQLite, IDTPMOV gets its list of allowed values as
    // well as the length limit.
    std::vector<std::string> checks;
    if (c.check)
        checks.push_back(std::string(c.name) + " " + c.check);
    // Counts characters, not bytes, so accented names get the full width. For a null the
    // comparison is unknown and the check passes.
    if (!pg && c.type == Type::Text)
        checks.push_back("length(" + std::string(c.name) + ") <= " + std::to_string(c.size));
    if (!pg && c.type == Type::Date)
        // The modifier makes date() roll 2025-02-30 over to March; IS, not =, because date() answers
        // NULL for text that is no date at all, and a NULL check would pass.
        checks.push_back("date(" + std::string(c.name) + ", '+0 days') IS " + c.name);
    for (const auto& check : checks)
        out += " CHECK (" + check + ")";
    return out;
}

// Column lines can all end in a comma because the primary key clause follows them. The text has no
// closing semicolon and no indexes; schemaDdl adds both.
std::string tableDdl(const Table& t, Dialect d) {
    std::string out = std::string("CREATE TABLE ") + t.name + " (\n";
    for (const auto& c : t.columns)
        out += "    " + columnDdl(c, d) + ",\n";
    out += "    PRIMARY KEY (" + joined(t.primaryKey) + ")";
    for (const auto& u : t.unique)
        out += ",\n    UNIQUE (" + joined(u) + ")";
    for (const auto& fk : t.foreignKeys)
        out += ",\n    FOREIGN KEY (" + joined(fk.columns) + ") REFERENCES " + fk.table + " (" +
               joined(fk.references) + ")";
    out += "\n)";
    return out;
}

// Deletes the snapshots a movement row makes stale: those of its branch and item on or after its date.
std::string staleSnapshots(const char* row) {
    const std::string r(row);
    // The snapshot of the movement's own date goes too, since it already includes that day. A
    // movement on 2025-03-10 deletes the snapshot of 2025-03-31 and keeps the one of 2025-02-28.
    // The row is OLD or NEW, as named in a trigger body.
    return "DELETE FROM CUSTOSNAP WHERE CDFILIAL = " + r + ".CDFILIAL AND CDPRODUTO = " + r +
           ".CDPRODUTO AND DTSNAP >= " + r + ".DTMOVIMENTO";
}

// PostgreSQL: marks an item's snapshots as touched by this transaction (CUSTOSNAPALT, below). Only the
// transaction's first mark of an item writes a row version; later ones find their own mark and only lock it.
std::string stampSql(const std::string& branch, const std::string& item) {
    return "INSERT INTO CUSTOSNAPALT (CDFILIAL, CDPRODUTO, NRTRANSACAO) VALUES (" + branch + ", " + item +
           ", txid_current()) ON CONFLICT (CDFILIAL, CDPRODUTO) DO UPDATE SET NRTRANSACAO = "
           "EXCLUDED.NRTRANSACAO WHERE CUSTOSNAPALT.NRTRANSACAO <> EXCLUDED.NRTRANSACAO";
}

// The snapshot triggers. SQLite runs one writer at a time, and a transaction that read an older state than
// the last commit cannot write at all (SQLITE_BUSY_SNAPSHOT), so a trigger's delete always sees every
// snapshot committed before it.
//
// PostgreSQL needs two more things. (1) A writer under REPEATABLE READ or SERIALIZABLE deletes with the view
// its transaction began with, so it would miss snapshots committed after that by `evolcusto-db snapshot`. So
// the triggers and the builder both mark the item in CUSTOSNAPALT: when the builder marked an item after such
// a writer's view began, the writer's mark meets a row version it cannot see and PostgreSQL refuses the
// writer with a serialization failure (which such writers retry) instead of letting it miss the snapshots.
// Under READ COMMITTED each statement sees every commit, and the builder's lock on MOVESTOQUE orders the two.
// (2) Triggers fire ALWAYS, also under session_replication_role = replica (logical replication, restores);
// row triggers, since logical replication's apply fires no statement trigger. A truncate empties CUSTOSNAP
// with TRUNCATE, which, unlike DELETE, removes rows whatever the transaction's view.
std::string snapshotTriggersDdl(Dialect d) {
    if (d == Dialect::SQLite)
        return "CREATE TRIGGER TG_MOVESTOQUE_SNAP_INS AFTER INSERT ON MOVESTOQUE BEGIN " +
               staleSnapshots("NEW") +
               "; END;\n"
               "CREATE TRIGGER TG_MOVESTOQUE_SNAP_UPD AFTER UPDATE ON MOVESTOQUE BEGIN " +
               staleSnapshots("OLD") + "; " + staleSnapshots("NEW") +
               "; END;\n"
               "CREATE TRIGGER TG_MOVESTOQUE_SNAP_DEL AFTER DELETE ON MOVESTOQUE BEGIN " +
               staleSnapshots("OLD") + "; END;\n";
    return "CREATE TABLE IF NOT EXISTS CUSTOSNAPALT (CDFILIAL VARCHAR(4) NOT NULL, CDPRODUTO VARCHAR(10) "
           "NOT NULL, NRTRANSACAO BIGINT NOT NULL, PRIMARY KEY (CDFILIAL, CDPRODUTO));\n"
           "CREATE FUNCTION FN_MOVESTOQUE_SNAP() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
           "IF TG_OP <> 'INSERT' THEN " +
           stampSql("OLD.CDFILIAL", "OLD.CDPRODUTO") + "; " + staleSnapshots("OLD") +
           "; END IF; "
           "IF TG_OP <> 'DELETE' THEN " +
           stampSql("NEW.CDFILIAL", "NEW.CDPRODUTO") + "; " + staleSnapshots("NEW") +
           "; END IF; "
           "RETURN NULL; END $$;\n"
           "CREATE FUNCTION FN_MOVESTOQUE_SNAP_ALL() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
           "TRUNCATE CUSTOSNAP; RETURN NULL; END $$;\n"
           "CREATE TRIGGER TG_MOVESTOQUE_SNAP AFTER INSERT OR UPDATE OR DELETE ON MOVESTOQUE "
           "FOR EACH ROW EXECUTE FUNCTION FN_MOVESTOQUE_SNAP();\n"
           "CREATE TRIGGER TG_MOVESTOQUE_SNAP_TRUNC AFTER TRUNCATE ON MOVESTOQUE "
           "FOR EACH STATEMENT EXECUTE FUNCTION FN_MOVESTOQUE_SNAP_ALL();\n"
           "ALTER TABLE MOVESTOQUE ENABLE ALWAYS TRIGGER TG_MOVESTOQUE_SNAP;\n"
           "ALTER TABLE MOVESTOQUE ENABLE ALWAYS TRIGGER TG_MOVESTOQUE_SNAP_TRUNC;\n";
}

// Drops the snapshot triggers (and on PostgreSQL their functions), so that they can be made again.
const char* dropSnapshotTriggersSql(Dialect d) {
    return d == Dialect::SQLite
               ? "DROP TRIGGER IF EXISTS TG_MOVESTOQUE_SNAP_INS; DROP TRIGGER IF EXISTS "
                 "TG_MOVESTOQUE_SNAP_UPD; DROP TRIGGER IF EXISTS TG_MOVESTOQUE_SNAP_DEL"
               : "DROP TRIGGER IF EXISTS TG_MOVESTOQUE_SNAP ON MOVESTOQUE; DROP TRIGGER IF EXISTS "
                 "TG_MOVESTOQUE_SNAP_TRUNC ON MOVESTOQUE; DROP FUNCTION IF EXISTS FN_MOVESTOQUE_SNAP(); "
                 "DROP FUNCTION IF EXISTS FN_MOVESTOQUE_SNAP_ALL()";
}

} // namespace

// Indexes follow their own table, and the triggers come last because they involve both MOVESTOQUE
// and CUSTOSNAP.
std::string schemaDdl(Dialect dialect) {
    std::string out;
    for (const auto& t : tables()) {
        out += tableDdl(t, dialect) + ";\n";
        for (const auto& ix : t.indexes)
            out +=
                std::string("CREATE INDEX ") + ix.name + " ON " + t.name + " (" + joined(ix.columns) + ");\n";
    }
    return out + snapshotTriggersDdl(dialect);
}

// The names in creation order, parents first. dropSchema walks them from the end.
const std::vector<std::string>& schemaTables() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& t : tables())
            out.emplace_back(t.name);
        return out;
    }();
    return names;
}

// Both databases treat table creation as transactional, so the tables appear together at the
// commit. The statements have no IF NOT EXISTS: a table that is already there makes the script
// fail.
void createSchema(Database& db) {
    Transaction tx(db);
    db.executeScript(schemaDdl(db.dialect()));
    tx.commit();
}

namespace {

// Lists tables as the database stores their names, leaving out SQLite's internal ones and, in
// PostgreSQL, views and other schemas. PostgreSQL folds unquoted names to lower case, so callers
// compare the results with sameName.
std::vector<std::string> existingTables(Database& db) {
    Result r =
        db.dialect() == Dialect::SQLite
            ? db.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")
            : db.query("SELECT table_name FROM information_schema.tables "
                       "WHERE table_schema = current_schema() AND table_type = 'BASE TABLE'");
    std::vector<std::string> out;
    for (const auto& row : r.rows)
        out.push_back(asText(row[0]));
    return out;
}

// Ignores case, so "FILIAL" equals "filial". The casts are needed because toupper is undefined for
// negative char values.
bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

void dropSchema(Database& db) {
    const auto existing = existingTables(db);
    Transaction tx(db);
    const auto& names = schemaTables();
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        for (const auto& e : existing)
            if (sameName(*it, e))
                db.executeScript("DROP TABLE " + *it);
    // The triggers went with MOVESTOQUE; PostgreSQL keeps their functions and the snapshots' marks apart.
    if (db.dialect() == Dialect::PostgreSQL)
        db.executeScript("DROP FUNCTION IF EXISTS FN_MOVESTOQUE_SNAP(); DROP FUNCTION IF EXISTS "
                         "FN_MOVESTOQUE_SNAP_ALL(); DROP TABLE IF EXISTS CUSTOSNAPALT");
    tx.commit();
}

void addSnapshotSchema(Database& db) {
    const bool postgres = db.dialect() == Dialect::PostgreSQL;
    bool hasMovements = false, hasSnapshots = false, hasMarks = false;
    for (const auto& e : existingTables(db)) {
        hasMovements = hasMovements || sameName(e, "MOVESTOQUE");
        hasSnapshots = hasSnapshots || sameName(e, "CUSTOSNAP");
        hasMarks = hasMarks || sameName(e, "CUSTOSNAPALT");
    }
    if (!hasMovements)
        throw Error("o banco de dados não tem a tabela MOVESTOQUE: não é um banco deste sistema");
    // Up to date: the table is there, and on PostgreSQL the marks too (they came with the triggers that
    // hold under every writer; a database with the table but without the marks has the older triggers).
    if (hasSnapshots && (!postgres || hasMarks))
        return;
    Transaction tx(db);
    if (!hasSnapshots)
        for (const auto& t : tables())
            if (std::string_view(t.name) == "CUSTOSNAP")
                db.executeScript(tableDdl(t, db.dialect()));
    // Triggers left from a table dropped by hand, or older ones, are made again.
    db.executeScript(dropSnapshotTriggersSql(db.dialect()));
    db.executeScript(snapshotTriggersDdl(db.dialect()));
    // Snapshots built under the older triggers may have been missed by a writer: build them again.
    if (hasSnapshots)
        db.executeScript("DELETE FROM CUSTOSNAP");
    tx.commit();
}

void markSnapshotsBuilt(Database& db, const std::string& branch, const std::string& item) {
    if (db.dialect() == Dialect::PostgreSQL)
        db.execute(stampSql("?", "?"), {branch, item});
}

// Counts any table, including those outside this schema, so false means that the database, or the
// current PostgreSQL schema, has no tables at all.
bool hasAnyTable(Database& db) {
    return !existingTables(db).empty();
}

} // namespace evolcusto::db
