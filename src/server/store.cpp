/*
 * Keeps accounts, table chips, the ledger and hand records in one SQLite file. Opening runs in a
 * fixed order: look at the file, check it for damage, bring the schema up to date, and then
 * prepare the statements that the public methods share through one list. A method fetches its
 * statement reset and unbound, binds values, steps it and copies the columns out. Changes that
 * span several statements run inside a transaction helper that commits on success and rolls back
 * on an error, so chips do not leave one table without reaching the other.
 */
#include "server/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "server/names.h"

namespace server {

namespace {

// The values index kSql and, through prepared(), stmts_, so both lists must keep the same order.
// An entry put at different places in the two would run the wrong SQL under a name. kQueryCount
// stays last, as it sizes the array and ends the loop in Open.
enum Query {
  kFindByKey,
  kFindById,
  kInsertAccount,
  kInsertLedger,
  kSetBalance,
  kAddBalance,
  kAddTable,
  kDropEmptyTable,
  kClearTable,
  kInsertHand,
  kReturnAll,
  kSumTable,
  kLastHands,
  kMaxHand,
  kSumBalances,
  kSumLedger,
  kTableRows,
  kFindBySkeleton,
  kSetSkeleton,
  kNoSkeleton,
  kBalanceOf,
  kPruneHands,
  kBegin,
  kCommit,
  kRollback,
  kQueryCount
};

// The table upsert adds to an existing row: 300 chips there and 200 bound give 500, and a negative
// amount takes chips off. The statement that returns chips needs its WHERE, because for an account
// without a row the inner SELECT gives NULL, which the NOT NULL balance would refuse. The query
// for the last hands picks the newest ones first and then turns them into rising order.
constexpr const char* kSql[kQueryCount] = {
    "SELECT id, name, hash, balance, bot FROM accounts WHERE name_key = ?1",
    "SELECT id, name, hash, balance, bot FROM accounts WHERE id = ?1",
    "INSERT INTO accounts(name, name_key, hash, balance, bot, created, skeleton) "
    "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)",
    "INSERT INTO ledger(account_id, kind, amount, at) VALUES(?1, ?2, ?3, ?4)",
    "UPDATE accounts SET balance = ?2 WHERE id = ?1",
    "UPDATE accounts SET balance = balance + ?2 WHERE id = ?1",
    "INSERT INTO table_chips(account_id, amount) VALUES(?1, ?2) "
    "ON CONFLICT(account_id) DO UPDATE SET amount = amount + excluded.amount",
    "DELETE FROM table_chips WHERE amount <= 0",
    "DELETE FROM table_chips",
    "INSERT INTO hands(hand, at, text, record) VALUES(?1, ?2, '', ?3)",
    "UPDATE accounts SET balance = balance + "
    "(SELECT amount FROM table_chips WHERE account_id = accounts.id) "
    "WHERE id IN (SELECT account_id FROM table_chips)",
    "SELECT COALESCE(SUM(amount), 0) FROM table_chips",
    "SELECT hand, at, text, record FROM "
    "(SELECT hand, at, text, record FROM hands ORDER BY hand DESC LIMIT ?1) ORDER BY hand",
    "SELECT COALESCE(MAX(hand), 0) FROM hands",
    "SELECT COALESCE(SUM(balance), 0) FROM accounts",
    "SELECT COALESCE(SUM(amount), 0) FROM ledger",
    "SELECT account_id, amount FROM table_chips",
    "SELECT name FROM accounts WHERE skeleton = ?1",
    "UPDATE accounts SET skeleton = ?2 WHERE id = ?1",
    "SELECT id, name_key FROM accounts WHERE skeleton IS NULL",
    "SELECT balance FROM accounts WHERE id = ?1",
    // The oldest hands first, by the key: reads only what it deletes.
    "DELETE FROM hands WHERE hand IN (SELECT hand FROM hands "
    "WHERE hand <= (SELECT MAX(hand) FROM hands) - ?1 ORDER BY hand LIMIT ?2)",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
};

// Runs at every opening, so each statement has IF NOT EXISTS. That leaves a table that is already
// there unchanged, which is why Open adds later columns by itself. The UNIQUE name_key is what
// CreateAccount relies on for a taken name, and the CHECK on balance backs up the test in BuyIn.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS accounts("
    " id INTEGER PRIMARY KEY, name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE,"
    " hash TEXT NOT NULL, balance INTEGER NOT NULL CHECK(balance >= 0),"
    " bot INTEGER NOT NULL DEFAULT 0, created INTEGER NOT NULL, skeleton TEXT);"
    "CREATE TABLE IF NOT EXISTS ledger("
    " id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL REFERENCES accounts(id),"
    " kind TEXT NOT NULL, amount INTEGER NOT NULL, at INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS table_chips("
    " account_id INTEGER PRIMARY KEY REFERENCES accounts(id), amount INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS hands("
    " hand INTEGER PRIMARY KEY, at INTEGER NOT NULL, text TEXT NOT NULL, record BLOB);";

// What the quick check at start-up reads: the tables whose damage would lose
// accounts or chips. The history, nearly all of a large file, is left to the
// full check.
constexpr const char* kCheckedTables[] = {"accounts", "ledger", "table_chips"};

// Databases from before names had skeletons get the column; the index serves
// the look-alike check of every registration.
constexpr const char* kSkeletonIndex =
    "CREATE INDEX IF NOT EXISTS accounts_skeleton ON accounts(skeleton)";

// Whole seconds of the wall clock, which can be set back; the history is therefore ordered by hand
// number and not by this time.
int64_t now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The error of the last call on db in plain words, with SQLite's own text.
base::Error dbError(sqlite3* db, std::string_view what) {
  // SQLite keeps the error of the latest call only, so this must run before a rollback or another
  // statement on the same connection replaces it.
  std::string cause;
  // Extended result codes are not switched on, so the various I/O errors arrive here as plain
  // SQLITE_IOERR.
  switch (sqlite3_errcode(db)) {
    case SQLITE_FULL:
      cause = "Datenträger voll";
      break;
    case SQLITE_IOERR:
      cause = "Ein-/Ausgabefehler";
      break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      cause = "Datei beschädigt";
      break;
    case SQLITE_READONLY:
      cause = "nicht beschreibbar";
      break;
    default:
      cause = "Fehler";
      break;
  }
  return base::Error(base::ErrorCode::kIo, "Datenbank: " + cause + " (" + std::string(what) + ": " +
                                               sqlite3_errmsg(db) + ")");
}

// An existing file is opened as it is; a missing one is made empty with mode
// 0600 first, so that SQLite (and its -wal and -shm files, which take the
// database's mode) never leave password hashes readable by others.
base::Status prepareFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    // SQLite takes a file of zero bytes for a new database, so without this test the server would
    // start with no accounts and no error.
    if (st.st_size == 0) {
      return base::Error(base::ErrorCode::kIo,
                         "Datenbank " + path +
                             " ist leer (0 Bytes): die Konten sind verloren; bitte aus einer "
                             "Sicherung zurückholen oder die Datei löschen, um neu anzufangen");
    }
    return {};
  }
  // Only a missing file may be created. Another failure, such as a directory without access, says
  // nothing about whether the accounts exist.
  if (errno != ENOENT) {
    return base::Error(base::ErrorCode::kIo,
                       "Datenbank " + path + " nicht lesbar: " + std::strerror(errno));
  }
  // O_EXCL makes the call fail if the file has appeared since stat, instead of taking over one
  // that was made with another mode.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    return base::Error(base::ErrorCode::kIo,
                       "Datenbank " + path + " nicht anlegbar: " + std::strerror(errno));
  }
  ::close(fd);
  return {};
}

}  // namespace

