// Colour texts as SGR parameters.
#pragma once

#include <string>
#include <string_view>

namespace term {

// The SGR parameters that select the colour, for the foreground or the
// background: "0".."15" give 30–37/90–97 (40–47/100–107), "16".."255"
// 38;5;n (48;5;n), a number from 256 up and "#rgb"/"#rrggbb" 38;2;r;g;b
// (48;2;r;g;b). Empty for every other text: no colour.
std::string ColorParams(std::string_view color, bool background);

}  // namespace term
