// Joining and placing blocks of styled text.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "term/style.h"

namespace term {

// Blocks side by side. Shorter blocks are filled with blank lines up to the
// tallest, on the side away from `valign` (kStart: aligned at the top edges);
// every line of a block is padded to the block's width.
std::string JoinHorizontal(Align valign, std::span<const std::string> blocks);

// Blocks one above another; narrower lines are padded according to `halign`.
std::string JoinVertical(Align halign, std::span<const std::string> blocks);

// Places the block in an area of width × height: each line on its own
// horizontally, the block as a whole vertically. An odd spare column goes to
// the right, an odd spare line to the bottom. A block wider (taller) than the
// area is not moved horizontally (vertically); nothing is cut.
std::string Place(int width, int height, Align halign, Align valign, std::string_view block);
std::string PlaceHorizontal(int width, Align halign, std::string_view block);
std::string PlaceVertical(int height, Align valign, std::string_view block);

}  // namespace term
