#include "table_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

namespace engine::testing {
namespace {

std::vector<Card> Parse(std::string_view text) {
  std::optional<std::vector<Card>> cards = ParseCards(text);
  EXPECT_TRUE(cards) << text;
  return cards ? *cards : std::vector<Card>{};
}

std::string Joined(const protocol::List<std::string>& cards) {
  std::string out;
  for (const std::string& card : protocol::Items(cards)) out += (out.empty() ? "" : " ") + card;
  return out;
}

}  // namespace

Deck DeckFor(const std::vector<std::string>& holes, std::string_view board) {
  std::vector<Card> order;
  for (int round = 0; round < 2; ++round) {
    for (const std::string& hole : holes) order.push_back(Parse(hole).at(round));
  }
  for (Card card : Parse(board)) order.push_back(card);
  for (int c = 0; c < kDeckSize; ++c) {
    if (std::find(order.begin(), order.end(), c) == order.end()) order.push_back(Card(c));
  }
  EXPECT_EQ(order.size(), 52u) << "a card is given twice";
  Deck deck{};
  std::copy_n(order.begin(), std::min<size_t>(order.size(), 52), deck.begin());
  return deck;
}

std::string Describe(const Events& events) {
  std::string out;
  for (const protocol::Message& message : events) {
    std::string line;
    if (auto* m = std::get_if<protocol::HandStarted>(&message)) {
      line = "#" + std::to_string(m->Hand) + " btn" + std::to_string(m->Button);
    } else if (auto* m = std::get_if<protocol::PlayerActed>(&message)) {
      line = std::to_string(m->Seat) + " " + m->Kind;
      if (m->Amount != 0) line += " " + std::to_string(m->Amount);
    } else if (auto* m = std::get_if<protocol::Street>(&message)) {
      line = m->Street + " " + Joined(m->Board);
    } else if (auto* m = std::get_if<protocol::Showdown>(&message)) {
      line = "show " + std::to_string(m->Seat) + " " + m->Category;
    } else if (auto* m = std::get_if<protocol::HandEnded>(&message)) {
      line = "won";
      for (const protocol::Winner& w : protocol::Items(m->Winners)) {
        line += " " + std::to_string(w.Seat) + ":" + std::to_string(w.Amount);
      }
    } else {
      line = "?" + std::string(protocol::Type(message));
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
  config.min_buy_in = 1;
  config.max_buy_in = 100000;
  Table table = NewTable(config);
  for (int i = 0; i < config.seats; ++i) {
    if (stacks[static_cast<size_t>(i)] > 0) {
      EXPECT_FALSE(SitDown(table, i, "P" + std::to_string(i), stacks[static_cast<size_t>(i)]));
    }
  }
  return table;
}

std::vector<std::int64_t> Stacks(const Table& table) {
  std::vector<std::int64_t> stacks;
  for (const SeatState& s : table.seats) stacks.push_back(s.stack);
  return stacks;
}

}  // namespace engine::testing
