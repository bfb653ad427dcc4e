#include "tui/table_picture.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "term/layout.h"
#include "term/text.h"
#include "tui/cards.h"
#include "tui/look.h"

namespace tui {
namespace {

using protocol::SeatView;
using protocol::StateView;

constexpr int kSideWidth = 18;
constexpr int kFeltAreaWidth = 60;
constexpr std::string_view kGap = "  ";
constexpr std::string_view kEmptySeatBorder = "240";  // dark grey
constexpr size_t kNameCells = 9;

// The first n grapheme clusters of text.
std::string firstClusters(std::string_view text, size_t n) {
  auto clusters = term::Graphemes(text);
  if (clusters.size() <= n) return std::string(text);
  std::string out;
  for (size_t i = 0; i < n; ++i) out += clusters[i];
  return out;
}

bool inPlay(const StateView& state, const SeatView& seat) { return seat.InHand && handLive(state); }

bool broke(const StateView& state, const SeatView& seat) {
  return seat.Stack == 0 && seat.Bet == 0 && !inPlay(state, seat);
}

std::string nameLine(const StateView& state, const SeatView& seat, int64_t number) {
  std::string line = firstClusters(seat.Name, kNameCells);
  if (number == state.Button) line += " Ⓓ";
  if (seat.Away) line += " abw.";
  return line;
}

std::string stackLine(const StateView& state, const SeatView& seat) {
  if (broke(state, seat)) return "pleite";
  std::string line = formatChips(seat.Stack);
  if (seat.AllIn) line += " all-in";
  return line;
}

std::string cardsText(const StateView& state, const SeatView& seat) {
  auto cards = protocol::Items(seat.Cards);
  std::string line;
  if (!cards.empty()) {
    line = cardsLine(cards);
  } else if (seat.Folded) {
    line = "gefoldet";
  } else if (inPlay(state, seat)) {
    line = "▨▨ ▨▨";
  }
  if (seat.Bet > 0) line = padRight(line, 6) + " → " + formatChips(seat.Bet);
  return line;
}

// A box for a seat number the snapshot does not list.
std::string unknownSeat(int64_t seat, bool highlight) {
  auto box = seatBoxStyle.BorderForeground(std::string(highlight ? colorAccent : kEmptySeatBorder));
  return box.Render(faintStyle.Render("\n" + std::to_string(seat) + " · –\n"));
}

// Blocks side by side with a gap of two blanks between neighbours.
std::string joinWithGaps(term::Align valign, std::span<const std::string> boxes) {
  std::vector<std::string> pieces;
  for (const auto& box : boxes) {
    if (!pieces.empty()) pieces.emplace_back(kGap);
    pieces.push_back(box);
  }
  return term::JoinHorizontal(valign, pieces);
}

std::vector<std::string> smallSeats(const StateView& state, std::span<const int64_t> seats,
                                    int64_t highlight) {
  std::vector<std::string> boxes;
  boxes.reserve(seats.size());
  for (int64_t seat : seats) boxes.push_back(seatSmall(state, seat, seat == highlight));
  return boxes;
}

std::string topRow(const StateView& state, const ringLayout& ring, int64_t highlight) {
  if (ring.top.empty()) return std::string(kPictureWidth, ' ');
  auto boxes = smallSeats(state, ring.top, highlight);
  return term::PlaceHorizontal(kPictureWidth, term::Align::kCenter,
                               joinWithGaps(term::Align::kStart, boxes));
}

std::string middleRow(const StateView& state, const ringLayout& ring, int64_t highlight) {
  auto side = [&](std::span<const int64_t> seats) {
    if (seats.empty()) return std::string();
    auto boxes = smallSeats(state, seats, highlight);
    return term::JoinVertical(term::Align::kCenter, boxes);
  };
  std::string left = side(ring.left);
  std::string right = side(ring.right);
  std::string table = felt(state);
  int height = std::max({term::Height(left), term::Height(right), term::Height(table)});
  auto place = [&](int width, const std::string& block) {
    return term::Place(width, height, term::Align::kCenter, term::Align::kCenter, block);
  };
  std::array<std::string, 3> areas = {place(kSideWidth, left), place(kFeltAreaWidth, table),
                                      place(kSideWidth, right)};
  return term::JoinHorizontal(term::Align::kStart, areas);
}

std::string bottomRow(const StateView& state, const ringLayout& ring, bool mine,
                      int64_t highlight) {
  std::vector<std::string> boxes;
  if (!ring.bottom.empty()) boxes.push_back(seatSmall(state, ring.bottom[0], ring.bottom[0] == highlight));
  boxes.push_back(mine ? seatMine(state) : seatSmall(state, ring.anchor, ring.anchor == highlight));
  if (ring.bottom.size() > 1) boxes.push_back(seatSmall(state, ring.bottom[1], ring.bottom[1] == highlight));
  return term::PlaceHorizontal(kPictureWidth, term::Align::kCenter,
                               joinWithGaps(term::Align::kEnd, boxes));
}

}  // namespace

bool handLive(const StateView& state) {
  return state.Street != "waiting" && state.Street != "complete";
}

const SeatView* seatAt(const StateView& state, int64_t seat) {
  auto seats = protocol::Items(state.Seats);
  if (seat < 0 || static_cast<uint64_t>(seat) >= seats.size()) return nullptr;
  return &seats[static_cast<size_t>(seat)];
}

std::string_view streetLabel(std::string_view street) {
  struct Entry {
    std::string_view street, label;
  };
  static constexpr Entry kLabels[] = {
      {"waiting", "Warten"}, {"preflop", "Präflop"}, {"flop", "Flop"},
      {"turn", "Turn"},      {"river", "River"},     {"complete", "Ende"},
  };
  for (const auto& e : kLabels) {
    if (e.street == street) return e.label;
  }
  return {};
}

ringLayout layoutRing(std::span<const int64_t> order) {
  ringLayout ring;
  if (order.empty()) return ring;
  ring.anchor = order.back();
  auto others = order.first(order.size() - 1);
  for (size_t i = 0; i < others.size() && i < 9; ++i) {
    int64_t seat = others[i];
    if (i == 0 || i == 8) {
      ring.bottom.push_back(seat);
    } else if (i <= 2) {
      ring.left.push_back(seat);
    } else if (i <= 5) {
      ring.top.push_back(seat);
    } else {
      ring.right.push_back(seat);
    }
  }
  std::reverse(ring.left.begin(), ring.left.end());
  return ring;
}

std::vector<int64_t> ringOrder(const StateView& state, int64_t anchor) {
  const auto n = static_cast<int64_t>(protocol::Items(state.Seats).size());
  std::vector<int64_t> order;
  order.reserve(static_cast<size_t>(n) + 1);
  if (anchor >= 0 && anchor < n) {
    for (int64_t k = 1; k < n; ++k) order.push_back((anchor + k) % n);
  } else {
    // The anchor is not listed: every listed seat follows it.
    for (int64_t seat = 0; seat < n; ++seat) order.push_back(seat);
  }
  order.push_back(anchor);
  return order;
}

std::string tableView(const StateView& state, int64_t anchor, bool mine, int64_t highlight) {
  auto order = ringOrder(state, anchor);
  ringLayout ring = layoutRing(order);
  return topRow(state, ring, highlight) + "\n" + middleRow(state, ring, highlight) + "\n" +
         bottomRow(state, ring, mine, highlight);
}

std::string seatSmall(const StateView& state, int64_t seat, bool highlight) {
  const SeatView* s = seatAt(state, seat);
  if (s == nullptr) return unknownSeat(seat, highlight);
  if (!s->Occupied) {
    auto box = seatBoxStyle.BorderForeground(
        std::string(highlight ? colorAccent : kEmptySeatBorder));
    return box.Render(faintStyle.Render("\n" + std::to_string(seat) + " · frei\n"));
  }
  auto box = highlight ? seatBoxStyle.BorderForeground(std::string(colorAccent)) : seatBoxStyle;
  std::string name = nameLine(state, *s, seat);
  std::string body = "\n" + stackLine(state, *s) + "\n" + cardsText(state, *s);
  if (s->Away || s->Folded || broke(state, *s)) return box.Render(faintStyle.Render(name + body));
  if (seat == state.ToAct && state.HandID > 0 && inPlay(state, *s)) name = accentStyle.Render(name);
  return box.Render(name + body);
}

std::string seatMine(const StateView& state) {
  bool toAct = state.ToAct == state.You && state.HandID > 0;
  auto box = mineBoxStyle.BorderForeground(std::string(toAct ? colorAccent : colorGreen));
  const SeatView* s = seatAt(state, state.You);
  if (s == nullptr) return box.Render("\n" + faintStyle.Render("     – nicht in der Hand –") + "\n");

  std::string name = greenStyle.Render(s->Name);
  if (state.You == state.Button) name += " Ⓓ";
  std::string chips = formatChips(s->Stack);
  if (s->AllIn) chips += " all-in";
  if (s->Bet > 0) chips += "  → " + formatChips(s->Bet);
  std::string first = padRight(name, 28 - term::Width(chips)) + chips;

  std::string second;
  auto cards = protocol::Items(s->Cards);
  if (!cards.empty()) {
    second = "     " + bigCards(cards);
  } else if (s->Folded) {
    second = faintStyle.Render("     gefoldet");
  } else if (inPlay(state, *s)) {
    second = "     ▨▨  ▨▨";
  } else {
    second = faintStyle.Render("     – nicht in der Hand –");
  }
  return box.Render(first + "\n" + second + "\n");
}

std::string felt(const StateView& state) {
  std::string_view label = streetLabel(state.Street);
  std::string board = bigCards(protocol::Items(state.Board));
  if (board.empty()) {
    board = faintStyle.Render(state.Street == "waiting" ? "Warte auf Spieler" : "· · · · ·");
  }
  std::string header;
  if (state.HandID != 0) {
    header = faintStyle.Render("Hand " + std::to_string(state.HandID) + " · " + std::string(label));
  }
  std::string pot = boldStyle.Render("Pot " + formatChips(state.Pot));
  return feltBoxStyle.Render(header + "\n\n" + board + "\n\n" + pot);
}

}  // namespace tui
