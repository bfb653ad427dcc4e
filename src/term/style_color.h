// The colour texts of styles.
#pragma once

#include <string_view>

#include "term/pen.h"

namespace term {

// The colour a style's colour text names: "0".."255" a palette entry (the
// first 16 the basic colours), a number from 256 up the 24-bit colour of its
// low three bytes, "#rgb"/"#rrggbb" that 24-bit colour. Every other text is
// no colour: the default.
CellColor StyleColor(std::string_view color);

}  // namespace term