// One prepared statement, reset and unbound before every use.
struct Store::Stmt {
  // Owned by this struct; null until Open prepares it, and finalizing null does nothing.
  sqlite3_stmt* s = nullptr;
  ~Stmt() { sqlite3_finalize(s); }
  Stmt& reset() {
    // A reset ends the run but keeps the bound values, so they are cleared as well; a parameter
    // that a caller leaves out is then NULL and not the value of the previous use.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return *this;
  }
  // Parameters count from 1, while the columns read below count from 0.
  Stmt& bind(int i, int64_t v) {
    sqlite3_bind_int64(s, i, v);
    return *this;
  }
  Stmt& bind(int i, std::string_view v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may end before the statement is
    // stepped.
    sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& bindBlob(int i, std::string_view v) {
    // Bound as a blob because a record is raw bytes, in which zero bytes and invalid UTF-8 are
    // normal.
    sqlite3_bind_blob(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  int step() { return sqlite3_step(s); }
  int64_t integer(int col) { return sqlite3_column_int64(s, col); }
  std::string text(int col) {
    // The text is fetched before its length, since fetching may convert the value and change its
    // size. NULL gives an empty string.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, col))) : std::string();
  }
  std::string blob(int col) {
    // SQLite returns a null pointer for NULL and for a blob of length zero, so both read as an
    // empty string; hands without a record come out that way.
    const auto* p = static_cast<const char*>(sqlite3_column_blob(s, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, col))) : std::string();
  }
  AccountRow account() {
    // Fits the column order of kFindByKey and kFindById alone: id, name, hash, balance, bot. The
    // strings are copies and outlive the next reset.
    return AccountRow{integer(0), text(1), text(2), integer(3), integer(4) != 0};
  }
};

Store::Store(sqlite3* db) : db_(db) {}

Store::~Store() {
  // The statements go first: sqlite3_close refuses to close a connection that still has
  // unfinalized ones, and the member itself would be destroyed only after this body.
  stmts_.clear();
  sqlite3_close(db_);
}

base::Result<std::unique_ptr<Store>> Store::Open(const std::string& path, DbCheck how) {
  if (path != ":memory:") {
    if (auto st = prepareFile(path); !st) return st.error();
  }
  sqlite3* db = nullptr;
  // NOMUTEX leaves out SQLite's own lock on the connection, so two threads must not use one Store
  // at the same time.
  const int rc = sqlite3_open_v2(
      path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // The handle gets its owner before rc is looked at, because a failed open usually returns one
  // too. The early returns below then close it, after the error text has been read from it.
  std::unique_ptr<Store> store(new Store(db));
  if (rc != SQLITE_OK) return dbError(db, "öffnen " + path);
  // Waits up to 5000 milliseconds for a lock held by another connection before a call fails as
  // busy.
  sqlite3_busy_timeout(db, 5000);
  if (const std::string found = store->check(how); !found.empty()) {
    return base::Error(base::ErrorCode::kIo,
                       "Datenbank " + path + " ist beschädigt (" + found +
                           "): der Server startet nicht; bitte aus einer Sicherung zurückholen");
  }
  // SQLite does not store foreign_keys and synchronous in the file, so they are set again at each
  // opening.
  for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
                          "PRAGMA foreign_keys=ON", kSchema}) {
    if (auto st = store->exec(sql); !st) return st.error();
  }
  // A table just created by kSchema has the column already, and adding it twice would be an error.
  if (!store->hasColumn("accounts", "skeleton")) {
    if (auto st = store->exec("ALTER TABLE accounts ADD COLUMN skeleton TEXT"); !st) {
      return st.error();
    }
  }
  // Must follow the column, which the index names.
  if (auto st = store->exec(kSkeletonIndex); !st) return st.error();
  // Hands used to be kept as their printed text; newer ones are kept as
  // records beside the old ones.
  if (!store->hasColumn("hands", "record")) {
    if (auto st = store->exec("ALTER TABLE hands ADD COLUMN record BLOB"); !st) return st.error();
  }
  // Preparing resolves table and column names, so it has to wait until the schema is complete. The
  // push order makes the position in stmts_ equal to the Query value.
  for (int i = 0; i < kQueryCount; ++i) {
    auto stmt = std::make_unique<Stmt>();
    if (sqlite3_prepare_v3(db, kSql[i], -1, SQLITE_PREPARE_PERSISTENT, &stmt->s, nullptr) !=
        SQLITE_OK) {
      return dbError(db, kSql[i]);
    }
    store->stmts_.push_back(std::move(stmt));
  }
  // Needs the prepared statements, and must be done before the first registration, since an
  // account without a skeleton is not found by the look-alike search.
  if (auto st = store->fillSkeletons(); !st) return st.error();
  return store;
}

base::Status Store::fillSkeletons() {
  // The rows are collected before the first update, because setting a skeleton changes the very
  // set that the query walks through.
  std::vector<std::pair<int64_t, std::string>> missing;
  Stmt& s = prepared(kNoSkeleton);
  int rc = SQLITE_ROW;
  while ((rc = s.step()) == SQLITE_ROW) missing.emplace_back(s.integer(0), s.text(1));
  s.reset();
  if (rc != SQLITE_DONE) return dbError(db_, "Namen");
  if (missing.empty()) return {};
  // One transaction for the whole list: after a failure no skeleton is kept, and the next opening
  // finds the same rows again.
  auto r = tx([&]() -> base::Result<int> {
    for (const auto& [id, key] : missing) {
      if (prepared(kSetSkeleton).bind(1, id).bind(2, NameSkeleton(key)).step() != SQLITE_DONE) {
        return dbError(db_, "Namen");
      }
    }
    // The number means nothing; tx needs a body that returns a Result.
    return 0;
  });
  if (!r) return r.error();
  return {};
}

std::string Store::findings(const char* pragma) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db_, pragma, -1, &raw, nullptr) != SQLITE_OK) return sqlite3_errmsg(db_);
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
  std::string found;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
    const std::string line = text != nullptr ? text : "?";
    // A sound database yields the single row "ok", which leaves the result empty.
    if (line == "ok") continue;
    if (!found.empty()) found += "; ";
    found += line;
  }
  // A run that breaks off replaces what was collected with the error, so an unfinished check does
  // not pass as a clean one.
  if (rc != SQLITE_DONE) found = sqlite3_errmsg(db_);
  return found;
}

