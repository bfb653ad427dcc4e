// Cards in the small and the large form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "term/text.h"
#include "tui/cards.h"

namespace tui {
namespace {

const std::string kRedAce = "\x1b[38;5;196mA♥\x1b[0m";
const std::string kBlackNine = "\x1b[38;5;255m9♠\x1b[0m";

TEST(RenderCard, RankAndSymbolInTheSuitColour) {
  struct Case {
    std::string card;
    std::string want;
  };
  const Case kCases[] = {
      {"Ah", kRedAce},
      {"9s", kBlackNine},
      {"Td", "\x1b[38;5;196mT♦\x1b[0m"},
      {"2c", "\x1b[38;5;255m2♣\x1b[0m"},
      {"\xE9h", "\x1b[38;5;196m\xC3\xA9♥\x1b[0m"},  // the rank byte as a character
      // A rank byte that is a control character as a character: replaced.
      {"\x1bh", "\x1b[38;5;196m\uFFFD♥\x1b[0m"},
      {"\x9b"
       "d",
       "\x1b[38;5;196m\uFFFD♦\x1b[0m"},
      {"\x7fs", "\x1b[38;5;255m\uFFFD♠\x1b[0m"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.card));
    EXPECT_EQ(renderCard(c.card), c.want);
    EXPECT_EQ(term::Width(renderCard(c.card)), 2);
  }
}

TEST(RenderCard, MalformedCodesAreShownAsReceived) {
  for (const char* code : {"", "A", "Ahh", "10h", "AH", "A?", "AS", "hA"}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(renderCard(code), code);
  }
  // Control characters in them are replaced.
  EXPECT_EQ(renderCard("\x1b[2J"), "\uFFFD[2J");
  EXPECT_EQ(renderCard("A\n"), "A\uFFFD");
  EXPECT_EQ(renderCard("\xc2\x9b"), "\uFFFD");
}

TEST(CardLines, SmallAndLargeForms) {
  using Cards = std::vector<std::string>;
  EXPECT_EQ(cardsLine(Cards{}), "");
  EXPECT_EQ(bigCards(Cards{}), "");
  EXPECT_EQ(cardsLine(Cards{"Ah"}), kRedAce);
  EXPECT_EQ(bigCards(Cards{"Ah"}), "\x1b[1;38;5;196mA♥\x1b[0m");

  const Cards two = {"Ah", "9s"};
  EXPECT_EQ(cardsLine(two), kRedAce + " " + kBlackNine);
  EXPECT_EQ(term::Width(cardsLine(two)), 5);
  // Bold and still in the suit colour, three blanks apart.
  EXPECT_EQ(bigCards(two), "\x1b[1;38;5;196mA♥\x1b[0m   \x1b[1;38;5;255m9♠\x1b[0m");
  EXPECT_EQ(term::Width(bigCards(two)), 7);

  // A malformed code keeps its place, without colour.
  EXPECT_EQ(cardsLine(Cards{"Ah", "XYZ", "9s"}), kRedAce + " XYZ " + kBlackNine);
  EXPECT_EQ(term::Strip(bigCards(Cards{"Ah", "??", "9s"})), "A♥   ??   9♠");
}

}  // namespace
}  // namespace tui
