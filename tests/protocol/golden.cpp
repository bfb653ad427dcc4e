/*
 * Pairs records with the exact line each one has on the wire, along with the seq and hand of its
 * envelope. Two larger state records are filled in first and then take their place among the rows,
 * which are returned as a new vector on each call. A change to a row has to be made in its record
 * and its text together.
 */
#include "golden.h"

namespace protocol {

std::vector<GoldenLine> GoldenLines() {
  StateView small;
  // The hand number stands twice in the line: here inside the record, and again as the envelope's
  // hand, which the row gives separately.
  small.HandID = 3;
  small.Street = "flop";
  small.Board = {{"Ah", "Kd", "7c"}};
  small.Pot = 150;
  small.CurrentBet = 20;
  small.MinRaise = 20;
  small.ToAct = 2;
  small.Button = 0;
  small.You = 1;
  // The seats differ in what the line leaves out: the first has a name but no cards, the second
  // has both, and the unoccupied one has neither, though its zeros and false values are still
  // written.
  small.Seats = {{
      SeatView{0, true, "Anna", 980, 20, true, false, false, false, std::nullopt},
      SeatView{1, true, "Jörg", 1500, 0, true, false, false, false, {{"Qs", "Qh"}}},
      SeatView{2, false, "", 0, 0, false, false, false, false, std::nullopt},
  }};
  StateView waiting;
  waiting.Street = "waiting";
  // Makes the board present but empty, which is written as []; Seats is left absent and becomes
  // null.
  waiting.Board.emplace();
  waiting.You = -1;

  return {
      {"pong", 0, 0, Pong{}, R"({"t":"pong","d":{}})"},
      {"leave", 0, 0, Leave{}, R"({"t":"leave","d":{}})"},
      {"refill", 0, 0, Refill{}, R"({"t":"refill","d":{}})"},
      {"fold after a snapshot", 12, 3, Action{"fold", 0},
       R"({"t":"action","seq":12,"hand":3,"d":{"kind":"fold"}})"},
      {"raise", 13, 3, Action{"raise", 240},
       R"({"t":"action","seq":13,"hand":3,"d":{"kind":"raise","amount":240}})"},
      {"seq without hand", 5, 0, Action{"check", 0},
       R"({"t":"action","seq":5,"d":{"kind":"check"}})"},
      {"sit on seat 0 without chips", 0, 0, Sit{0, 0}, R"({"t":"sit","d":{"seat":0,"buyIn":0}})"},
      {"login with html characters", 0, 0, Login{"a<b>&c", "p&<>"},
       R"({"t":"login","d":{"name":"a\u003cb\u003e\u0026c","password":"p\u0026\u003c\u003e"}})"},
      {"register with empty texts", 0, 0, Register{},
       R"({"t":"register","d":{"name":"","password":""}})"},
      {"welcome", 0, 0, Welcome{"Anna", 5000, TableInfo{6, 5, 10, 200, 2000, 30}},
       R"({"t":"welcome","d":{"name":"Anna","balance":5000,"table":{"seats":6,"smallBlind":5,)"
       R"("bigBlind":10,"minBuyIn":200,"maxBuyIn":2000,"actionTimeoutSec":30}}})"},
      {"state", 42, 3, small,
       R"({"t":"state","seq":42,"hand":3,"d":{"hand":3,"street":"flop","board":["Ah","Kd","7c"],)"
       R"("pot":150,"currentBet":20,"minRaise":20,"toAct":2,"button":0,"you":1,"seats":[)"
       R"({"seat":0,"occupied":true,"name":"Anna","stack":980,"bet":20,"inHand":true,)"
       R"("folded":false,"allIn":false,"away":false},)"
       R"({"seat":1,"occupied":true,"name":"Jörg","stack":1500,"bet":0,"inHand":true,)"
       R"("folded":false,"allIn":false,"away":false,"cards":["Qs","Qh"]},)"
       R"({"seat":2,"occupied":false,"stack":0,"bet":0,"inHand":false,"folded":false,)"
       R"("allIn":false,"away":false}]}})"},
      {"state without hand: present empty board, absent seats", 7, 0, waiting,
       R"({"t":"state","seq":7,"d":{"hand":0,"street":"waiting","board":[],"pot":0,"currentBet":0,)"
       R"("minRaise":0,"toAct":0,"button":0,"you":-1,"seats":null}})"},
      {"hand ended", 0, 0, HandEnded{{{Winner{0, 75}, Winner{2, 75}}}},
       R"({"t":"handEnded","d":{"winners":[{"seat":0,"amount":75},{"seat":2,"amount":75}]}})"},
      {"showdown", 0, 0, Showdown{1, {{"Qs", "Qh"}}, "Zwei Paare"},
       R"({"t":"showdown","d":{"seat":1,"cards":["Qs","Qh"],"category":"Zwei Paare"}})"},
      {"check without amount", 0, 0, PlayerActed{4, "check", 0},
       R"({"t":"playerActed","d":{"seat":4,"kind":"check"}})"},
  };
}

}  // namespace protocol
