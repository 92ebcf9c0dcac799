/*
 * Checks a database file taken from a backup and readies it in place for a restore. prepare opens
 * the file read-write with SQLite's defensive mode and the store's collation, then runs in order:
 * integrity check, a check that every recorded migration is known to this build, a search for
 * foreign triggers, views or indexes, the migrations themselves, a full schema comparison against
 * a scratch database migrated by this build, trial rows written, read back and rolled back, and a
 * read of every stored row. It ends by leaving the database in a single file. Each refusal,
 * StoreError or SQLite::Exception becomes an Outcome with a verdict and a reason; success returns
 * an empty Outcome and leaves the file migrated.
 */
#include "Data/Backup/RestoredDatabaseCheck.h"

#include "Data/Records/RecordId.h"
#include "Data/Store/DatabaseMigrator.h"
#include "Data/Store/LocalizedCollation.h"
#include "Data/Store/RecordRows.h"
#include "Data/Store/SqlText.h"
#include "Data/Store/SqliteErrors.h"
#include "Data/Store/StoreError.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <sqlite3.h>

namespace {

using SqlText::sql;

struct Column
{
    QString type;
    bool notNull = false;
    bool hasDefault = false;
    int primaryKey = 0;
};

// isVirtual is read from the table's text; sql is compared only for virtual tables, and columns
// are keyed by name.
struct Table
{
    bool isVirtual = false;
    QString sql;
    QMap<QString, Column> columns;
};

/// What a database's schema consists of, as far as the store depends on it.
struct Schema
{
    // Keyed by table name; objects whose names start with "sqlite_" are left out.
    QMap<QString, Table> tables;
    /// Triggers, views and indexes written out by hand: "type name: sql".
    QSet<QString> others;
};

/// Thrown for a refusal; carries the reason to the caller.
struct Refusal
{
    // notUsable from refuse, newerVersion only from checkVersion.
    RestoredDatabaseCheck::Verdict verdict;
    QString reason;
};

// [[noreturn]] lets each check stop at its first failure without a return after the call.
[[noreturn]] void refuse(const QString &reason)
{
    throw Refusal{RestoredDatabaseCheck::Verdict::notUsable, reason};
}

QString text(const SQLite::Statement &q, int index)
{
    // A NULL column gives a null QString, so callers treat NULL and empty text alike through
    // isEmpty.
    return q.isColumnNull(index) ? QString() : QString::fromUtf8(q.getColumn(index).getText());
}

QString normalized(const QString &sql)
{
    // Collapses each run of whitespace to one space and trims, so "CREATE  TABLE\n  t" becomes
    // "CREATE TABLE t" and layout alone never counts as a difference; case still does.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return QString(sql).replace(space, QStringLiteral(" ")).trimmed();
}

Schema readSchema(SQLite::Database &db)
{
    Schema schema;
    // In LIKE an underscore matches any character, so it is escaped to match the literal prefix
    // "sqlite_".
    SQLite::Statement objects(db,
                              "SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    while (objects.executeStep()) {
        const QString type = text(objects, 0);
        const QString name = text(objects, 1);
        const QString sql = text(objects, 2);
        if (type != QLatin1String("table")) {
            // Indexes SQLite makes for a constraint have no text of their own and come with their table.
            if (!sql.isEmpty())
                schema.others.insert(type + QLatin1Char(' ') + name + QStringLiteral(": ") + normalized(sql));
            continue;
        }
        Table table;
        table.sql = normalized(sql);
        // A virtual table's columns come from its module, so its full text is kept for comparison.
        table.isVirtual = table.sql.startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive);
        schema.tables.insert(name, table);
    }
    // Columns are read in a second pass, once the sqlite_master statement has finished.
    for (auto it = schema.tables.begin(); it != schema.tables.end(); ++it) {
        // "notnull" is quoted because NOTNULL is an SQL keyword.
        SQLite::Statement columns(db, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)");
        columns.bind(1, it.key().toStdString());
        while (columns.executeStep()) {
            it->columns.insert(text(columns, 0), Column{text(columns, 1).toUpper(), columns.getColumn(2).getInt() != 0,
                                                        !columns.isColumnNull(3), columns.getColumn(4).getInt()});
        }
    }
    return schema;
}

