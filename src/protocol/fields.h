// The one table of JSON members per record: key, member and whether the member
// is always written or only when it holds something. The writer and the reader
// both walk these tables; nothing else knows a record's keys.
#pragma once

#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "protocol/messages.h"

namespace protocol {

// Only the writer looks at this. The reader treats both kinds alike: a member missing from the
// line leaves its field as it was.
enum class Presence {
  // An absent list under this rule goes out as null rather than disappearing.
  kAlways,   // written whatever it holds
  kNonZero,  // left out when 0, false, the empty text or an absent or empty list
};

// Keeping R and M in the type lets the writer and the reader choose the right WriteValue or
// ReadValue overload for each field at compile time.
template <class R, class M>
struct Field {
  using Record = R;
  using Member = M;
  // Only a view, so the text must outlive the table; string literals do. The writer copies it out
  // without escaping. Within one record no two keys may differ in ASCII case alone, since the
  // reader gives the value to the first field that matches.
  std::string_view key;
  M R::*member;
  Presence presence;
};

// R and M are deduced from the member pointer, so a table line names only the key and the member.
template <class R, class M>
constexpr Field<R, M> Always(std::string_view key, M R::*member) {
  return {key, member, Presence::kAlways};
}

template <class R, class M>
constexpr Field<R, M> NonZero(std::string_view key, M R::*member) {
  return {key, member, Presence::kNonZero};
}

// Schema<R>::kFields: the members of R in wire order. Specialised once per record.
template <class R>
struct Schema;

// A record is anything with a schema: the messages and the nested records.
template <class R>
concept Record = requires {
  Schema<R>::kFields;
};

// Hands out the static table itself, for std::apply to unpack. The specialisation of Schema<R> has
// to be declared before anything first asks for it.
template <Record R>
constexpr const auto& Fields() {
  return Schema<R>::kFields;
}

// 2 for Login, 0 for a record with an empty table such as Leave.
template <Record R>
inline constexpr size_t kFieldCount =
    std::tuple_size_v<std::remove_cvref_t<decltype(Schema<R>::kFields)>>;

// ---- sent by the client -------------------------------------------------

template <>
struct Schema<Register> {
  static constexpr auto kFields =
      std::tuple{Always("name", &Register::Name), Always("password", &Register::Password)};
};

// The same keys as Register, so the object under "d" does not tell the two apart; the reader picks
// the record type from the envelope's "t".
template <>
struct Schema<Login> {
  static constexpr auto kFields =
      std::tuple{Always("name", &Login::Name), Always("password", &Login::Password)};
};

template <>
struct Schema<Sit> {
  static constexpr auto kFields =
      std::tuple{Always("seat", &Sit::Seat), Always("buyIn", &Sit::BuyIn)};
};

template <>
struct Schema<Leave> {
  // With no fields, the record is written as {} and the reader skips whatever members "d" holds.
  static constexpr std::tuple<> kFields{};
};

template <>
struct Schema<Action> {
  // An amount of 0 is not sent, so a reader sees no difference between zero and missing.
  static constexpr auto kFields =
      std::tuple{Always("kind", &Action::Kind), NonZero("amount", &Action::Amount)};
};

template <>
struct Schema<Refill> {
  static constexpr std::tuple<> kFields{};
};

template <>
struct Schema<Pong> {
  static constexpr std::tuple<> kFields{};
};

// ---- nested records -----------------------------------------------------

template <>
struct Schema<TableInfo> {
  static constexpr auto kFields = std::tuple{
      Always("seats", &TableInfo::Seats),
      Always("smallBlind", &TableInfo::SmallBlind),
      Always("bigBlind", &TableInfo::BigBlind),
      Always("minBuyIn", &TableInfo::MinBuyIn),
      Always("maxBuyIn", &TableInfo::MaxBuyIn),
      Always("actionTimeoutSec", &TableInfo::ActionTimeoutSec),
  };
};

template <>
struct Schema<SeatView> {
  // The wire order runs across each row, then down: seat, occupied, name, stack and so on. An
  // empty name or empty cards are left out, while false flags and zero amounts are still written.
  static constexpr auto kFields = std::tuple{
      Always("seat", &SeatView::Seat),     Always("occupied", &SeatView::Occupied),
      NonZero("name", &SeatView::Name),    Always("stack", &SeatView::Stack),
      Always("bet", &SeatView::Bet),       Always("inHand", &SeatView::InHand),
      Always("folded", &SeatView::Folded), Always("allIn", &SeatView::AllIn),
      Always("away", &SeatView::Away),     NonZero("cards", &SeatView::Cards),
  };
};

template <>
struct Schema<Winner> {
  static constexpr auto kFields =
      std::tuple{Always("seat", &Winner::Seat), Always("amount", &Winner::Amount)};
};

// ---- received by the client ---------------------------------------------

template <>
struct Schema<Welcome> {
  static constexpr auto kFields = std::tuple{
      Always("name", &Welcome::Name),
      Always("balance", &Welcome::Balance),
      Always("table", &Welcome::Table),
  };
};

template <>
struct Schema<Account> {
  static constexpr auto kFields = std::tuple{Always("balance", &Account::Balance)};
};

template <>
struct Schema<Error> {
  // This is the protocol's own record, not the base::Error that the decoder reports a failed line
  // with.
  static constexpr auto kFields =
      std::tuple{Always("code", &Error::Code), Always("message", &Error::Message)};
};

template <>
struct Schema<HandStarted> {
  // This "hand" lies inside "d" and is separate from the envelope's "hand", which EncodeLine takes
  // from its own argument; nothing here keeps the two equal.
  static constexpr auto kFields =
      std::tuple{Always("hand", &HandStarted::Hand), Always("button", &HandStarted::Button)};
};

template <>
struct Schema<PlayerActed> {
  static constexpr auto kFields = std::tuple{
      Always("seat", &PlayerActed::Seat),
      Always("kind", &PlayerActed::Kind),
      NonZero("amount", &PlayerActed::Amount),
  };
};

template <>
struct Schema<Street> {
  // Street::Street names the data member, which hides the class name. C++ allows such a member
  // only while the class declares no constructor.
  static constexpr auto kFields =
      std::tuple{Always("street", &Street::Street), Always("board", &Street::Board)};
};

template <>
struct Schema<Showdown> {
  static constexpr auto kFields = std::tuple{
      Always("seat", &Showdown::Seat),
      Always("cards", &Showdown::Cards),
      Always("category", &Showdown::Category),
  };
};

template <>
struct Schema<HandEnded> {
  static constexpr auto kFields = std::tuple{Always("winners", &HandEnded::Winners)};
};

template <>
struct Schema<Ping> {
  static constexpr std::tuple<> kFields{};
};

template <>
struct Schema<StateView> {
  // "hand" is filled from HandID: the key is tied to the member by this entry alone, so renaming a
  // C++ member leaves the wire format unchanged.
  static constexpr auto kFields = std::tuple{
      Always("hand", &StateView::HandID),
      Always("street", &StateView::Street),
      Always("board", &StateView::Board),
      Always("pot", &StateView::Pot),
      Always("currentBet", &StateView::CurrentBet),
      Always("minRaise", &StateView::MinRaise),
      Always("toAct", &StateView::ToAct),
      Always("button", &StateView::Button),
      Always("you", &StateView::You),
      Always("seats", &StateView::Seats),
  };
};

}  // namespace protocol
