/*
 * Packs a finished hand into a short byte string and unpacks it again. The bytes carry no field
 * names, so the order of the calls in EncodeHand is the format, and DecodeHand must read in
 * exactly that order. Lists and names are preceded by their length, and the hand number is left
 * out and supplied by the caller. The reader remembers a failure and goes on with zeros, so
 * decoding tests for errors once, at the end.
 */
#include "server/stored_hand.h"

#include <limits>

#include "base/utf8.h"

namespace server {
namespace {

// The first byte of every record; a record in another format is refused.
constexpr uint8_t kFormat = 1;

// Flags, the second byte.
constexpr uint8_t kComplete = 1;
// Says that a seat number follows the blinds; without the flag that number takes no byte at all.
constexpr uint8_t kReturned = 2;

// Street, kind and time-out of an action share one byte.
constexpr int kStreetShift = 4;
// Street 2, kind 3 and a time-out give 32 + 6 + 1 = 39; reading back, 39 >> 4 is 2, (39 >> 1) & 7
// is 3 and the lowest bit is 1. The kind has three bits, so a value above 7 would run into the
// street.
constexpr int kKindShift = 1;

class Writer {
 public:
  void byte(uint8_t b) { out_.push_back(static_cast<char>(b)); }
  // Zigzag, then seven bits a byte, the low ones first: small numbers of
  // either sign take one byte.
  void number(int64_t v) {
    // Zigzag turns 3 into 6 and -3 into 5, so the sign ends up in the lowest bit.
    uint64_t z = (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
    // The top bit of a byte says that more follow: 300 becomes 600 and is written as 0xD8 0x04.
    // One byte holds -64 to 63.
    while (z >= 0x80) {
      byte(static_cast<uint8_t>(z | 0x80));
      z >>= 7;
    }
    byte(static_cast<uint8_t>(z));
  }
  void count(size_t n) { number(static_cast<int64_t>(n)); }
  void text(std::string_view s) {
    count(s.size());
    out_.append(s);
  }
  // Moves the buffer out, so the Writer is finished after this call.
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

// Reads what Writer wrote; the first thing that does not fit marks the whole
// record bad, and everything read after that is zero.
class Reader {
 public:
  // Keeps a view, so the bytes must outlive the Reader.
  explicit Reader(std::string_view in) : in_(in) {}

  bool ok() const { return ok_; }
  // Also true after a failure, because fail() jumps to the end; it means something only together
  // with ok().
  bool done() const { return pos_ == in_.size(); }

  uint8_t byte() {
    if (pos_ >= in_.size()) return fail();
    return static_cast<uint8_t>(in_[pos_++]);
  }
  int64_t number() {
    uint64_t z = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const uint8_t b = byte();
      if (!ok_) return 0;
      z |= static_cast<uint64_t>(b & 0x7f) << shift;
      if ((b & 0x80) == 0) {
        // The tenth byte has room for bit 63 alone, so it may be 0 or 1. A tenth byte that
        // announces another one leaves the loop and fails below.
        if (shift == 63 && b > 1) return fail();  // more than 64 bits
        // Undoes the zigzag: 5 gives 2 ^ -1 = -3.
        return static_cast<int64_t>(z >> 1) ^ -static_cast<int64_t>(z & 1);
      }
    }
    return fail();
  }
  int small() {
    const int64_t v = number();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return fail();
    return static_cast<int>(v);
  }
  // A number of items that follow; every item takes at least one byte.
  size_t count() {
    const int64_t n = number();
    // The limit by the bytes left keeps a damaged count from making the caller reserve a huge
    // list.
    if (n < 0 || static_cast<uint64_t>(n) > in_.size() - pos_) return fail();
    return static_cast<size_t>(n);
  }
  engine::Card card() {
    const uint8_t c = byte();
    if (c >= engine::kDeckSize) return fail();
    return c;
  }
  // A name as the table shows it: UTF-8 without control characters.
  std::string name() {
    const size_t n = count();
    if (!ok_) return {};
    const std::string_view s = in_.substr(pos_, n);
    // Cannot run past the end, since count() has compared n with the bytes left.
    pos_ += n;
    for (size_t i = 0; i < s.size();) {
      const base::Rune r = base::DecodeRune(s.substr(i));
      if (!r.valid || r.cp < 0x20 || (r.cp >= 0x7f && r.cp < 0xa0)) {
        fail();
        return {};
      }
      i += r.size;
    }
    return std::string(s);
  }
  uint8_t fail() {
    // Moving to the end makes later reads fail as well, so later counts are 0 and the loops over
    // them do not run. The 0 returned lets callers fail and return in one statement.
    ok_ = false;
    pos_ = in_.size();
    return 0;
  }

 private:
  std::string_view in_;
  size_t pos_ = 0;
  bool ok_ = true;
};

void writeWinners(Writer& w, const std::vector<engine::Winner>& winners) {
  w.count(winners.size());
  for (const engine::Winner& x : winners) {
    w.number(x.seat);
    w.number(x.amount);
  }
}

std::vector<engine::Winner> readWinners(Reader& r) {
  // A failed count gives 0 and thus an empty list.
  std::vector<engine::Winner> winners(r.count());
  for (engine::Winner& x : winners) {
    x.seat = r.small();
    x.amount = r.number();
  }
  return winners;
}

}  // namespace

std::string EncodeHand(const engine::HandRecord& hand) {
  Writer w;
  w.byte(kFormat);
  w.byte(
      static_cast<uint8_t>((hand.complete ? kComplete : 0) | (hand.returned_seat ? kReturned : 0)));
  w.number(hand.button);
  w.number(hand.small_blind);
  w.number(hand.big_blind);
  if (hand.returned_seat) w.number(*hand.returned_seat);
  w.number(hand.returned);
  w.count(hand.seats.size());
  for (const engine::HandSeat& s : hand.seats) {
    w.number(s.seat);
    w.text(s.name);
    w.number(s.stack);
    // Two cards per seat without a count, as the number is fixed.
    w.byte(s.cards[0]);
    w.byte(s.cards[1]);
  }
  w.count(hand.actions.size());
  for (const engine::HandAction& a : hand.actions) {
    w.byte(static_cast<uint8_t>((static_cast<int>(a.street) << kStreetShift) |
                                (static_cast<int>(a.kind) << kKindShift) | (a.timed_out ? 1 : 0)));
    w.number(a.seat);
    w.number(a.amount);
    w.number(a.to);
  }
  w.count(hand.board.size());
  for (engine::Card c : hand.board) w.byte(c);
  w.count(hand.pots.size());
  for (const engine::PotRecord& p : hand.pots) {
    w.number(p.amount);
    w.count(p.eligible.size());
    for (int seat : p.eligible) w.number(seat);
    writeWinners(w, p.winners);
  }
  w.count(hand.showdown.size());
  for (const engine::Shown& s : hand.showdown) {
    w.number(s.seat);
    w.byte(s.cards[0]);
    w.byte(s.cards[1]);
    w.byte(static_cast<uint8_t>(s.category));
  }
  writeWinners(w, hand.winners);
  return w.take();
}

base::Result<engine::HandRecord> DecodeHand(std::string_view bytes, int64_t number) {
  Reader r(bytes);
  engine::HandRecord hand;
  hand.hand = number;
  // Decoding goes on after a wrong format, but reads nothing but zeros and ends in the error at
  // the bottom.
  if (r.byte() != kFormat) r.fail();
  const uint8_t flags = r.byte();
  // An unknown flag could stand for a field that this code does not know, and what follows would
  // be read at the wrong place.
  if ((flags & ~(kComplete | kReturned)) != 0) r.fail();
  hand.complete = (flags & kComplete) != 0;
  hand.button = r.small();
  hand.small_blind = r.number();
  hand.big_blind = r.number();
  if ((flags & kReturned) != 0) hand.returned_seat = r.small();
  hand.returned = r.number();
  hand.seats.resize(r.count());
  for (engine::HandSeat& s : hand.seats) {
    s.seat = r.small();
    s.name = r.name();
    s.stack = r.number();
    // Braces evaluate from left to right, so the two cards keep their order; the arguments of a
    // function call would not promise that.
    s.cards = {r.card(), r.card()};
  }
  hand.actions.resize(r.count());
  for (engine::HandAction& a : hand.actions) {
    const uint8_t packed = r.byte();
    const int street = packed >> kStreetShift;
    const int kind = (packed >> kKindShift) & 7;
    // Four bits and three bits can hold more than the enums define, so values beyond the last
    // enumerator are refused.
    if (street > static_cast<int>(engine::Street::kComplete) ||
        kind > static_cast<int>(engine::ActionKind::kBigBlind)) {
      r.fail();
    }
    a.street = static_cast<engine::Street>(street);
    a.kind = static_cast<engine::ActionKind>(kind);
    a.timed_out = (packed & 1) != 0;
    a.seat = r.small();
    a.amount = r.number();
    a.to = r.number();
  }
  hand.board.resize(r.count());
  for (engine::Card& c : hand.board) c = r.card();
  hand.pots.resize(r.count());
  for (engine::PotRecord& p : hand.pots) {
    p.amount = r.number();
    p.eligible.resize(r.count());
    for (int& seat : p.eligible) seat = r.small();
    p.winners = readWinners(r);
  }
  hand.showdown.resize(r.count());
  for (engine::Shown& s : hand.showdown) {
    s.seat = r.small();
    s.cards = {r.card(), r.card()};
    const uint8_t category = r.byte();
    if (category > static_cast<uint8_t>(engine::Category::kRoyalFlush)) r.fail();
    s.category = static_cast<engine::Category>(category);
  }
  hand.winners = readWinners(r);
  // Both tests are needed: ok() finds bytes that are missing or out of range, done() finds bytes
  // left over after a complete hand.
  if (!r.ok() || !r.done()) {
    return base::Error(base::ErrorCode::kInvalidArgument,
                       "Hand #" + std::to_string(number) + ": gespeicherte Daten nicht lesbar");
  }
  return hand;
}

}  // namespace server
