// The message records of the wire protocol: plain data, created empty and then
// filled. Field names follow the wire catalogue; integers are 64-bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace protocol {

// A list on the wire may be absent (written as null) or present and empty
// (written as []); only writing tells the two apart.
template <class T>
using List = std::optional<std::vector<T>>;

// The entries of a list, empty when the list is absent.
template <class T>
std::span<const T> Items(const List<T>& list) {
  return list ? std::span<const T>(*list) : std::span<const T>();
}

// ---- sent by the client -------------------------------------------------

struct Register {
  static constexpr std::string_view kType = "register";
  std::string_view Type() const { return kType; }
  std::string Name;
  std::string Password;
  friend bool operator==(const Register&, const Register&) = default;
};

struct Login {
  static constexpr std::string_view kType = "login";
  std::string_view Type() const { return kType; }
  std::string Name;
  std::string Password;
  friend bool operator==(const Login&, const Login&) = default;
};

struct Sit {
  static constexpr std::string_view kType = "sit";
  std::string_view Type() const { return kType; }
  int64_t Seat = 0;
  int64_t BuyIn = 0;
  friend bool operator==(const Sit&, const Sit&) = default;
};

struct Leave {
  static constexpr std::string_view kType = "leave";
  std::string_view Type() const { return kType; }
  friend bool operator==(const Leave&, const Leave&) = default;
};

struct Action {
  static constexpr std::string_view kType = "action";
  std::string_view Type() const { return kType; }
  std::string Kind;    // "fold", "check", "call", "bet" or "raise"
  int64_t Amount = 0;  // bet and raise: the total the bet of this round is to reach
  friend bool operator==(const Action&, const Action&) = default;
};

struct Refill {
  static constexpr std::string_view kType = "refill";
  std::string_view Type() const { return kType; }
  friend bool operator==(const Refill&, const Refill&) = default;
};

struct Pong {
  static constexpr std::string_view kType = "pong";
  std::string_view Type() const { return kType; }
  friend bool operator==(const Pong&, const Pong&) = default;
};

// ---- received by the client ---------------------------------------------

struct TableInfo {
  int64_t Seats = 0;
  int64_t SmallBlind = 0;
  int64_t BigBlind = 0;
  int64_t MinBuyIn = 0;
  int64_t MaxBuyIn = 0;
  int64_t ActionTimeoutSec = 0;
  friend bool operator==(const TableInfo&, const TableInfo&) = default;
};

struct SeatView {
  int64_t Seat = 0;
  bool Occupied = false;
  std::string Name;
  int64_t Stack = 0;
  int64_t Bet = 0;
  bool InHand = false;
  bool Folded = false;
  bool AllIn = false;
  bool Away = false;
  List<std::string> Cards;
  friend bool operator==(const SeatView&, const SeatView&) = default;
};

struct Winner {
  int64_t Seat = 0;
  int64_t Amount = 0;
  friend bool operator==(const Winner&, const Winner&) = default;
};

struct Welcome {
  static constexpr std::string_view kType = "welcome";
  std::string_view Type() const { return kType; }
  std::string Name;
  int64_t Balance = 0;
  TableInfo Table;
  friend bool operator==(const Welcome&, const Welcome&) = default;
};

struct Account {
  static constexpr std::string_view kType = "account";
  std::string_view Type() const { return kType; }
  int64_t Balance = 0;
  friend bool operator==(const Account&, const Account&) = default;
};

struct Error {
  static constexpr std::string_view kType = "error";
  std::string_view Type() const { return kType; }
  std::string Code;
  std::string Message;
  friend bool operator==(const Error&, const Error&) = default;
};

struct HandStarted {
  static constexpr std::string_view kType = "handStarted";
  std::string_view Type() const { return kType; }
  int64_t Hand = 0;
  int64_t Button = 0;
  friend bool operator==(const HandStarted&, const HandStarted&) = default;
};

struct PlayerActed {
  static constexpr std::string_view kType = "playerActed";
  std::string_view Type() const { return kType; }
  int64_t Seat = 0;
  std::string Kind;
  int64_t Amount = 0;
  friend bool operator==(const PlayerActed&, const PlayerActed&) = default;
};

struct Street {
  static constexpr std::string_view kType = "street";
  std::string_view Type() const { return kType; }
  std::string Street;
  List<std::string> Board;
  friend bool operator==(const struct Street&, const struct Street&) = default;
};

struct Showdown {
  static constexpr std::string_view kType = "showdown";
  std::string_view Type() const { return kType; }
  int64_t Seat = 0;
  List<std::string> Cards;
  std::string Category;
  friend bool operator==(const Showdown&, const Showdown&) = default;
};

struct HandEnded {
  static constexpr std::string_view kType = "handEnded";
  std::string_view Type() const { return kType; }
  List<Winner> Winners;
  friend bool operator==(const HandEnded&, const HandEnded&) = default;
};

struct Ping {
  static constexpr std::string_view kType = "ping";
  std::string_view Type() const { return kType; }
  friend bool operator==(const Ping&, const Ping&) = default;
};

struct StateView {
  static constexpr std::string_view kType = "state";
  std::string_view Type() const { return kType; }
  int64_t HandID = 0;
  std::string Street;  // "waiting", "preflop", "flop", "turn", "river" or "complete"
  List<std::string> Board;
  int64_t Pot = 0;
  int64_t CurrentBet = 0;
  int64_t MinRaise = 0;
  int64_t ToAct = 0;
  int64_t Button = 0;
  int64_t You = 0;  // negative: the receiving player has no seat
  List<SeatView> Seats;
  friend bool operator==(const StateView&, const StateView&) = default;
};

// Every record of the catalogue, in catalogue order.
using Message =
    std::variant<Register, Login, Sit, Leave, Action, Refill, Pong, Welcome, Account, Error,
                 HandStarted, PlayerActed, Street, Showdown, HandEnded, Ping, StateView>;

// The wire type name of the record a Message holds.
std::string_view Type(const Message& message);

// The five moves, as the "kind" of Action and PlayerActed names them.
enum class ActionKind { kFold, kCheck, kCall, kBet, kRaise };

// The word of each move on the wire, in the order of ActionKind.
inline constexpr std::string_view kActionWords[] = {"fold", "check", "call", "bet", "raise"};

inline constexpr std::string_view ActionWord(ActionKind kind) {
  return kActionWords[static_cast<size_t>(kind)];
}

// The move a word names (exactly, as sent); nothing for any other text.
inline constexpr std::optional<ActionKind> ParseActionKind(std::string_view word) {
  for (size_t i = 0; i < std::size(kActionWords); ++i) {
    if (kActionWords[i] == word) return static_cast<ActionKind>(i);
  }
  return std::nullopt;
}

// An Action record for a move; amount is written only when not 0.
inline Action MakeAction(ActionKind kind, int64_t amount = 0) {
  return Action{.Kind = std::string(ActionWord(kind)), .Amount = amount};
}

// The registry from type names to constructors of empty records. It is a
// constant table, complete before anything runs; lookup is exact and
// case-sensitive.
struct MessageFactory {
  std::string_view type;
  Message (*make)();
};
std::span<const MessageFactory> messageFactories();

// The registry's entry for the type name, or null for an unknown name.
const MessageFactory* FindMessageFactory(std::string_view type);

// A new, empty record for the type name, or nothing for an unknown name.
std::optional<Message> NewMessage(std::string_view type);

}  // namespace protocol
