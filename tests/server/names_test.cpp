/*
 * Tests the rules for names and passwords on literals, with no server running. CleanName turns raw
 * input into the spelling to store or yields nothing. NameKey folds a name so that upper and lower
 * case compare equal, and NameSkeleton, applied to a key, brings together names that merely look
 * alike.
 */
#include "server/names.h"

#include <gtest/gtest.h>

namespace server {
namespace {

TEST(Names, LettersOfAnyAlphabetDigitsUnderscoreAndDash) {
  struct Case {
    const char* name;
    bool ok;
  };
  // Two characters fail and three pass, sixteen pass and seventeen fail. The three emoji are long
  // enough, so it is their kind that refuses them.
  const Case kCases[] = {
      {"Bob", true},           {"Jörg_77", true},
      {"Straße", true},        {"Ölfaß-3", true},
      {"Σωκράτης", true},      {"Иван", true},
      {"李小龍", true},        {"abcdefghijklmnop", true},  // 16
      {"ab", false},           {"abcdefghijklmnopq", false},
      {"zwei worte", false},   {"Tom!", false},
      {"a.b.c", false},        {"tab\tname", false},
      {"\xff\xfe\xfd", false}, {"", false},
      {"😀😀😀", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CleanName(c.name).has_value(), c.ok);
  }
}

TEST(Names, LookAlikeInvisibleAndMarkedNames) {
  struct Case {
    const char* what;
    const char* name;
    bool ok;
  };
  // Unicode classes the Hangul fillers as letters, so a check for letters alone would admit these
  // blank names. The Devanagari and Thai rows reach the minimum of three only because their mark
  // counts.
  const Case kCases[] = {
      {"Cyrillic A among Latin", "\u0410nton", false},
      {"Cyrillic e among Latin", "B\u0435rta", false},
      {"Greek omicron among Latin", "Ant\u03bfn", false},
      {"mathematical bold", "\U0001d400\U0001d427\U0001d42d\U0001d428\U0001d427", false},
      {"fullwidth", "\uff21\uff4e\uff54\uff4f\uff4e", false},
      {"Hangul filler only", "\u3164\u3164\u3164", false},
      {"halfwidth Hangul filler only", "\uffa0\uffa0\uffa0", false},
      {"filler after letters", "Anna\u3164", false},
      {"zero width joiner inside", "An\u200dna", false},
      {"soft hyphen inside", "An\u00adna", false},
      {"a mark with nothing before it", "\u0301abc", false},
      {"Devanagari with a vowel sign", "\u0915\u093e\u0915", true},
      {"Thai with a tone mark", "\u0e01\u0e48\u0e01", true},
      {"Cyrillic alone", "\u0410\u043d\u0442\u043e\u043d", true},
      {"Latin with digits", "Anton77", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CleanName(c.name).has_value(), c.ok) << c.name;
  }
}

TEST(Names, NamesThatLookAlikeShareASkeleton) {
  EXPECT_EQ(NameSkeleton(NameKey("Bernd")), NameSkeleton(NameKey("Bemd")));
  EXPECT_EQ(NameSkeleton(NameKey("Anton")), NameSkeleton(NameKey("ANTON")));
  EXPECT_NE(NameSkeleton(NameKey("Anton")), NameSkeleton(NameKey("Anna")));
}

TEST(Names, DecomposedInputIsStoredComposedAndCountedByCharacter) {
  // "Jörg" with o + combining diaeresis: five code points, four characters.
  auto clean = CleanName("Jo\xcc\x88rg");
  ASSERT_TRUE(clean);
  EXPECT_EQ(*clean, "Jörg");
  // Eight pairs of o and diaeresis take 24 bytes but compose to eight characters; a limit of
  // sixteen counted in bytes would refuse them.
  EXPECT_TRUE(
      CleanName("o\xcc\x88o\xcc\x88o\xcc\x88o\xcc\x88o\xcc\x88o\xcc\x88o\xcc\x88o\xcc\x88"));
}

TEST(Names, KeysIgnoreCaseByUnicodeFolding) {
  const std::pair<const char*, const char*> kSame[] = {
      {"Jörg", "JÖRG"}, {"Straße", "STRASSE"}, {"Σωκράτης", "ΣΩΚΡΆΤΗΣ"}, {"anna", "ANNA"}};
  for (auto [a, b] : kSame) {
    SCOPED_TRACE(a);
    EXPECT_EQ(NameKey(*CleanName(a)), NameKey(*CleanName(b)));
  }
  // Folding drops case, not diacritics: these stay two different names.
  EXPECT_NE(NameKey("Jörg"), NameKey("Jorg"));
}

TEST(Names, PasswordsNeedSixCharacters) {
  // Five characters in six bytes: counting bytes would let this one through.
  EXPECT_FALSE(PasswordAcceptable("fünf5"));
  EXPECT_TRUE(PasswordAcceptable("sechs6"));
  EXPECT_TRUE(PasswordAcceptable("äöüäöü"));  // six characters, twelve bytes
  EXPECT_FALSE(PasswordAcceptable("äöüäö"));
}

}  // namespace
}  // namespace server
