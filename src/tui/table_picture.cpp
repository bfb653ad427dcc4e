/*
 * Turns one snapshot of the game into a block of text showing the seats around the felt. tableView
 * first has ringOrder list the seat numbers with the anchor last, then layoutRing deals that list
 * out to the sides, and three row builders draw and join the boxes. Each box looks up its seat
 * through seatAt and falls back to a placeholder when there is none. Text is cut to a fixed number
 * of cells before it goes into a box, and missing lines are left blank, so the rows keep their
 * shape.
 */
#include "tui/table_picture.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "term/layout.h"
#include "term/text.h"
#include "tui/cards.h"
#include "tui/look.h"
#include "tui/safe_text.h"

namespace tui {
namespace {

using protocol::SeatView;
using protocol::StateView;

// Two side areas and the felt area fill the picture exactly: 18 + 60 + 18 = 96, which is
// kPictureWidth. Change them together.
constexpr int kSideWidth = 18;
constexpr int kFeltAreaWidth = 60;
constexpr int kGap = 2;                               // blanks between neighbouring boxes
constexpr std::string_view kEmptySeatBorder = "240";  // dark grey
// Every box keeps the height it has with short plain names: each line is
// cut to its box's text area, with "…" where something is left out.
constexpr int kSmallText = 12;  // text area of a small seat box
constexpr int kMineText = 28;   // of the own box
constexpr int kFeltText = 26;   // of the felt
// Cells of a name in a small box (cut without a mark).
constexpr int kNameCells = 9;
constexpr std::string_view kCut = "…";
constexpr std::string_view kButtonMark = " Ⓓ";

std::string fit(std::string_view text, int cells) { return term::Truncate(text, cells, kCut); }

// InHand counts only while the street is live; in "waiting" and "complete" it is ignored.
bool inPlay(const StateView& state, const SeatView& seat) { return seat.InHand && handLive(state); }

// An empty stack alone is not enough: a player who is all-in has chips in the bet or is still in
// the hand, and must not be shown as broke.
bool broke(const StateView& state, const SeatView& seat) {
  return seat.Stack == 0 && seat.Bet == 0 && !inPlay(state, seat);
}

std::string nameLine(const StateView& state, const SeatView& seat, int64_t number) {
  // Cutting the name to 9 cells first leaves 3 of the 12 for the button mark. A full name with "
  // abw." needs 14, so the final fit shortens that line.
  std::string line = term::Truncate(safeText(seat.Name), kNameCells, "");
  if (number == state.Button) line += kButtonMark;
  if (seat.Away) line += " abw.";
  return fit(line, kSmallText);
}

// The result is not cut here: stackLine fits it to a small box, and seatMine measures it before
// sharing out its line.
std::string chips(const SeatView& seat) {
  std::string line = formatChips(seat.Stack);
  if (seat.AllIn) line += " all-in";
  return line;
}

std::string stackLine(const StateView& state, const SeatView& seat) {
  return broke(state, seat) ? "pleite" : fit(chips(seat), kSmallText);
}

std::string cardsText(const StateView& state, const SeatView& seat) {
  auto cards = protocol::Items(seat.Cards);
  std::string line;
  // Cards present in the snapshot win over the folded word, and the hidden backs appear only for a
  // seat still in a live hand.
  if (!cards.empty()) {
    line = cardsLine(cards);
  } else if (seat.Folded) {
    line = "gefoldet";
  } else if (inPlay(state, seat)) {
    line = "▨▨ ▨▨";
  }
  if (seat.Bet <= 0) return fit(line, kSmallText);
  const std::string bet = " → " + formatChips(seat.Bet);
  // Padding to six cells puts the bets of seats with short or no card text in the same column.
  std::string full = padRight(line, 6) + bet;
  if (term::Width(full) <= kSmallText) return full;
  // The bet before the cards: they give up their room to it.
  const int room = kSmallText - term::Width(bet);
  // A five-cell bet text leaves seven cells for the cards, so "gefoldet" (eight cells) is
  // shortened. When the bet needs all 12 cells, the cards are dropped and the bet itself is cut if
  // it is longer.
  return fit((room > 0 ? fit(line, room) : std::string()) + bet, kSmallText);
}

// A box with only the seat number and a word, for a free seat ("frei") and
// for a seat number the snapshot does not list ("–").
std::string numberBox(int64_t seat, bool highlight, std::string_view word) {
  auto box = seatBoxStyle.BorderForeground(std::string(highlight ? colorAccent : kEmptySeatBorder));
  // The blank lines above and below give this box the same three text lines as an occupied seat.
  return box.Render(faintStyle.Render(
      "\n" + fit(std::to_string(seat) + " · " + std::string(word), kSmallText) + "\n"));
}

// Boxes side by side with `gap` blanks between neighbours, aligned at the
// top (kStart) or bottom (kEnd) edges.
std::string sideBySide(term::Align valign, const std::vector<std::string>& boxes, int gap) {
  std::vector<std::string> blocks;
  blocks.reserve(2 * boxes.size());
  for (const std::string& box : boxes) {
    // Each gap is a block of its own, placed before every box but the first, so three boxes make
    // five blocks with no gap at the outer edges.
    if (!blocks.empty()) blocks.emplace_back(static_cast<size_t>(gap), ' ');
    blocks.push_back(box);
  }
  return term::JoinHorizontal(valign, blocks);
}

std::vector<std::string> smallSeats(const StateView& state, std::span<const int64_t> seats,
                                    int64_t highlight) {
  std::vector<std::string> boxes;
  boxes.reserve(seats.size());
  for (int64_t seat : seats) boxes.push_back(seatSmall(state, seat, seat == highlight));
  return boxes;
}

std::string topRow(const StateView& state, const ringLayout& ring, int64_t highlight) {
  // With four seats or fewer in the order nobody sits at the top; one blank line of full width
  // takes the row's place.
  if (ring.top.empty()) return std::string(kPictureWidth, ' ');
  const std::string row =
      sideBySide(term::Align::kStart, smallSeats(state, ring.top, highlight), kGap);
  return term::PlaceHorizontal(kPictureWidth, term::Align::kCenter, row);
}

std::string middleRow(const StateView& state, const ringLayout& ring, int64_t highlight) {
  const auto side = [&](std::span<const int64_t> seats) {
    return term::JoinVertical(term::Align::kCenter, smallSeats(state, seats, highlight));
  };
  const std::string left = side(ring.left);
  const std::string right = side(ring.right);
  const std::string table = felt(state);
  // The tallest of the three blocks sets the height for all areas, so shorter ones are centred
  // against it.
  const int height = std::max({term::Height(left), term::Height(right), term::Height(table)});
  const auto area = [&](int width, const std::string& block) {
    return term::Place(width, height, term::Align::kCenter, term::Align::kCenter, block);
  };
  const std::array<std::string, 3> areas = {area(kSideWidth, left), area(kFeltAreaWidth, table),
                                            area(kSideWidth, right)};
  return term::JoinHorizontal(term::Align::kStart, areas);
}

std::string bottomRow(const StateView& state, const ringLayout& ring, bool mine,
                      int64_t highlight) {
  std::vector<std::string> boxes;
  const auto small = [&](int64_t seat) { return seatSmall(state, seat, seat == highlight); };
  if (!ring.bottom.empty()) boxes.push_back(small(ring.bottom[0]));
  // seatMine draws the seat You and not ring.anchor, so a caller that sets mine must pass You as
  // the anchor.
  boxes.push_back(mine ? seatMine(state) : small(ring.anchor));
  if (ring.bottom.size() > 1) boxes.push_back(small(ring.bottom[1]));
  const std::string row = sideBySide(term::Align::kEnd, boxes, kGap);
  return term::PlaceHorizontal(kPictureWidth, term::Align::kCenter, row);
}

}  // namespace

bool handLive(const StateView& state) {
  // Every other word counts as live, even one that streetLabel does not know.
  return state.Street != "waiting" && state.Street != "complete";
}

const SeatView* seatAt(const StateView& state, int64_t seat) {
  auto seats = protocol::Items(state.Seats);
  // A seat number is the index into Seats. Negative numbers are refused before the cast to
  // unsigned, and callers must expect null.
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

// For the order 1 to 9 followed by anchor 0: bottom gets 1 and 9, left 3 and 2, top 4, 5, 6, and
// right 7 and 8. With fewer seats the later places stay empty, beginning with bottom-right.
ringLayout layoutRing(std::span<const int64_t> order) {
  ringLayout ring;
  if (order.empty()) return ring;
  ring.anchor = order.back();
  auto others = order.first(order.size() - 1);
  for (size_t i = 0; i < others.size() && i < 9; ++i) {
    int64_t seat = others[i];
    // Index 8 is picked out together with 0 because the chain below would put it on the right
    // side.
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
  // The left side was collected going up from the anchor, but a column is drawn from the top down.
  std::reverse(ring.left.begin(), ring.left.end());
  return ring;
}

std::vector<int64_t> ringOrder(const StateView& state, int64_t anchor) {
  const auto n = static_cast<int64_t>(protocol::Items(state.Seats).size());
  std::vector<int64_t> order;
  // An anchor outside the list comes on top of the n listed seats, hence the extra place.
  order.reserve(static_cast<size_t>(n) + 1);
  if (anchor >= 0 && anchor < n) {
    // Six seats and anchor 4 give 5, 0, 1, 2, 3 and then 4. Three seats and the unlisted anchor 7
    // give 0, 1, 2, 7. Without any seats the anchor stands alone, so the order is never empty.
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
  std::string out = topRow(state, ring, highlight);
  out += '\n';
  out += middleRow(state, ring, highlight);
  out += '\n';
  out += bottomRow(state, ring, mine, highlight);
  return out;
}

std::string seatSmall(const StateView& state, int64_t seat, bool highlight) {
  const SeatView* s = seatAt(state, seat);
  if (s == nullptr) return numberBox(seat, highlight, "–");
  if (!s->Occupied) return numberBox(seat, highlight, "frei");
  auto box = highlight ? seatBoxStyle.BorderForeground(std::string(colorAccent)) : seatBoxStyle;
  std::string name = nameLine(state, *s, seat);
  std::string body = "\n" + stackLine(state, *s) + "\n" + cardsText(state, *s);
  // Away, folded and broke seats are dimmed as a whole and return before the name could get the
  // accent colour; the border highlight is unaffected.
  if (s->Away || s->Folded || broke(state, *s)) return box.Render(faintStyle.Render(name + body));
  if (seat == state.ToAct && state.HandID > 0 && inPlay(state, *s)) name = accentStyle.Render(name);
  return box.Render(name + body);
}

std::string seatMine(const StateView& state) {
  bool toAct = state.ToAct == state.You && state.HandID > 0;
  auto box = mineBoxStyle.BorderForeground(std::string(toAct ? colorAccent : colorGreen));
  const SeatView* s = seatAt(state, state.You);
  if (s == nullptr)
    return box.Render("\n" + faintStyle.Render("     – nicht in der Hand –") + "\n");

  const std::string_view mark = state.You == state.Button ? kButtonMark : std::string_view();
  std::string plainName = safeText(s->Name);
  std::string money = chips(*s);
  if (s->Bet > 0) money += "  → " + formatChips(s->Bet);
  // The whole name when it leaves room for the chips; otherwise the chips
  // keep all but room for ten cells of the name and a blank, and the name
  // is cut to what is left.
  const int markCells = term::Width(mark);
  // Example without a mark: a 20-cell name and 12 cells of chips exceed 28. The chips may use 28 -
  // 10 - 1 = 17 and stay whole; the name is cut to 28 - 12 - 1 = 15. A five-cell name would let
  // the chips use up to 22. A sum of exactly 28 passes uncut.
  const int nameCells = term::Width(plainName) + markCells;
  if (nameCells + term::Width(money) > kMineText) {
    money = fit(money, kMineText - std::min(nameCells, 10) - 1);
    plainName = fit(plainName, kMineText - term::Width(money) - 1 - markCells);
  }
  const std::string name = greenStyle.Render(plainName) + std::string(mark);
  // Filling up the name side pushes the chips to the right edge of the text area.
  std::string first = padRight(name, kMineText - term::Width(money)) + money;

  std::string second;
  auto cards = protocol::Items(s->Cards);
  if (!cards.empty()) {
    second = fit("     " + bigCards(cards), kMineText);
  } else if (s->Folded) {
    second = faintStyle.Render("     gefoldet");
  } else if (inPlay(state, *s)) {
    second = "     ▨▨  ▨▨";
  } else {
    second = faintStyle.Render("     – nicht in der Hand –");
  }
  // The trailing line break adds an empty third line, matching the height of the placeholder box
  // above.
  return box.Render(first + "\n" + second + "\n");
}

std::string felt(const StateView& state) {
  std::string_view label = streetLabel(state.Street);
  std::string board = fit(bigCards(protocol::Items(state.Board)), kFeltText);
  // Emptiness is tested before any styling is applied; the placeholder then keeps the board line
  // filled.
  if (board.empty()) {
    board = faintStyle.Render(state.Street == "waiting" ? "Warte auf Spieler" : "· · · · ·");
  }
  // Before the first hand (HandID 0) the header stays empty but its line remains, so the felt has
  // five lines either way.
  std::string header;
  if (state.HandID != 0) {
    header = faintStyle.Render(
        fit("Hand " + std::to_string(state.HandID) + " · " + std::string(label), kFeltText));
  }
  std::string pot = boldStyle.Render(fit("Pot " + formatChips(state.Pot), kFeltText));
  return feltBoxStyle.Render(header + "\n\n" + board + "\n\n" + pot);
}

}  // namespace tui
