/*
 * Tests a one-line input field from two sides: how key presses change its value, and how the value
 * is shown with a cursor mark in a limited number of cells. handle() edits the value in place and
 * returns whether the field took the key, so a caller can tell a refused key from one that was
 * used up. Three units must be kept apart: bytes in storage, code points for backspace, and cells
 * for the width.
 */
#include "tui/text_field.h"

#include <gtest/gtest.h>

#include "term/text.h"
#include "tui_model/harness.h"

namespace {

using tui::textField;
using tui_test::key;

// A key press that carries text, with the same text as its name. Named keys such as enter come
// from the harness's key() instead.
term::KeyPress typed(std::string text, uint8_t mods = term::kModNone) {
  term::KeyPress k;
  k.text = text;
  k.name = text;
  k.mods = mods;
  return k;
}

TEST(TextField, KeysOnAPlainField) {
  struct Case {
    const char* what;
    std::string before;
    term::KeyPress press;
    std::string after;
    bool taken;
  };
  // taken is not the same as changed: backspace on an empty field is taken although nothing is
  // removed. The accent after the e is a code point of its own, two bytes long, so backspace
  // removes those two bytes and leaves the e.
  const Case kCases[] = {
      {"a letter is appended", "ab", typed("c"), "abc", true},
      {"shift does not keep a capital out", "", typed("A", term::kModShift), "A", true},
      {"several code points are appended whole", "x", typed("e\xCC\x81"), "xe\xCC\x81", true},
      {"an umlaut", "", typed("ü"), "ü", true},
      {"the space bar is refused", "ab", key("space"), "ab", false},
      {"a text with a blank inside is refused whole", "ab", typed("c d"), "ab", false},
      {"a no-break space is refused", "ab", typed("\xC2\xA0"), "ab", false},
      {"a control character is refused", "ab", typed("\x07"), "ab", false},
      {"a bad byte is refused", "ab", typed("\xFF"), "ab", false},
      {"ctrl with text types nothing", "ab", typed("x", term::kModCtrl), "ab", false},
      {"alt with text types nothing", "ab", typed("x", term::kModAlt), "ab", false},
      {"an alt chord types nothing", "ab", key("alt+x"), "ab", false},
      {"enter is refused", "ab", key("enter"), "ab", false},
      {"tab is refused", "ab", key("tab"), "ab", false},
      {"an arrow is refused", "ab", key("left"), "ab", false},
      {"esc is refused", "ab", key("esc"), "ab", false},
      {"ctrl+u empties", "abc", key("ctrl+u"), "", true},
      {"backspace takes one code point, not one byte", "a€", key("backspace"), "a", true},
      {"backspace takes one code point, not a cluster", "xe\xCC\x81", key("backspace"), "xe", true},
      {"backspace on an empty field", "", key("backspace"), "", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    textField f{.value = c.before, .masked = false, .digits = false};
    EXPECT_EQ(f.handle(c.press), c.taken);
    EXPECT_EQ(f.value, c.after);
  }
}

// Swallowed means that handle() returns true without changing the value, so a letter typed into an
// amount is used up here. Space is refused all the same, as in a plain field.
TEST(TextField, DigitsFieldSwallowsEverythingButDigits) {
  textField f{.value = "1", .masked = false, .digits = true};
  EXPECT_TRUE(f.handle(typed("7")));
  EXPECT_EQ(f.value, "17");
  EXPECT_TRUE(f.handle(typed("x")));
  EXPECT_EQ(f.value, "17");
  EXPECT_TRUE(f.handle(typed("x5")));  // a digit after a letter: swallowed whole
  EXPECT_EQ(f.value, "17");
  EXPECT_TRUE(f.handle(typed("٣")));  // a digit of another script is not 0 to 9
  EXPECT_EQ(f.value, "17");
  EXPECT_FALSE(f.handle(key("space")));
  EXPECT_EQ(f.value, "17");
}

TEST(TextField, View) {
  EXPECT_EQ((textField{}.view()), "▏");
  // The extra parentheses are needed because the preprocessor splits macro arguments at commas
  // inside braces.
  EXPECT_EQ((textField{.value = "ann", .masked = false, .digits = false}.view()), "ann▏");
  // Three bullets for five bytes: the euro sign takes three bytes but is masked by one bullet.
  EXPECT_EQ((textField{.value = "ab€", .masked = true, .digits = false}.view()), "•••▏");
  EXPECT_EQ((textField{.value = "", .masked = true, .digits = false}.view()), "▏");
}

TEST(TextField, ViewInFewCellsKeepsTheEndAndTheCursor) {
  // The cursor takes one cell and, once the value is too long, the … takes another. In 5 cells
  // abcde keeps 5 - 2 = 3 letters, cde. In 7 cells five remain, and two wide characters fill four
  // of them. For a日本 in 3 cells one remains, too little for 本; the a is not shown in its place,
  // since the visible part must be the end of the value.
  const struct {
    const char* what;
    textField field;
    int cells;
    std::string shown;
  } kCases[] = {
      {"fits exactly", {.value = "abcd", .masked = false, .digits = false}, 5, "abcd▏"},
      {"one cell too long", {.value = "abcde", .masked = false, .digits = false}, 5, "…cde▏"},
      {"far too long",
       {.value = std::string(300, 'x') + "yz", .masked = false, .digits = false},
       6,
       "…xxyz▏"},
      {"wide characters are measured by cells",
       {.value = "日本語です", .masked = false, .digits = false},
       7,
       "…です▏"},
      {"a wide character that would overflow stays out",
       {.value = "a日本", .masked = false, .digits = false},
       3,
       "…▏"},
      {"a cluster is kept whole",
       {.value = "abxe\xCC\x81", .masked = false, .digits = false},
       4,
       "…xe\xCC\x81▏"},
      {"masked", {.value = "geheim€", .masked = true, .digits = false}, 5, "…•••▏"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string shown = c.field.view(c.cells);
    EXPECT_EQ(c.shown, shown);
    // At most, not equal: a wide character that stays out can leave a cell unused, as in …です▏ with
    // 6 cells of 7.
    EXPECT_LE(term::Width(shown), c.cells);
  }
}

}  // namespace
