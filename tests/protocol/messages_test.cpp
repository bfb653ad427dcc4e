/*
 * Holds the message types, their factories and the words for player moves to fixed lists of names.
 * Names lead to records through NewMessage and back through Type, and moves to words through
 * ActionWord and back through ParseActionKind, so both pairs are checked in both directions.
 */
#include "protocol/messages.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string_view>
#include <type_traits>

namespace protocol {
namespace {

// The order counts: entry i must match factory i and alternative i of the Message variant, so a
// new type goes to the same place in all three.
constexpr std::string_view kCatalogue[] = {
    "register", "login",    "sit",       "leave", "action",      "refill",
    "pong",     "welcome",  "account",   "error", "handStarted", "playerActed",
    "street",   "showdown", "handEnded", "ping",  "state",
};

TEST(Registry, HoldsTheCatalogueInOrderWithEmptyRecords) {
  const auto factories = messageFactories();
  // Stops on a length mismatch, as the loop below uses one index for both lists.
  ASSERT_EQ(factories.size(), std::size(kCatalogue));
  for (size_t i = 0; i < factories.size(); ++i) {
    SCOPED_TRACE(kCatalogue[i]);
    EXPECT_EQ(factories[i].type, kCatalogue[i]);
    const Message made = factories[i].make();
    EXPECT_EQ(made.index(), i);  // the variant follows the catalogue too
    EXPECT_EQ(Type(made), kCatalogue[i]);
    // Empty: equal to the default record of its type.
    std::visit([&](const auto& record) { EXPECT_EQ(record, std::decay_t<decltype(record)>{}); },
               made);
  }
}

TEST(Registry, LookupIsExactAndCaseSensitive) {
  for (std::string_view name : kCatalogue) {
    SCOPED_TRACE(name);
    const std::optional<Message> m = NewMessage(name);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(Type(*m), name);
  }
  // Near misses: other letter case, a blank at either end, nothing at all and a mere prefix.
  for (std::string_view name : {"State", "STATE", "state ", " state", "", "handstarted", "stat"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(NewMessage(name).has_value());
  }
}

TEST(ActionKinds, EachWordNamesOneMoveExactly) {
  const struct {
    ActionKind kind;
    std::string_view word;
  } kCases[] = {
      {ActionKind::kFold, "fold"}, {ActionKind::kCheck, "check"}, {ActionKind::kCall, "call"},
      {ActionKind::kBet, "bet"},   {ActionKind::kRaise, "raise"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(ActionWord(c.kind), c.word);
    EXPECT_EQ(ParseActionKind(c.word), c.kind);
  }
  for (std::string_view word : {"Fold", "RAISE", "", "allin", "fold "}) {
    SCOPED_TRACE(word);
    EXPECT_EQ(ParseActionKind(word), std::nullopt);
  }
  EXPECT_EQ(MakeAction(ActionKind::kRaise, 400), (Action{.Kind = "raise", .Amount = 400}));
  // Without an amount the move gets 0.
  EXPECT_EQ(MakeAction(ActionKind::kFold), (Action{.Kind = "fold", .Amount = 0}));
}

}  // namespace
}  // namespace protocol
