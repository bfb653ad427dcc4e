// The table's side of the database: which hands are stored, and whether
// writing works. After a failed write no hand is dealt and nobody sits down
// until writing works again, and the hand the failure hit (live, or ended
// but not stored) is void.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "engine/table.h"
#include "server/store.h"

namespace server {

class Host;

class Ledger {
 public:
  Ledger(Store& store, Host& host) : store_(store), host_(host) {}

  // The number of the last stored hand, or the store's error.
  base::Result<int64_t> Start();

  bool writable() const { return !down_; }
  // Whether the table's hand has ended and is not stored yet.
  bool Unsettled(const engine::Table& table) const;

  // Stores the finished hand with the stacks after it; false when that
  // failed (see Failed).
  bool Settle(const engine::Table& table, const std::vector<StackRow>& stacks);
  // A write failed. Whether the table's hand is void for it: the caller
  // voids it and tells the players.
  bool Failed(const base::Error& error, const engine::Table& table);
  // While writing did not work, and no hand is live or unstored: tries once
  // to bring the chips at the table in the database up to date with the
  // stacks. The accounts it changed once writing works again; nothing while
  // it still does not.
  std::optional<std::vector<AccountRow>> Recover(const engine::Table& table,
                                                 const std::vector<StackRow>& stacks);
  // What players are told while nothing can be stored.
  std::string DownText() const;

 private:
  Store& store_;
  Host& host_;
  int64_t settled_ = 0;  // the last hand written to the store
  // Why the database cannot be written, while it cannot.
  std::optional<base::Error> down_;
};

}  // namespace server
