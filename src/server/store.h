// The server's database: accounts with balances, the chips that are at the
// table (so that a restart after a crash gives them back), the ledger of chips
// that came into being (registrations and refills), and the hand history.
//
// Chips at the table are kept per account as the amount that the account gets
// back if the hand in progress is void: a buy-in adds to it, a stand-up takes
// the leaving stack off it (chips already in the pot stay on it until the hand
// is settled), and every settled hand writes the stacks anew.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace server {

inline constexpr int64_t kStartBalance = 10000;

struct AccountRow {
  int64_t id = 0;
  std::string name;
  std::string hash;  // empty for bots: nobody can log in as a bot
  int64_t balance = 0;
  bool bot = false;
};

struct HandRow {
  int64_t hand = 0;
  int64_t at = 0;      // seconds since the epoch
  std::string text;    // hands stored as printed text, by earlier versions
  std::string record;  // the hand's record (EncodeHand); empty for those
};

struct ChipTotals {
  int64_t balances = 0;
  int64_t atTable = 0;
  int64_t issued = 0;  // all registrations and refills
};

struct StackRow {
  int64_t account = 0;
  int64_t stack = 0;
};

// How much of the file is checked when it is opened. kQuick checks the file's
// header, the schema and the tables of accounts and chips: a few pages,
// whatever the size of the history. kFull checks every page (SQLite's
// integrity check), which takes about as long as reading the whole file.
enum class DbCheck { kQuick, kFull };

class Store {
 public:
  // Opens the database file, or creates it readable by its owner only
  // (":memory:" for a private one). Refuses a file that is empty (a lost
  // database, not a new one) or that the check finds damaged.
  static base::Result<std::unique_ptr<Store>> Open(const std::string& path,
                                                   DbCheck check = DbCheck::kQuick);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Lookups: nothing when there is no such account, an error when the
  // database could not be read.
  base::Result<std::optional<AccountRow>> FindByKey(std::string_view nameKey);
  base::Result<std::optional<AccountRow>> FindById(int64_t id);

  // A new account with the start balance, recorded in the ledger. An error of
  // kind kInvalidArgument when the key is taken or the name looks like one
  // that is (the text says which).
  base::Result<AccountRow> CreateAccount(std::string_view name, std::string_view nameKey,
                                         std::string_view hash, bool bot);

  // Tops the balance up to the start balance; the new balance.
  base::Result<int64_t> Refill(int64_t account);

  // Moves chips from the balance to the table; fails when the balance is short.
  base::Result<int64_t> BuyIn(int64_t account, int64_t amount);
  // Moves a leaving stack from the table back to the balance; the new balance.
  base::Result<int64_t> StandUp(int64_t account, int64_t leaving);

  // After a hand: the stacks of everyone seated now become the chips at the
  // table, and the hand's record goes into the history; one transaction.
  base::Status SettleHand(const std::vector<StackRow>& seated, int64_t hand,
                          std::string_view record);

  // Gives every chip at the table back to its owner (after a crash, or when
  // the server stops); how many chips went back.
  base::Result<int64_t> ReturnTableChips();

  // Between hands, after a hand was void: the stacks of everyone seated
  // become the chips at the table, and whoever has chips at the table without
  // a seat (they stood up while nothing could be written, or their chips were
  // in the void hand's pot) gets them back. The accounts that got chips back,
  // with their new balances.
  base::Result<std::vector<AccountRow>> Resync(const std::vector<StackRow>& seated);

  base::Result<std::vector<HandRow>> LastHands(int64_t count);
  // Deletes up to batch of the oldest hands whose number is keep or more
  // below the newest's (keep ≥ 1), in one short transaction of its own; how
  // many it deleted.
  base::Result<int64_t> PruneHands(int64_t keep, int64_t batch);
  base::Result<int64_t> LastHandNumber();
  base::Result<ChipTotals> Totals();

 private:
  explicit Store(sqlite3* db);
  struct Stmt;
  Stmt& prepared(int which);
  // What the check finds wrong; empty when nothing.
  std::string check(DbCheck how);
  // The findings of one integrity pragma, "ok" left out.
  std::string findings(const char* pragma);
  bool hasTable(const char* table);
  bool hasColumn(const char* table, const char* column);
  base::Status fillSkeletons();
  base::Status exec(const char* sql);
  base::Error error(std::string_view what) const;
  template <class Body>
  auto tx(Body&& body) -> decltype(body());

  sqlite3* db_;
  std::vector<std::unique_ptr<Stmt>> stmts_;
};

}  // namespace server
