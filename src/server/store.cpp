#include "server/store.h"

#include <chrono>

namespace server {

namespace {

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
  kBots,
  kBalanceOf,
  kBegin,
  kCommit,
  kRollback,
  kQueryCount
};

constexpr const char* kSql[kQueryCount] = {
    "SELECT id, name, hash, balance, bot FROM accounts WHERE name_key = ?1",
    "SELECT id, name, hash, balance, bot FROM accounts WHERE id = ?1",
    "INSERT INTO accounts(name, name_key, hash, balance, bot, created) VALUES(?1, ?2, ?3, ?4, ?5, "
    "?6)",
    "INSERT INTO ledger(account_id, kind, amount, at) VALUES(?1, ?2, ?3, ?4)",
    "UPDATE accounts SET balance = ?2 WHERE id = ?1",
    "UPDATE accounts SET balance = balance + ?2 WHERE id = ?1",
    "INSERT INTO table_chips(account_id, amount) VALUES(?1, ?2) "
    "ON CONFLICT(account_id) DO UPDATE SET amount = amount + excluded.amount",
    "DELETE FROM table_chips WHERE amount <= 0",
    "DELETE FROM table_chips",
    "INSERT INTO hands(hand, at, text) VALUES(?1, ?2, ?3)",
    "UPDATE accounts SET balance = balance + "
    "(SELECT amount FROM table_chips WHERE account_id = accounts.id) "
    "WHERE id IN (SELECT account_id FROM table_chips)",
    "SELECT COALESCE(SUM(amount), 0) FROM table_chips",
    "SELECT hand, at, text FROM (SELECT hand, at, text FROM hands ORDER BY hand DESC LIMIT ?1) "
    "ORDER BY hand",
    "SELECT COALESCE(MAX(hand), 0) FROM hands",
    "SELECT COALESCE(SUM(balance), 0) FROM accounts",
    "SELECT COALESCE(SUM(amount), 0) FROM ledger",
    "SELECT id, name, hash, balance, bot FROM accounts WHERE bot = 1 ORDER BY id",
    "SELECT balance FROM accounts WHERE id = ?1",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
};

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS accounts("
    " id INTEGER PRIMARY KEY, name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE,"
    " hash TEXT NOT NULL, balance INTEGER NOT NULL CHECK(balance >= 0),"
    " bot INTEGER NOT NULL DEFAULT 0, created INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS ledger("
    " id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL REFERENCES accounts(id),"
    " kind TEXT NOT NULL, amount INTEGER NOT NULL, at INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS table_chips("
    " account_id INTEGER PRIMARY KEY REFERENCES accounts(id), amount INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS hands("
    " hand INTEGER PRIMARY KEY, at INTEGER NOT NULL, text TEXT NOT NULL);";

int64_t now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

base::Error dbError(sqlite3* db, std::string_view what) {
  return base::Error(base::ErrorCode::kIo,
                     "Datenbank: " + std::string(what) + ": " + sqlite3_errmsg(db));
}

}  // namespace

// One prepared statement, reset and unbound before every use.
struct Store::Stmt {
  sqlite3_stmt* s = nullptr;
  ~Stmt() { sqlite3_finalize(s); }
  Stmt& reset() {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return *this;
  }
  Stmt& bind(int i, int64_t v) {
    sqlite3_bind_int64(s, i, v);
    return *this;
  }
  Stmt& bind(int i, std::string_view v) {
    sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  int step() { return sqlite3_step(s); }
  int64_t integer(int col) { return sqlite3_column_int64(s, col); }
  std::string text(int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, col))) : std::string();
  }
  AccountRow account() {
    return AccountRow{integer(0), text(1), text(2), integer(3), integer(4) != 0};
  }
};

Store::Store(sqlite3* db) : db_(db) {}

Store::~Store() {
  stmts_.clear();
  sqlite3_close(db_);
}

base::Result<std::unique_ptr<Store>> Store::Open(const std::string& path) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(
      path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  std::unique_ptr<Store> store(new Store(db));
  if (rc != SQLITE_OK) return dbError(db, "öffnen " + path);
  sqlite3_busy_timeout(db, 5000);
  for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
                          "PRAGMA foreign_keys=ON", kSchema}) {
    if (auto st = store->exec(sql); !st) return st.error();
  }
  for (int i = 0; i < kQueryCount; ++i) {
    auto stmt = std::make_unique<Stmt>();
    if (sqlite3_prepare_v3(db, kSql[i], -1, SQLITE_PREPARE_PERSISTENT, &stmt->s, nullptr) !=
        SQLITE_OK) {
      return dbError(db, kSql[i]);
    }
    store->stmts_.push_back(std::move(stmt));
  }
  return store;
}

base::Status Store::exec(const char* sql) {
  char* msg = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
    std::string text = msg ? msg : "?";
    sqlite3_free(msg);
    return base::Error(base::ErrorCode::kIo, "Datenbank: " + text);
  }
  return {};
}

Store::Stmt& Store::prepared(int which) { return stmts_[static_cast<size_t>(which)]->reset(); }