std::string Store::check(DbCheck how) {
  std::string found;
  if (how == DbCheck::kFull) {
    found = findings("PRAGMA integrity_check");
  } else {
    // The schema first: it also reads the header, and a file that is no
    // database fails here.
    found = findings("PRAGMA quick_check(sqlite_schema)");
    for (const char* table : kCheckedTables) {
      // The first finding is enough to refuse the file, so the remaining tables are not read.
      if (!found.empty()) break;
      if (!hasTable(table)) continue;  // a new database
      found = findings((std::string("PRAGMA quick_check(") + table + ")").c_str());
    }
  }
  // Limits the text to 300 bytes, as a badly damaged file can yield a long list of rows.
  if (found.size() > 300) found = found.substr(0, 300) + " …";
  return found;
}

base::Error Store::error(std::string_view what) const { return dbError(db_, what); }

bool Store::hasTable(const char* table) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1", -1,
                         &raw, nullptr) != SQLITE_OK) {
    return false;
  }
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
  // SQLITE_STATIC skips the copy; the name outlives the statement, which ends with this function.
  sqlite3_bind_text(raw, 1, table, -1, SQLITE_STATIC);
  return sqlite3_step(raw) == SQLITE_ROW;
}

bool Store::hasColumn(const char* table, const char* column) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2", -1, &raw,
                         nullptr) != SQLITE_OK) {
    return false;
  }
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
  sqlite3_bind_text(raw, 1, table, -1, SQLITE_STATIC);
  sqlite3_bind_text(raw, 2, column, -1, SQLITE_STATIC);
  return sqlite3_step(raw) == SQLITE_ROW;
}

