/*
 * Turns short texts into engine values and engine results back into short texts, so that tests can
 * write hands as strings. A test usually seats players with TableWith, starts a hand on a deck
 * from DeckFor, sends moves through Play and reads the outcome with Describe or Stacks. Bad text
 * is reported as a test failure, after which the helpers carry on with a fallback value.
 */
#include "table_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <utility>
#include <variant>

#include "server/wire/table_wire.h"

namespace engine::testing {
namespace {

// Unreadable text fails the test and yields no cards; DeckFor's at() then throws for a hole with
// fewer than two.
std::vector<Card> Parse(std::string_view text) {
  std::optional<std::vector<Card>> cards = ParseCards(text);
  EXPECT_TRUE(cards) << text;
  return cards ? *cards : std::vector<Card>{};
}

std::string Joined(std::span<const Card> cards) {
  std::string out;
  for (Card card : cards) out += (out.empty() ? "" : " ") + CardText(card);
  return out;
}

// Indexed by the value of ActionKind in both directions, so the order here must follow the enum.
constexpr std::string_view kKindNames[] = {"fold",  "check",       "call",     "bet",
                                           "raise", "small_blind", "big_blind"};

// Searched by word, so the order is free, but a code without a row here cannot be named by a test.
constexpr std::pair<RefusalCode, std::string_view> kCodeNames[] = {
    {RefusalCode::kNotYourTurn, "not_your_turn"},
    {RefusalCode::kUnknownAction, "unknown_action"},
    {RefusalCode::kBadAmount, "bad_amount"},
    {RefusalCode::kCannotCheck, "cannot_check"},
    {RefusalCode::kNothingToCall, "nothing_to_call"},
    {RefusalCode::kBetFacingBet, "bet_facing_bet"},
    {RefusalCode::kNothingToRaise, "nothing_to_raise"},
    {RefusalCode::kBetTooSmall, "bet_too_small"},
    {RefusalCode::kRaiseTooSmall, "raise_too_small"},
    {RefusalCode::kRaiseNotReopened, "raise_not_reopened"},
};

}  // namespace

ActionKind KindNamed(std::string_view word) {
  for (size_t i = 0; i < std::size(kKindNames); ++i) {
    if (kKindNames[i] == word) return static_cast<ActionKind>(i);
  }
  ADD_FAILURE() << "no move " << word;
  return ActionKind::kFold;
}

std::string_view KindName(ActionKind kind) { return kKindNames[static_cast<size_t>(kind)]; }

RefusalCode CodeNamed(std::string_view word) {
  for (const auto& [code, name] : kCodeNames) {
    if (name == word) return code;
  }
  ADD_FAILURE() << "no refusal " << word;
  return RefusalCode::kNotYourTurn;
}

// A missing amount stays 0: "0 fold" becomes Act(table, 0, kFold, 0).
Outcome Play(Table& table, std::string_view step) {
  std::istringstream in{std::string(step)};
  int seat = 0;
  std::string kind;
  std::int64_t amount = 0;
  in >> seat >> kind >> amount;
  return Act(table, seat, KindNamed(kind), amount);
}

Deck DeckFor(const std::vector<std::string>& holes, std::string_view board) {
  std::vector<Card> order;
  // Cards go round the table one at a time. Holes "Ah Ad" and "Kh Kd" give Ah Kh Ad Kd, followed
  // directly by the board with no burn card between.
  for (int round = 0; round < 2; ++round) {
    for (const std::string& hole : holes) order.push_back(Parse(hole).at(round));
  }
  for (Card card : Parse(board)) order.push_back(card);
  for (int c = 0; c < kDeckSize; ++c) {
    if (std::find(order.begin(), order.end(), c) == order.end()) order.push_back(Card(c));
  }
  // The filling loop adds each card not yet present, so the list always covers the whole deck; a
  // card given twice makes it 53 long.
  EXPECT_EQ(order.size(), 52u) << "a card is given twice";
  Deck deck{};
  // The limit keeps the copy inside the deck even when the check above has failed.
  std::copy_n(order.begin(), std::min<size_t>(order.size(), 52), deck.begin());
  return deck;
}

std::string Describe(const Events& events) {
  std::string out;
  for (const Event& event : events) {
    std::string line;
    if (auto* m = std::get_if<HandStarted>(&event)) {
      line = "#" + std::to_string(m->hand) + " btn" + std::to_string(m->button);
    } else if (auto* m = std::get_if<PlayerActed>(&event)) {
      line = std::to_string(m->seat) + " " + std::string(KindName(m->kind));
      // Moves without an amount print only seat and kind, as in "2 check".
      if (m->amount != 0) line += " " + std::to_string(m->amount);
    } else if (auto* m = std::get_if<StreetDealt>(&event)) {
      line = std::string(server::StreetWord(m->street)) + " " + Joined(m->board);
    } else if (auto* m = std::get_if<Shown>(&event)) {
      line =
          "show " + std::to_string(m->seat) + " " + std::string(server::CategoryText(m->category));
    } else if (auto* m = std::get_if<HandEnded>(&event)) {
      line = "won";
      for (const Winner& w : m->winners) {
        line += " " + std::to_string(w.seat) + ":" + std::to_string(w.amount);
      }
    }
    out += (out.empty() ? "" : ", ") + line;
  }
  return out;
}

Table TableWith(const std::vector<std::int64_t>& stacks, std::int64_t small_blind,
                std::int64_t big_blind) {
  TableConfig config;
  config.seats = static_cast<int>(stacks.size());
  config.small_blind = small_blind;
  config.big_blind = big_blind;
  // A range this wide lets tests seat very short stacks, such as 130 chips at a big blind of 20.
  config.min_buy_in = 1;
  config.max_buy_in = 100000;
  Table table = NewTable(config);
  for (int i = 0; i < config.seats; ++i) {
    // A stack of 0 leaves the seat empty, but it still counts towards the table's size. SitDown
    // returns something only when it refuses.
    if (stacks[static_cast<size_t>(i)] > 0) {
      EXPECT_FALSE(SitDown(table, i, "P" + std::to_string(i), stacks[static_cast<size_t>(i)]));
    }
  }
  return table;
}

// Empty seats are included, so the index in the result is the seat number.
std::vector<std::int64_t> Stacks(const Table& table) {
  std::vector<std::int64_t> stacks;
  for (const SeatState& s : table.seats) stacks.push_back(s.stack);
  return stacks;
}

}  // namespace engine::testing