// Runs body inside BEGIN IMMEDIATE … COMMIT; rolls back when it fails.
template <class Body>
auto Store::tx(Body&& body) -> decltype(body()) {
  if (prepared(kBegin).step() != SQLITE_DONE) return dbError(db_, "BEGIN");
  auto result = body();
  if (!result) {
    prepared(kRollback).step();
    return result;
  }
  if (prepared(kCommit).step() != SQLITE_DONE) {
    prepared(kRollback).step();
    return dbError(db_, "COMMIT");
  }
  return result;
}

std::optional<AccountRow> Store::FindByKey(std::string_view nameKey) {
  Stmt& s = prepared(kFindByKey).bind(1, nameKey);
  if (s.step() != SQLITE_ROW) return std::nullopt;
  AccountRow row = s.account();
  s.reset();
  return row;
}

std::optional<AccountRow> Store::FindById(int64_t id) {
  Stmt& s = prepared(kFindById).bind(1, id);
  if (s.step() != SQLITE_ROW) return std::nullopt;
  AccountRow row = s.account();
  s.reset();
  return row;
}

base::Result<AccountRow> Store::CreateAccount(std::string_view name, std::string_view nameKey,
                                              std::string_view hash, bool bot) {
  return tx([&]() -> base::Result<AccountRow> {
    Stmt& ins = prepared(kInsertAccount)
                    .bind(1, name)
                    .bind(2, nameKey)
                    .bind(3, hash)
                    .bind(4, kStartBalance)
                    .bind(5, int64_t{bot ? 1 : 0})
                    .bind(6, now());
    const int rc = ins.step();
    if (rc == SQLITE_CONSTRAINT) {
      return base::Error(base::ErrorCode::kInvalidArgument, "Name ist schon vergeben");
    }
    if (rc != SQLITE_DONE) return dbError(db_, "Konto anlegen");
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
    if (old >= kStartBalance) return old;
    if (prepared(kSetBalance).bind(1, account).bind(2, kStartBalance).step() != SQLITE_DONE) {
      return dbError(db_, "Nachschub");
    }
    Stmt& led = prepared(kInsertLedger).bind(1, account).bind(2, "refill");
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
    if (amount <= 0 || amount > balance) {
      return base::Error(base::ErrorCode::kInvalidArgument, "Guthaben reicht nicht");
    }
    if (prepared(kAddBalance).bind(1, account).bind(2, -amount).step() != SQLITE_DONE ||
        prepared(kAddTable).bind(1, account).bind(2, amount).step() != SQLITE_DONE) {
      return dbError(db_, "Buy-in");
    }
    return balance - amount;
  });
}

base::Result<int64_t> Store::StandUp(int64_t account, int64_t leaving) {
  return tx([&]() -> base::Result<int64_t> {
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
                               std::string_view history) {
  auto r = tx([&]() -> base::Result<int> {
    if (prepared(kClearTable).step() != SQLITE_DONE) return dbError(db_, "Tisch");
    for (const StackRow& row : seated) {
      if (row.stack <= 0) continue;
      if (prepared(kAddTable).bind(1, row.account).bind(2, row.stack).step() != SQLITE_DONE) {
        return dbError(db_, "Tisch");
      }
    }
    if (hand > 0) {
      Stmt& ins = prepared(kInsertHand).bind(1, hand).bind(2, now()).bind(3, history);
      if (ins.step() != SQLITE_DONE) return dbError(db_, "Verlauf");
    }
    return 0;
  });
  if (!r) return r.error();
  return {};
}

base::Result<int64_t> Store::ReturnTableChips() {
  return tx([&]() -> base::Result<int64_t> {
    Stmt& sum = prepared(kSumTable);
    if (sum.step() != SQLITE_ROW) return dbError(db_, "Tisch");
    const int64_t total = sum.integer(0);
    sum.reset();
    if (prepared(kReturnAll).step() != SQLITE_DONE || prepared(kClearTable).step() != SQLITE_DONE) {
      return dbError(db_, "Chips zurückgeben");
    }
    return total;
  });
}

std::vector<HandRow> Store::LastHands(int64_t count) {
  std::vector<HandRow> out;
  Stmt& s = prepared(kLastHands).bind(1, count);
  while (s.step() == SQLITE_ROW) out.push_back(HandRow{s.integer(0), s.integer(1), s.text(2)});
  s.reset();
  return out;
}

int64_t Store::LastHandNumber() {
  Stmt& s = prepared(kMaxHand);
  const int64_t last = s.step() == SQLITE_ROW ? s.integer(0) : 0;
  s.reset();
  return last;
}

ChipTotals Store::Totals() {
  ChipTotals t;
  if (Stmt& s = prepared(kSumBalances); s.step() == SQLITE_ROW) t.balances = s.integer(0);
  if (Stmt& s = prepared(kSumTable); s.step() == SQLITE_ROW) t.atTable = s.integer(0);
  if (Stmt& s = prepared(kSumLedger); s.step() == SQLITE_ROW) t.issued = s.integer(0);
  for (int q : {kSumBalances, kSumTable, kSumLedger}) stmts_[static_cast<size_t>(q)]->reset();
  return t;
}

std::vector<AccountRow> Store::Bots() {
  std::vector<AccountRow> out;
  Stmt& s = prepared(kBots);
  while (s.step() == SQLITE_ROW) out.push_back(s.account());
  s.reset();
  return out;
}

}  // namespace server