base::Status Store::exec(const char* sql) {
  char* msg = nullptr;
  // Runs the statements in the string one after another and stops at the first that fails. The
  // message belongs to SQLite's allocator, hence the copy before sqlite3_free.
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
    std::string text = msg ? msg : "?";
    sqlite3_free(msg);
    return dbError(db_, text);
  }
  return {};
}

// There is one statement per query, so asking for the same query again restarts it under whoever
// still holds the reference. Read the columns before fetching it anew.
Store::Stmt& Store::prepared(int which) { return stmts_[static_cast<size_t>(which)]->reset(); }

// Runs body inside BEGIN IMMEDIATE … COMMIT; rolls back when it fails.
template <class Body>
auto Store::tx(Body&& body) -> decltype(body()) {
  // IMMEDIATE takes the write lock at once, so a balance read in the body cannot be changed by
  // another connection before it is written back. The body must not call tx again, as SQLite does
  // not nest BEGIN.
  if (prepared(kBegin).step() != SQLITE_DONE) return dbError(db_, "BEGIN");
  auto result = body();
  if (!result) {
    // SQLite ends the transaction by itself after some errors, such as a full disk. Autocommit is
    // then on again, and a ROLLBACK would only fail.
    if (sqlite3_get_autocommit(db_) == 0) prepared(kRollback).step();
    return result;
  }
  if (prepared(kCommit).step() != SQLITE_DONE) {
    // Taken before the rollback, which would replace the error text of the connection.
    base::Error failed = dbError(db_, "COMMIT");
    // A failed COMMIT may have ended the transaction already.
    if (sqlite3_get_autocommit(db_) == 0) prepared(kRollback).step();
    return failed;
  }
  return result;
}

