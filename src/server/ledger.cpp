/*
 * Two pieces of state drive everything here: the number of the last stored hand and the error that
 * stopped writing, if one did. Start loads the number, so it has to run before a finished hand is
 * judged stored or not. A failed write sets the error, and Settle then refuses hands until Recover
 * gets a resync through and clears it.
 */
#include "server/ledger.h"

#include "server/chips_text.h"
#include "server/hub.h"
#include "server/stored_hand.h"

namespace server {

base::Result<int64_t> Ledger::Start() {
  auto last = store_.LastHandNumber();
  if (!last) return last.error();
  settled_ = *last;
  return settled_;
}

bool Ledger::Unsettled(const engine::Table& table) const {
  const engine::HandRecord* done = engine::FinishedHand(table);
  // With 41 stored, a finished hand 42 counts as unsettled; after Settle has stored it, 42 > 42 is
  // false.
  return done != nullptr && done->hand > settled_;
}

bool Ledger::Settle(const engine::Table& table, const std::vector<StackRow>& stacks) {
  // The table must have a finished hand here, as it does whenever Unsettled is true.
  const engine::HandRecord& rec = *engine::FinishedHand(table);
  if (down_) return false;  // no hand is dealt while writing fails; should one end, it is void
  if (auto st = store_.SettleHand(stacks, rec.hand, EncodeHand(rec)); !st) {
    Failed(st.error(), table);
    return false;
  }
  // Advanced only after the store succeeded, so a hand that failed stays unsettled.
  settled_ = rec.hand;
  std::string line = "Hand #" + std::to_string(rec.hand) + " beendet:";
  for (const engine::Winner& w : rec.winners) {
    // A negative seat turns into a huge index and so prints "?" as well.
    const size_t s = static_cast<size_t>(w.seat);
    line += " " + (s < table.seats.size() ? table.seats[s].name : "?") + " gewinnt " +
            ChipsText(w.amount) + ";";
  }
  if (!line.empty() && line.back() == ';') line.pop_back();
  host_.Log(line);
  return true;
}

bool Ledger::Failed(const base::Error& error, const engine::Table& table) {
  // Only the first error of an outage is kept and logged.
  if (!down_) {
    down_ = error;
    host_.Log(error.text() +
              " – keine neuen Hände und kein Hinsetzen, bis wieder gespeichert "
              "werden kann");
  }
  return engine::HandLive(table) || Unsettled(table);
}

std::optional<std::vector<AccountRow>> Ledger::Recover(const engine::Table& table,
                                                       const std::vector<StackRow>& stacks) {
  // An empty list means writing already worked, unlike nullopt.
  if (!down_) return std::vector<AccountRow>{};
  if (engine::HandLive(table) || Unsettled(table)) return std::nullopt;
  auto returned = store_.Resync(stacks);
  if (!returned) return std::nullopt;
  down_.reset();
  host_.Log("Die Datenbank lässt sich wieder schreiben: es geht weiter");
  return *returned;
}

std::string Ledger::DownText() const {
  if (down_ && down_->text().find("Datenträger voll") != std::string::npos) {
    return "der Server kann nichts speichern (Datenträger voll)";
  }
  return "der Server kann gerade nichts speichern";
}

}  // namespace server
