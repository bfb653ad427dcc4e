// Cards: rank and suit symbol in the suit's colour, small and large forms.
#include "tui/cards.h"

#include "base/utf8.h"
#include "tui/look.h"
#include "tui/safe_text.h"

namespace tui {
namespace {

std::string Join(std::span<const std::string> cards, std::string_view gap, bool bold) {
  std::string out;
  for (size_t i = 0; i < cards.size(); ++i) {
    if (i) out += gap;
    const std::string card = renderCard(cards[i]);
    out += bold ? boldStyle.Render(card) : card;
  }
  return out;
}

}  // namespace

std::string renderCard(std::string_view card) {
  const std::optional<std::string_view> symbol =
      card.size() == 2 ? suitSymbol(card[1]) : std::nullopt;
  if (!symbol) return safeText(card);
  // The rank byte is shown as the character with that value (a control
  // character as U+FFFD).
  std::string rank;
  base::AppendRune(rank, static_cast<unsigned char>(card[0]));
  std::string shown = safeText(rank);
  shown += *symbol;
  const bool red = card[1] == 'h' || card[1] == 'd';
  return (red ? redSuitStyle : blackSuitStyle).Render(shown);
}

std::string cardsLine(std::span<const std::string> cards) { return Join(cards, " ", false); }

std::string bigCards(std::span<const std::string> cards) { return Join(cards, "   ", true); }

}  // namespace tui