base::Result<std::optional<AccountRow>> Store::FindByKey(std::string_view nameKey) {
  Stmt& s = prepared(kFindByKey).bind(1, nameKey);
  const int rc = s.step();
  // No row is a normal answer here and not an error; name_key is unique, so there is no second row
  // to look for.
  if (rc == SQLITE_DONE) return std::optional<AccountRow>();
  if (rc != SQLITE_ROW) return dbError(db_, "Konto suchen");
  AccountRow row = s.account();
  // A statement left standing on a row keeps its read open, which holds back the clean-up of the
  // WAL file.
  s.reset();
  return std::optional<AccountRow>(std::move(row));
}

base::Result<std::optional<AccountRow>> Store::FindById(int64_t id) {
  Stmt& s = prepared(kFindById).bind(1, id);
  const int rc = s.step();
  if (rc == SQLITE_DONE) return std::optional<AccountRow>();
  if (rc != SQLITE_ROW) return dbError(db_, "Konto lesen");
  AccountRow row = s.account();
  s.reset();
  return std::optional<AccountRow>(std::move(row));
}

base::Result<AccountRow> Store::CreateAccount(std::string_view name, std::string_view nameKey,
                                              std::string_view hash, bool bot) {
  const std::string skeleton = NameSkeleton(nameKey);
  return tx([&]() -> base::Result<AccountRow> {
    // The search and the insert share one transaction, so no other connection can register a
    // look-alike name between them.
    Stmt& alike = prepared(kFindBySkeleton).bind(1, skeleton);
    const int found = alike.step();
    if (found == SQLITE_ROW) {
      const std::string other = alike.text(0);
      alike.reset();
      // The same key means that the very name is taken; a different key with the same skeleton
      // means that the two merely look alike, and the text then names the other one.
      if (NameKey(other) == nameKey) {
        return base::Error(base::ErrorCode::kInvalidArgument, "Name ist schon vergeben");
      }
      return base::Error(base::ErrorCode::kInvalidArgument,
                         "Name ist zum Verwechseln ähnlich mit „" + other + "“");
    }
    if (found != SQLITE_DONE) return dbError(db_, "Konto anlegen");
    Stmt& ins = prepared(kInsertAccount)
                    .bind(1, name)
                    .bind(2, nameKey)
                    .bind(3, hash)
                    .bind(4, kStartBalance)
                    .bind(5, int64_t{bot ? 1 : 0})
                    .bind(6, now())
                    .bind(7, skeleton);
    const int rc = ins.step();
    // The search above normally catches a taken key, and the UNIQUE constraint still catches one
    // whose stored skeleton differs.
    if (rc == SQLITE_CONSTRAINT) {
      return base::Error(base::ErrorCode::kInvalidArgument, "Name ist schon vergeben");
    }
    if (rc != SQLITE_DONE) return dbError(db_, "Konto anlegen");
    // Must be read before the ledger insert, which sets a new last row id. It equals the account's
    // id because that column is the INTEGER PRIMARY KEY.
    const int64_t id = sqlite3_last_insert_rowid(db_);
    Stmt& led = prepared(kInsertLedger).bind(1, id).bind(2, "register").bind(3, kStartBalance);
    if (led.bind(4, now()).step() != SQLITE_DONE) return dbError(db_, "Kontobuch");
    return AccountRow{id, std::string(name), std::string(hash), kStartBalance, bot};
  });
}

base::Result<int64_t> Store::Refill(int64_t account) {
  return tx([&]() -> base::Result<int64_t> {
    Stmt& bal = prepared(kBalanceOf).bind(1, account);
    if (bal.step() != SQLITE_ROW) return dbError(db_, "Konto fehlt");
    const int64_t old = bal.integer(0);
    bal.reset();
    // A balance at or above the start balance is left alone and gets no ledger row: 12000 comes
    // back as 12000.
    if (old >= kStartBalance) return old;
    if (prepared(kSetBalance).bind(1, account).bind(2, kStartBalance).step() != SQLITE_DONE) {
      return dbError(db_, "Nachschub");
    }
    Stmt& led = prepared(kInsertLedger).bind(1, account).bind(2, "refill");
    // The ledger gets the difference and not the new balance: from 3500 to 10000 it records 6500,
    // so that the ledger's sum grows by as much as the balances do.
    if (led.bind(3, kStartBalance - old).bind(4, now()).step() != SQLITE_DONE) {
      return dbError(db_, "Kontobuch");
    }
    return kStartBalance;
  });
}

