// Helpers of the screen tests: screens as plain lines, snapshots in a few words.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/messages.h"

namespace tui {

// The text without escapes, split into lines, each without trailing blanks.
std::vector<std::string> plainLines(std::string_view styled);

// The lines of an expected screen written as a raw literal that starts with
// a line break (which is dropped); trailing blanks are dropped too.
std::vector<std::string> expectedLines(std::string_view literal);

// The SGR parameters in force where `glyph` first occurs in the text: the
// parameters of the escape sequences since the last reset, joined with ";".
std::string sgrAt(std::string_view styled, std::string_view glyph);

protocol::SeatView freeSeat();
protocol::SeatView player(std::string name, int64_t stack);

}  // namespace tui
