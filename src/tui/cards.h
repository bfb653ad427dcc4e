// Cards as the player sees them: rank and suit symbol, coloured by suit.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tui {

// One card code of two bytes (rank, suit letter), styled; any other code is
// returned unstyled and otherwise unchanged. Control characters in either
// come out as U+FFFD (see safeText).
std::string renderCard(std::string_view card);

// Small form: rendered cards joined by one blank.
std::string cardsLine(std::span<const std::string> cards);

// Large form: rendered cards, each also bold, joined by three blanks.
std::string bigCards(std::span<const std::string> cards);

}  // namespace tui