base::Result<int64_t> Store::BuyIn(int64_t account, int64_t amount) {
  return tx([&]() -> base::Result<int64_t> {
    Stmt& bal = prepared(kBalanceOf).bind(1, account);
    if (bal.step() != SQLITE_ROW) return dbError(db_, "Konto fehlt");
    const int64_t balance = bal.integer(0);
    bal.reset();
    // Zero and negative amounts are refused too, since a negative one would move chips from the
    // table to the balance. Testing here also gives the caller kInvalidArgument instead of a
    // database error from the CHECK.
    if (amount <= 0 || amount > balance) {
      return base::Error(base::ErrorCode::kInvalidArgument, "Guthaben reicht nicht");
    }
    // With a balance of 10000 and an amount of 2000, the account drops to 8000 and its table row
    // grows by 2000. If the second statement fails, tx takes back the first.
    if (prepared(kAddBalance).bind(1, account).bind(2, -amount).step() != SQLITE_DONE ||
        prepared(kAddTable).bind(1, account).bind(2, amount).step() != SQLITE_DONE) {
      return dbError(db_, "Buy-in");
    }
    return balance - amount;
  });
}

base::Result<int64_t> Store::StandUp(int64_t account, int64_t leaving) {
  return tx([&]() -> base::Result<int64_t> {
    // Someone who bought in with 2000 and leaves with 1500 while 500 are in the pot gets 1500 now
    // and keeps a row of 500. A row that reaches zero is deleted.
    if (prepared(kAddBalance).bind(1, account).bind(2, leaving).step() != SQLITE_DONE ||
        prepared(kAddTable).bind(1, account).bind(2, -leaving).step() != SQLITE_DONE ||
        prepared(kDropEmptyTable).step() != SQLITE_DONE) {
      return dbError(db_, "Aufstehen");
    }
    Stmt& bal = prepared(kBalanceOf).bind(1, account);
    if (bal.step() != SQLITE_ROW) return dbError(db_, "Konto fehlt");
    const int64_t balance = bal.integer(0);
    bal.reset();
    return balance;
  });
}

base::Status Store::SettleHand(const std::vector<StackRow>& seated, int64_t hand,
                               std::string_view record) {
  auto r = tx([&]() -> base::Result<int> {
    // Everything is cleared first, so an account that is not in seated loses its row: what it had
    // in the pot is now part of the winners' stacks.
    if (prepared(kClearTable).step() != SQLITE_DONE) return dbError(db_, "Tisch");
    for (const StackRow& row : seated) {
      if (row.stack <= 0) continue;
      // The upsert adds, so an account listed twice would end up with the sum of both stacks.
      if (prepared(kAddTable).bind(1, row.account).bind(2, row.stack).step() != SQLITE_DONE) {
        return dbError(db_, "Tisch");
      }
    }
    // With a hand number of 0 or less the stacks are written without a history entry. A number
    // that is already stored breaks the primary key, and the new stacks are rolled back with it.
    if (hand > 0) {
      Stmt& ins = prepared(kInsertHand).bind(1, hand).bind(2, now()).bindBlob(3, record);
      if (ins.step() != SQLITE_DONE) return dbError(db_, "Verlauf");
    }
    return 0;
  });
  if (!r) return r.error();
  return {};
}

base::Result<int64_t> Store::ReturnTableChips() {
  return tx([&]() -> base::Result<int64_t> {
    // Summed before the table is cleared; COALESCE yields a row with 0 even when no chips are
    // there.
    Stmt& sum = prepared(kSumTable);
    if (sum.step() != SQLITE_ROW) return dbError(db_, "Tisch");
    const int64_t total = sum.integer(0);
    sum.reset();
    // Paying out and clearing belong together: a payout without the clearing would be paid again
    // at the next call.
    if (prepared(kReturnAll).step() != SQLITE_DONE || prepared(kClearTable).step() != SQLITE_DONE) {
      return dbError(db_, "Chips zurückgeben");
    }
    return total;
  });
}