/// The schema this build's migrations make, taken from a scratch database, so it follows every
/// migration added later without a list kept by hand.
const Schema &reference()
{
    // Built once on first use; the collation is installed as in prepare, so the scratch database
    // is migrated the same way as the staged file.
    static const Schema schema = [] {
        SQLite::Database scratch(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        LocalizedCollation::install(scratch.getHandle());
        DatabaseMigrator::migrate(scratch);
        return readSchema(scratch);
    }();
    return schema;
}

void checkIntegrity(SQLite::Database &db)
{
    SQLite::Statement q(db, "PRAGMA integrity_check");
    QStringList problems;
    while (q.executeStep())
        problems << text(q, 0);
    // A sound file yields exactly one row, "ok"; otherwise the first three messages become the
    // reason, with newlines turned into spaces so it stays on one line.
    if (problems != QStringList{QStringLiteral("ok")})
        refuse(QStringLiteral("the integrity check found: ")
               + problems.mid(0, 3).join(QStringLiteral("; ")).replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

void checkVersion(SQLite::Database &db)
{
    QSet<QString> known;
    for (const auto &m : DatabaseMigrator::migrations())
        known.insert(QLatin1String(m.name));
    // Only names unknown to this build refuse; a file with fewer migrations applied passes and is
    // migrated later, and an empty list passes too.
    for (const QString &name : DatabaseMigrator::appliedNames(db)) {
        if (!known.contains(name))
            throw Refusal{RestoredDatabaseCheck::Verdict::newerVersion,
                          QStringLiteral("it records the migration \"%1\", unknown to this build").arg(name)};
    }
}

/// Before migrating: a trigger planted in the file could run inside a migration's own statements.
void checkNothingForeign(const Schema &staged)
{
    for (const QString &object : staged.others) {
        // The whole "type name: sql" string must match, so a trigger with a known name but another
        // body still counts as foreign; only the "type name" part goes into the reason.
        if (!reference().others.contains(object))
            refuse(
                QStringLiteral("it holds %1, which Quillet does not make").arg(object.section(QLatin1Char(':'), 0, 0)));
    }
}

// Extra tables are allowed, since only the reference's tables are walked.
void checkShape(const Schema &staged)
{
    checkNothingForeign(staged);
    for (const QString &object : reference().others) {
        if (!staged.others.contains(object))
            refuse(QStringLiteral("it lacks %1").arg(object.section(QLatin1Char(':'), 0, 0)));
    }
    for (auto want = reference().tables.cbegin(); want != reference().tables.cend(); ++want) {
        const auto have = staged.tables.constFind(want.key());
        if (have == staged.tables.cend())
            refuse(QStringLiteral("it has no table %1").arg(want.key()));
        // Non-virtual tables are compared by their columns only, so differences in their text
        // alone pass.
        if (have->isVirtual != want->isVirtual || (want->isVirtual && have->sql != want->sql))
            refuse(QStringLiteral("its table %1 is not the one Quillet makes").arg(want.key()));
        for (auto column = want->columns.cbegin(); column != want->columns.cend(); ++column) {
            const auto found = have->columns.constFind(column.key());
            if (found == have->columns.cend())
                refuse(QStringLiteral("its table %1 has no column %2").arg(want.key(), column.key()));
            // Default values are not compared; hasDefault matters only for extra columns below.
            if (found->type != column->type || found->notNull != column->notNull
                || found->primaryKey != column->primaryKey)
                refuse(QStringLiteral("its column %1.%2 is not the one Quillet makes").arg(want.key(), column.key()));
        }
        for (auto extra = have->columns.cbegin(); extra != have->columns.cend(); ++extra) {
            // An extra column passes unless it is NOT NULL without a default, because then every
            // insert the store makes, naming only its own columns, would fail.
            if (!want->columns.contains(extra.key()) && extra->notNull && !extra->hasDefault)
                refuse(QStringLiteral("its table %1 requires the unknown column %2").arg(want.key(), extra.key()));
        }
    }
}

std::string placeholders(int count)
{
    // A count of 3 gives "?, ?, ?"; a count below 1 still gives one "?".
    std::string s = "?";
    for (int i = 1; i < count; ++i)
        s += ", ?";
    return s;
}

/// One row of each kind written and read back the way the store does it, then undone: a CHECK
/// constraint or a column type the store cannot live with shows here rather than at the next
/// dictation.
void checkTrialRows(SQLite::Database &db)
{
    // A UTC time at whole milliseconds: each record is compared with != after reading back, so its
    // times must survive the round trip exactly.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch(), Qt::UTC);
    // Sample values in every field, with fresh ids from RecordId::make.
    const DictationSession session{RecordId::make(),
                                   now,
                                   QStringLiteral("org.example.App"),
                                   QStringLiteral("App"),
                                   QStringLiteral("Window"),
                                   QStringLiteral("raw words"),
                                   QStringLiteral("Clean words."),
                                   true,
                                   0.5,
                                   1500,
                                   2,
                                   80,
                                   QStringLiteral("en_US"),
                                   true,
                                   DictationSession::onDeviceEngine,
                                   QStringLiteral("Topic"),
                                   true};
    const DictionaryTerm term{
        RecordId::make(), QStringLiteral("term"), QStringLiteral("replacement"), now, QStringLiteral("manual"), 3, now};
    const AppRule rule{
        RecordId::make(),       RecordId::make(), QStringLiteral("App"), true, QStringLiteral("en-US"), now,
        QStringLiteral("email")};
    // The savepoint lets the trial rows be undone whether or not a transaction is open.
    db.exec("SAVEPOINT restoreCheck");
    try {
        // The placeholder counts (17 here, 7 for terms and rules) must match the columns in
        // RecordRows' lists and what its bind fills.
        SQLite::Statement insertSession(db, sql({"INSERT INTO sessions (", RecordRows::sessionColumns, ") VALUES (",
                                                 placeholders(17).c_str(), ")"}));
        RecordRows::bind(insertSession, 1, session);
        insertSession.exec();
        SQLite::Statement readSession(db, sql({"SELECT ", RecordRows::sessionColumns, " FROM sessions WHERE id = ?"}));
        readSession.bind(1, session.id.toStdString());
        // executeStep returning false means the row written just before was not found.
        if (!readSession.executeStep() || RecordRows::readSession(readSession) != session)
            refuse(QStringLiteral("a dictation does not read back as it was written"));

        SQLite::Statement insertTerm(
            db, sql({"INSERT INTO dictionary (", RecordRows::termColumns, ") VALUES (", placeholders(7).c_str(), ")"}));
        RecordRows::bind(insertTerm, 1, term);
        insertTerm.exec();
        SQLite::Statement readTerm(db, sql({"SELECT ", RecordRows::termColumns, " FROM dictionary WHERE id = ?"}));
        readTerm.bind(1, term.id.toStdString());
        if (!readTerm.executeStep() || RecordRows::readTerm(readTerm) != term)
            refuse(QStringLiteral("a dictionary entry does not read back as it was written"));

        SQLite::Statement insertRule(
            db, sql({"INSERT INTO appRules (", RecordRows::ruleColumns, ") VALUES (", placeholders(7).c_str(), ")"}));
        RecordRows::bind(insertRule, 1, rule);
        insertRule.exec();
        SQLite::Statement readRule(db, sql({"SELECT ", RecordRows::ruleColumns, " FROM appRules WHERE id = ?"}));
        readRule.bind(1, rule.id.toStdString());
        if (!readRule.executeStep() || RecordRows::readRule(readRule) != rule)
            refuse(QStringLiteral("an application rule does not read back as it was written"));
    } catch (...) {
        // Undone on every path, so the file keeps no trial row; rethrowing hands the Refusal or
        // SQLite error to prepare.
        db.exec("ROLLBACK TO restoreCheck; RELEASE restoreCheck");
        throw;
    }
    db.exec("ROLLBACK TO restoreCheck; RELEASE restoreCheck");
}

// Each row's result from read is dropped; only a throw from it counts.
template <typename Read>
void readAll(SQLite::Database &db, const char *columns, const char *table, Read read)
{
    SQLite::Statement q(db, sql({"SELECT ", columns, " FROM ", table}));
    while (q.executeStep())
        read(q);
}

/// Every stored row through the store's own readers: one the store cannot read would empty the
/// list it belongs to.
void checkRows(SQLite::Database &db)
{
    // A reader's StoreError or SQLite::Exception reaches prepare and becomes notUsable.
    readAll(db, RecordRows::sessionColumns, "sessions", RecordRows::readSession);
    readAll(db, RecordRows::termColumns, "dictionary", RecordRows::readTerm);
    readAll(db, RecordRows::ruleColumns, "appRules", RecordRows::readRule);
}

} // namespace

namespace RestoredDatabaseCheck {

Outcome prepare(const QString &file)
{
    try {
        // Without OPEN_CREATE a missing file throws SQLite::Exception rather than making an empty
        // database.
        SQLite::Database db(QFile::encodeName(file).toStdString(), SQLite::OPEN_READWRITE);
        // The file comes from outside: nothing may write to its schema table behind SQLite's back.
        // (An untrusted-schema mode would also forbid the full-text triggers the store itself uses.)
        sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        // Installed before any check, matching how the reference schema was built.
        LocalizedCollation::install(db.getHandle());
        checkIntegrity(db);
        // Done before migrating, so a file from a newer build is reported as newerVersion and
        // never migrated.
        checkVersion(db);
        checkNothingForeign(readSchema(db));
        DatabaseMigrator::migrate(db);
        // Read again after migrating, so the comparison covers what the migrations added.
        checkShape(readSchema(db));
        checkTrialRows(db);
        checkRows(db);
        // The store opens it without a write-ahead log; folding one in leaves a single file to move.
        if (db.execAndGet("PRAGMA journal_mode").getString() == "wal")
            db.exec("PRAGMA journal_mode = DELETE");
        // An empty Outcome; the file now holds the migrated database.
        return {};
    } catch (const Refusal &refusal) {
        // Exceptions of any other type are not caught here and reach the caller.
        return {refusal.verdict, refusal.reason};
    } catch (const StoreError &e) {
        return {Verdict::notUsable, e.description()};
    } catch (const SQLite::Exception &e) {
        return {Verdict::notUsable, SqliteErrors::toStoreError(e).description()};
    }
}

} // namespace RestoredDatabaseCheck
