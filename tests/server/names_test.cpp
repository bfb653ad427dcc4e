#include "server/names.h"

#include <gtest/gtest.h>

namespace server {
namespace {

TEST(Names, LettersOfAnyAlphabetDigitsUnderscoreAndDash) {
  struct Case {
    const char* name;
    bool ok;
  };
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

TEST(Names, DecomposedInputIsStoredComposedAndCountedByCharacter) {
  // "Jörg" with o + combining diaeresis: five code points, four characters.
  auto clean = CleanName("Jo\xcc\x88rg");
  ASSERT_TRUE(clean);
  EXPECT_EQ(*clean, "Jörg");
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
  EXPECT_NE(NameKey("Jörg"), NameKey("Jorg"));
}

TEST(Names, PasswordsNeedSixCharacters) {
  EXPECT_FALSE(PasswordAcceptable("fünf5"));
  EXPECT_TRUE(PasswordAcceptable("sechs6"));
  EXPECT_TRUE(PasswordAcceptable("äöüäöü"));  // six characters, twelve bytes
  EXPECT_FALSE(PasswordAcceptable("äöüäö"));
}

}  // namespace
}  // namespace server