base::Result<std::vector<AccountRow>> Store::Resync(const std::vector<StackRow>& seated) {
  return tx([&]() -> base::Result<std::vector<AccountRow>> {
    // Noted before the table is cleared, as the rows are the only place that says how much these
    // accounts get back.
    std::vector<StackRow> unseated;
    Stmt& rows = prepared(kTableRows);
    int rc = SQLITE_ROW;
    while ((rc = rows.step()) == SQLITE_ROW) {
      const StackRow row{rows.integer(0), rows.integer(1)};
      // With rows of 500 for account 7 and 2000 for account 8, and only 8 seated with 2000,
      // account 8 keeps its 2000 and account 7 gets 500 added to its balance.
      const bool sits = std::any_of(seated.begin(), seated.end(),
                                    [&](const StackRow& s) { return s.account == row.account; });
      if (!sits) unseated.push_back(row);
    }
    rows.reset();
    if (rc != SQLITE_DONE) return dbError(db_, "Tisch");
    if (prepared(kClearTable).step() != SQLITE_DONE) return dbError(db_, "Tisch");
    for (const StackRow& row : seated) {
      if (row.stack <= 0) continue;
      if (prepared(kAddTable).bind(1, row.account).bind(2, row.stack).step() != SQLITE_DONE) {
        return dbError(db_, "Tisch");
      }
    }
    std::vector<AccountRow> returned;
    for (const StackRow& row : unseated) {
      if (prepared(kAddBalance).bind(1, row.account).bind(2, row.stack).step() != SQLITE_DONE) {
        return dbError(db_, "Chips zurückgeben");
      }
      // Read after the update in the same transaction, so the row already carries the new balance.
      Stmt& s = prepared(kFindById).bind(1, row.account);
      if (s.step() != SQLITE_ROW) return dbError(db_, "Konto lesen");
      returned.push_back(s.account());
      s.reset();
    }
    return returned;
  });
}

base::Result<std::vector<HandRow>> Store::LastHands(int64_t count) {
  std::vector<HandRow> out;
  // A count of 0 gives an empty list, and a negative one gives the whole history, since SQLite
  // takes a negative LIMIT as none.
  Stmt& s = prepared(kLastHands).bind(1, count);
  int rc = SQLITE_ROW;
  while ((rc = s.step()) == SQLITE_ROW) {
    out.push_back(HandRow{s.integer(0), s.integer(1), s.text(2), s.blob(3)});
  }
  s.reset();
  if (rc != SQLITE_DONE) return dbError(db_, "Verlauf lesen");
  return out;
}

base::Result<int64_t> Store::PruneHands(int64_t keep, int64_t batch) {
  // With 1000 as the newest hand, keep 100 and batch 50, the oldest 50 of the hands up to 900 go;
  // repeated calls leave 901 to 1000. A keep of 0 would delete the newest hand as well, whose
  // number LastHandNumber reads. An empty history deletes nothing.
  if (prepared(kPruneHands).bind(1, keep).bind(2, batch).step() != SQLITE_DONE) {
    return dbError(db_, "Verlauf kürzen");
  }
  // Counts the rows of the latest change on the connection, so no other write may come in between.
  return static_cast<int64_t>(sqlite3_changes(db_));
}

base::Result<int64_t> Store::LastHandNumber() {
  Stmt& s = prepared(kMaxHand);
  if (s.step() != SQLITE_ROW) return dbError(db_, "Verlauf lesen");
  // 0 when there is no history.
  const int64_t last = s.integer(0);
  s.reset();
  return last;
}

base::Result<ChipTotals> Store::Totals() {
  ChipTotals t;
  // Pairs each sum with the field it fills. CreateAccount and Refill raise balances and issued
  // alike, and BuyIn moves chips from balances to atTable, so balances plus atTable can be
  // compared with issued. The sums are separate reads, so a write from another connection between
  // them would skew that comparison.
  for (auto [query, field] :
       {std::pair{kSumBalances, &ChipTotals::balances}, std::pair{kSumTable, &ChipTotals::atTable},
        std::pair{kSumLedger, &ChipTotals::issued}}) {
    Stmt& s = prepared(query);
    if (s.step() != SQLITE_ROW) return dbError(db_, "Summen");
    t.*field = s.integer(0);
    s.reset();
  }
  return t;
}

}  // namespace server
