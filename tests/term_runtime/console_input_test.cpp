// Console key records through the translation and the key decoder: the key
// names the handlers see must be those a terminal's bytes give.
#include "term/console_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "term/keys.h"

namespace term {
namespace {

constexpr uint32_t kShift = keystate::kShift;
constexpr uint32_t kCtrl = keystate::kLeftCtrl;
constexpr uint32_t kAlt = keystate::kLeftAlt;
// Windows reports AltGr as right Alt together with left Ctrl, so the translation must tell this
// pair from a real Ctrl or Alt chord.
constexpr uint32_t kAltGr = keystate::kRightAlt | keystate::kLeftCtrl;

// The key strings the decoder makes of bytes, one read, no waiting.
std::vector<std::string> Decode(const std::string& bytes) {
  // A lone escape byte could be the start of a longer sequence, so the decoder may hold it back.
  // Expire, given a time one second later, makes it give up waiting; the time is only passed in,
  // so the test does not sleep.
  KeyDecoder decoder;
  std::vector<InputEvent> events;
  const auto now = std::chrono::steady_clock::now();
  decoder.Feed(bytes, now, events);
  decoder.Expire(now + std::chrono::seconds(1), events);
  std::vector<std::string> names;
  for (const InputEvent& e : events) {
    // Events other than key presses are dropped, so a wrong one shows up only as a missing name.
    if (const auto* key = std::get_if<KeyPress>(&e)) names.push_back(key->String());
  }
  return names;
}

// One ConsoleInput takes all the records, so that what it keeps between them, such as the first
// half of a surrogate pair, reaches the next one. The bytes are decoded together, as if they came
// in one read.
std::vector<std::string> Names(const std::vector<ConsoleKey>& records) {
  ConsoleInput input;
  std::string bytes;
  for (const ConsoleKey& r : records) input.Key(r, bytes);
  return Decode(bytes);
}

// A single key press. unit is one UTF-16 code unit, 0 for keys that type no character. Letter keys
// have their capital's ASCII code as virtual key, whatever the case typed: Down('A', u'a') is a
// plain a.
ConsoleKey Down(uint16_t vk, char16_t unit = 0, uint32_t state = 0) {
  return ConsoleKey{.down = true, .repeat = 1, .virtualKey = vk, .unit = unit, .state = state};
}

TEST(ConsoleInputTest, KeysGiveTheNamesOfTheTerminalsKeys) {
  // Each row goes from records through bytes to key names. In the row beyond the BMP, 0xD83C gives
  // 0x3C and 0xDCA1 gives 0xA1, so the character is 0x10000 + 0x3C * 0x400 + 0xA1 = 0x1F0A1, in
  // UTF-8 the four bytes F0 9F 82 A1. Neither half can be encoded alone.
  const struct {
    const char* name;
    std::vector<ConsoleKey> records;
    std::vector<std::string> want;
  } kCases[] = {
      {"arrows",
       {Down(vk::kUp), Down(vk::kDown), Down(vk::kLeft), Down(vk::kRight)},
       {"up", "down", "left", "right"}},
      {"enter, tab, backspace",
       {Down(vk::kReturn, u'\r'), Down(vk::kTab, u'\t'), Down(vk::kBack, u'\b')},
       {"enter", "tab", "backspace"}},
      {"shift+tab", {Down(vk::kTab, u'\t', kShift)}, {"shift+tab"}},
      {"escape alone", {Down(vk::kEscape, 0x1b)}, {"esc"}},
      {"letters and umlauts",
       {Down('A', u'a'), Down(0xDE, u'ä'), Down('S', u'ß')},
       {"a", "ä", "ß"}},
      {"shifted letter", {Down('Q', u'Q', kShift)}, {"Q"}},
      {"ctrl+c and ctrl+r", {Down('C', 0x03, kCtrl), Down('R', 0x12, kCtrl)}, {"ctrl+c", "ctrl+r"}},
      {"alt chord", {Down('X', u'x', kAlt)}, {"alt+x"}},
      {"AltGr types its character", {Down('Q', u'@', kAltGr)}, {"@"}},
      {"a character beyond the BMP in two records",
       {Down(0, 0xD83C), Down(0, 0xDCA1)},
       {"\xF0\x9F\x82\xA1"}},
      {"modified arrow", {Down(vk::kLeft, 0, kCtrl)}, {"ctrl+left"}},
      {"page and function keys",
       {Down(vk::kNext), Down(vk::kF1), Down(vk::kF1 + 4)},
       {"pgdown", "f1", "f5"}},
      {"releases and lone modifiers type nothing",
       {ConsoleKey{.down = false, .virtualKey = 'A', .unit = u'a'}, Down(0x10, 0, kShift),
        Down(0x11, 0, kCtrl)},
       {}},
      {"repeat count",
       {ConsoleKey{.down = true, .repeat = 3, .virtualKey = 'K', .unit = u'k'}},
       {"k", "k", "k"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, Names(c.records));
  }
}

ConsoleRecord KeyRecord(ConsoleKey key) { return ConsoleRecord{.kind = record::kKey, .key = key}; }
// The key part stays zeroed; for these records only the kind matters.
ConsoleRecord Other(uint16_t kind) { return ConsoleRecord{.kind = kind, .key = {}}; }

// Records of every kind as the reader takes them from the queue: keys keep
// their bytes around the others, a window size record is a resize and
// nothing else is.
TEST(ConsoleInputTest, RecordsGiveKeysAndResizes) {
  // resized is the expected result over the whole row, not per record: one size record among
  // several is enough to make it true.
  const struct {
    const char* name;
    std::vector<ConsoleRecord> records;
    std::vector<std::string> want;
    bool resized;
  } kCases[] = {
      {"a window size record alone", {Other(record::kWindowBufferSize)}, {}, true},
      {"keys around a window size record",
       {KeyRecord(Down('A', u'a')), Other(record::kWindowBufferSize), KeyRecord(Down(vk::kUp))},
       {"a", "up"},
       true},
      {"two size records are one resize",
       {Other(record::kWindowBufferSize), Other(record::kWindowBufferSize)},
       {},
       true},
      {"mouse, menu and focus records give nothing",
       {Other(record::kMouse), Other(record::kMenu), Other(record::kFocus), Other(0x0040)},
       {},
       false},
      {"keys alone are no resize", {KeyRecord(Down('B', u'b'))}, {"b"}, false},
      {"a surrogate pair split by a size record still joins",
       {KeyRecord(Down(0, 0xD83C)), Other(record::kWindowBufferSize), KeyRecord(Down(0, 0xDCA1))},
       {"\xF0\x9F\x82\xA1"},
       true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Fresh for each row, so that nothing held back from one row's records can leak into the next.
    ConsoleInput input;
    std::string bytes;
    bool resized = false;
    // Record stands left of the || so that it runs for every record. For a, size, up the flag goes
    // false, true, true; with the operands swapped, the record for up would be skipped and its
    // bytes lost.
    for (const ConsoleRecord& r : c.records) resized = input.Record(r, bytes) || resized;
    EXPECT_EQ(c.want, Decode(bytes));
    EXPECT_EQ(c.resized, resized);
  }
}

}  // namespace
}  // namespace term
