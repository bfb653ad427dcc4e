// The table's events, views and refusals as the wire carries them: the words, the German
// texts and the encoded records, byte for byte.
#include "server/wire/table_wire.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "protocol/codec.h"
#include "server/wire/state_wire.h"

namespace server {
namespace {

using engine::ActionKind;
using engine::Card;
using engine::RefusalCode;

// The result is taken without a check, so the text must be a real card such as "Ah".
Card C(const char* text) { return *engine::ParseCard(text); }

// The records are compared as text, so the order of the keys counts, and a field that is left out
// differs from one sent as zero.
TEST(TableWire, EventsEncodeAsTheirMessages) {
  struct Case {
    const char* what;
    engine::Event event;
    const char* record;
  };
  // A check leaves out its amount of 0, while a hand without winners must still send its list as
  // []. A reader of the messages can rely on the list being there.
  const Case kCases[] = {
      {"hand started", engine::HandStarted{12, 3}, R"({"hand":12,"button":3})"},
      {"a raise names the increase", engine::PlayerActed{2, ActionKind::kRaise, 60},
       R"({"seat":2,"kind":"raise","amount":60})"},
      {"a check has no amount", engine::PlayerActed{4, ActionKind::kCheck, 0},
       R"({"seat":4,"kind":"check"})"},
      {"the board so far",
       engine::StreetDealt{engine::Street::kTurn, {C("Ah"), C("Kd"), C("7c"), C("2s")}},
       R"({"street":"turn","board":["Ah","Kd","7c","2s"]})"},
      {"a showdown with its category",
       engine::Shown{1, {C("Qs"), C("Qh")}, engine::Category::kTwoPair},
       R"({"seat":1,"cards":["Qs","Qh"],"category":"Zwei Paare"})"},
      {"a royal flush has its own name",
       engine::Shown{0, {C("Ah"), C("Kh")}, engine::Category::kRoyalFlush},
       R"({"seat":0,"cards":["Ah","Kh"],"category":"Royal Flush"})"},
      {"winners in seat order", engine::HandEnded{{{0, 75}, {2, 75}}},
       R"({"winners":[{"seat":0,"amount":75},{"seat":2,"amount":75}]})"},
      {"no winners is an empty list", engine::HandEnded{}, R"({"winners":[]})"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(protocol::EncodeRecord(ToMessage(c.event)), c.record);
  }
  // The encoded record does not contain the name of its message, so the names are checked apart
  // from it.
  EXPECT_EQ(protocol::Type(ToMessage(engine::StreetDealt{})), "street");
  EXPECT_EQ(protocol::Type(ToMessage(engine::Shown{})), "showdown");
}

// The code is for programs and the message for people, so several refusals may share a code, as an
// unknown seat and an empty one share "bad_seat", while their texts differ.
TEST(TableWire, EveryRefusalHasItsCodeAndText) {
  struct Case {
    engine::Refusal refusal;
    const char* code;
    const char* message;
  };
  // The numbers after a refusal's code fill its text. The lower limit or single amount comes first
  // and the maximum second, which is why the refusal for too large a stack passes 0 before its
  // 2000.
  const Case kCases[] = {
      {{RefusalCode::kNotYourTurn}, "not_your_turn", "Du bist nicht am Zug"},
      {{RefusalCode::kBadAmount}, "bad_amount", "Der Betrag darf nicht negativ sein"},
      {{RefusalCode::kCannotCheck, 20},
       "cannot_check",
       "Checken geht nicht – es stehen 20 zum Callen"},
      {{RefusalCode::kNothingToCall}, "nothing_to_call", "Nichts zu callen – checke stattdessen"},
      {{RefusalCode::kBetFacingBet},
       "bet_facing_bet",
       "Es steht schon ein Einsatz – erhöhe stattdessen"},
      {{RefusalCode::kNothingToRaise},
       "nothing_to_raise",
       "Es gibt noch keinen Einsatz – setze stattdessen"},
      {{RefusalCode::kBetTooSmall, 20}, "bet_too_small", "Der Mindesteinsatz beträgt 20"},
      {{RefusalCode::kRaiseTooSmall, 40}, "raise_too_small", "Der Mindest-Raise beträgt 40"},
      {{RefusalCode::kRaiseNotReopened},
       "raise_not_reopened",
       "Erhöhen geht nicht mehr – nur Callen oder Folden (es kam keine volle Erhöhung nach "
       "deiner Aktion)"},
      {{RefusalCode::kNoSuchSeat}, "bad_seat", "Diesen Platz gibt es nicht"},
      {{RefusalCode::kSeatEmpty}, "bad_seat", "Auf diesem Platz sitzt niemand"},
      {{RefusalCode::kSeatTaken}, "seat_taken", "Dieser Platz ist besetzt"},
      {{RefusalCode::kBuyInOutOfRange, 400, 2000},
       "bad_buy_in",
       "Das Buy-in muss zwischen 400 und 2000 liegen"},
      {{RefusalCode::kStackAboveMaximum, 0, 2000},
       "bad_buy_in",
       "Der Stack darf höchstens 2000 betragen"},
      {{RefusalCode::kHandRunning}, "hand_running", "Nachkaufen geht erst nach dieser Hand"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code);
    protocol::Error error = ToError(c.refusal);
    EXPECT_EQ(error.Code, c.code);
    EXPECT_EQ(error.Message, c.message);
  }
  // A word that is no move never becomes an ActionKind, so the engine cannot refuse it. This error
  // is made from the word itself and repeats it in the text.
  protocol::Error unknown = UnknownAction("allin");
  EXPECT_EQ(unknown.Code, "unknown_action");
  EXPECT_EQ(unknown.Message, "Unbekannte Aktion „allin“");
}

TEST(TableWire, MoveWordsBothWays) {
  // Counts on the moves a player can send being numbered from 0 to kRaise without a gap, with the
  // blinds outside that range. A new move placed after kRaise would not be tried here.
  for (int k = 0; k <= static_cast<int>(ActionKind::kRaise); ++k) {
    auto kind = static_cast<ActionKind>(k);
    EXPECT_EQ(ParseMove(ActionWord(kind)), kind) << ActionWord(kind);
  }
  EXPECT_EQ(ActionWord(ActionKind::kSmallBlind), "small_blind");
  EXPECT_EQ(ActionWord(ActionKind::kBigBlind), "big_blind");
  // The blinds are posted, never sent; nor is any other word a move.
  for (const char* word : {"small_blind", "big_blind", "Fold", "allin", ""}) {
    // "Fold" with a capital is refused too: the words must match exactly.
    EXPECT_EQ(ParseMove(word), std::nullopt) << word;
  }
}

TEST(TableWire, StreetAndCategoryWords) {
  using engine::Street;
  const std::pair<Street, const char*> kStreets[] = {
      {Street::kWaiting, "waiting"}, {Street::kPreflop, "preflop"}, {Street::kFlop, "flop"},
      {Street::kTurn, "turn"},       {Street::kRiver, "river"},     {Street::kComplete, "complete"},
  };
  // These words go out in the street field of every snapshot, and clients compare them as they
  // are, so a changed word breaks them even though the server still agrees with itself.
  for (auto [street, word] : kStreets) EXPECT_EQ(StreetWord(street), word);
  using engine::Category;
  const std::pair<Category, const char*> kCategories[] = {
      {Category::kHighCard, "Höchste Karte"},
      {Category::kOnePair, "Ein Paar"},
      {Category::kTwoPair, "Zwei Paare"},
      {Category::kThreeOfAKind, "Drilling"},
      {Category::kStraight, "Straße"},
      {Category::kFlush, "Flush"},
      {Category::kFullHouse, "Full House"},
      {Category::kFourOfAKind, "Vierling"},
      {Category::kStraightFlush, "Straight Flush"},
      {Category::kRoyalFlush, "Royal Flush"},
  };
  // Unlike the street words these are texts to be shown, German where the game has a German name;
  // the showdown message carries them in its category.
  for (auto [category, text] : kCategories) EXPECT_EQ(CategoryText(category), text);
}

// A viewer's table: cards only where the view has them, an empty seat without a name, and the
// bet of a player who left still in front of the seat.
TEST(TableWire, ViewEncodesAsState) {
  // The view is filled by hand and not taken from a running table, so each field of the record can
  // be traced to one line here.
  engine::TableView view;
  view.hand = 7;
  view.street = engine::Street::kFlop;
  view.board = {C("Ah"), C("Kd"), C("7c")};
  view.pot = 60;
  view.current_bet = 40;
  view.min_raise = 40;
  view.to_act = 1;
  view.button = 2;
  view.viewer = 0;
  view.big_blind = 20;
  // The reference may dangle once the next seat is added and the list moves in memory, so each
  // seat is filled in completely before the following one is created.
  engine::SeatView& me = view.seats.emplace_back();
  me.seat = 0;
  me.occupied = true;
  me.name = "Anna";
  me.stack = 960;
  me.in_hand = true;
  // Only the viewer's seat gets cards. Ben is in the hand as well, but without cards in the view
  // his record has no "cards" key at all, so nothing tells the viewer more than the view did.
  me.cards = std::array<Card, 2>{C("Qs"), C("Qh")};
  engine::SeatView& other = view.seats.emplace_back();
  other.seat = 1;
  other.occupied = true;
  other.name = "Ben";
  other.stack = 900;
  other.bet = 40;
  other.in_hand = true;
  other.away = true;
  // Neither occupied nor name is set, so the record says "occupied":false and has no "name", yet
  // the bet of 20 is still sent.
  engine::SeatView& left = view.seats.emplace_back();
  left.seat = 2;
  left.bet = 20;
  // Zeros and false values are written out for a seat, as in "bet":0 and "folded":false; only the
  // name and the cards are left out when there are none.
  EXPECT_EQ(protocol::EncodeRecord(ToStateView(view)),
            R"({"hand":7,"street":"flop","board":["Ah","Kd","7c"],"pot":60,"currentBet":40,)"
            R"("minRaise":40,"toAct":1,"button":2,"you":0,"seats":[)"
            R"({"seat":0,"occupied":true,"name":"Anna","stack":960,"bet":0,"inHand":true,)"
            R"("folded":false,"allIn":false,"away":false,"cards":["Qs","Qh"]},)"
            R"({"seat":1,"occupied":true,"name":"Ben","stack":900,"bet":40,"inHand":true,)"
            R"("folded":false,"allIn":false,"away":true},)"
            R"({"seat":2,"occupied":false,"stack":0,"bet":20,"inHand":false,"folded":false,)"
            R"("allIn":false,"away":false}]})");
}

TEST(TableWire, TableInfoCarriesTheParameters) {
  // Filled by position: seats, small and big blind, smallest and largest buy-in, seconds to act.
  // All six values differ, so two fields swapped on the way would show in the record.
  engine::TableConfig config{9, 25, 50, 1000, 10000, 20};
  // The table's parameters are encoded inside the welcome that carries them; its untouched name
  // and balance appear as "" and 0.
  protocol::Welcome welcome;
  welcome.Table = ToTableInfo(config);
  EXPECT_EQ(protocol::EncodeRecord(welcome),
            R"({"name":"","balance":0,"table":{"seats":9,"smallBlind":25,"bigBlind":50,)"
            R"("minBuyIn":1000,"maxBuyIn":10000,"actionTimeoutSec":20}})");
}

}  // namespace
}  // namespace server
