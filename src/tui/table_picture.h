// The table picture: a ring of seat boxes around the felt, turned so that one
// chosen seat, the anchor, sits at the bottom centre. Everything is drawn from
// one snapshot; nothing is kept between frames. Names and card codes from the
// snapshot are drawn through safeText, so no text of the server can reach the
// terminal as an escape sequence, and every line of a box is cut to the box
// ("…" where something is left out), so no text can change a box's size.
//
// A snapshot may break what the picture expects. Seats outside the snapshot's
// list are never read: a seat number that is not in the list (an anchor past
// the end, a negative anchor, any anchor of a snapshot without seats) is drawn
// as a box that shows only its number and a dash, and the own box of a player
// whose seat is not in the list shows no name, no chips and "– nicht in der
// Hand –".
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "protocol/messages.h"

namespace tui {

// Width of the picture in cells; the top and bottom rows are centred in it.
inline constexpr int kPictureWidth = 96;

// Where the seats stand around the felt.
struct ringLayout {
  std::vector<int64_t> top;     // left to right, up to 3
  std::vector<int64_t> left;    // top to bottom, up to 2
  std::vector<int64_t> right;   // top to bottom, up to 2
  std::vector<int64_t> bottom;  // left of the anchor, then right of it; up to 2
  int64_t anchor = 0;
  friend bool operator==(const ringLayout&, const ringLayout&) = default;
};

// Places the seats of order (clockwise from the anchor, the anchor last):
// bottom-left, the left side upwards, the top row, the right side downwards,
// bottom-right. Entries from the tenth on are not placed.
ringLayout layoutRing(std::span<const int64_t> order);

// The seats in the order layoutRing takes them: every listed seat after the
// anchor in rising number, continuing from seat 0, and last the anchor itself.
std::vector<int64_t> ringOrder(const protocol::StateView& state, int64_t anchor);

// The whole picture, without a final line break. With mine, the anchor is
// drawn as the player's own box (the seat You); otherwise as a small seat.
std::string tableView(const protocol::StateView& state, int64_t anchor, bool mine,
                      int64_t highlight);

// One small seat box; highlight gives it the accent border.
std::string seatSmall(const protocol::StateView& state, int64_t seat, bool highlight);

// The player's own box for the seat You.
std::string seatMine(const protocol::StateView& state);

// The felt: hand number and street, the board, the pot.
std::string felt(const protocol::StateView& state);

// The street label shown on the felt ("Präflop" for "preflop"; empty for an
// unknown word).
std::string_view streetLabel(std::string_view street);

// A hand is live when the street is neither "waiting" nor "complete".
bool handLive(const protocol::StateView& state);

// The seat's entry, or nothing when the number is not in the list.
const protocol::SeatView* seatAt(const protocol::StateView& state, int64_t seat);

}  // namespace tui
