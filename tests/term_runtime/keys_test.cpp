// The key decoder, fed byte strings at explicit times.
#include "term/keys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace term {
namespace {

using std::chrono::milliseconds;
using TimePoint = KeyDecoder::TimePoint;

// "name", then the modifier letters (C ctrl, A alt, S shift), then the text
// in quotes when there is one; reports as "mode 2026=2" and "attributes".
std::string Describe(const InputEvent& e) {
  if (const auto* r = std::get_if<ModeReport>(&e)) {
    return "mode " + std::to_string(r->mode) + "=" + std::to_string(r->value);
  }
  if (std::holds_alternative<DeviceAttributes>(e)) return "attributes";
  // Whatever is neither of the two reports must be a key press: std::get throws on anything else,
  // so a further kind of event needs its own branch above.
  const auto& k = std::get<KeyPress>(e);
  std::string s = k.name;
  if (k.mods != kModNone) {
    s += ' ';
    // The letters come in a fixed order, whatever the order of the bits, so that expected strings
    // can be compared exactly: ctrl, alt and shift with the up key read "ctrl+alt+shift+up CAS".
    if (k.mods & kModCtrl) s += 'C';
    if (k.mods & kModAlt) s += 'A';
    if (k.mods & kModShift) s += 'S';
  }
  // Text is shown only when the key types something, which lets a case tell "a" from alt+a: the
  // first reads a "a", the second just alt+a A.
  if (!k.text.empty()) s += " \"" + k.text + "\"";
  return s;
}

struct Read {
  // Milliseconds from the start of the case; the reads of a case are listed in rising order, as
  // they are fed in that order.
  int atMs;  // time of the read
  // A std::string rather than a C string, because ctrl+space arrives as a zero byte, which would
  // end a C string at once.
  std::string bytes;
};

// Feeds the reads in order, settling kept bytes whenever the next read comes
// after their deadline (as the event loop does when it wakes), and settles
// what is left at the end.
std::vector<std::string> Decode(const std::vector<Read>& reads) {
  // A new decoder for each call, so bytes left by one case cannot leak into the next.
  KeyDecoder d;
  // Time is only a value handed to the decoder, so the waits are simulated and no test sleeps.
  const TimePoint t0{};
  std::vector<InputEvent> events;
  for (const Read& r : reads) {
    const TimePoint at = t0 + milliseconds(r.atMs);
    // Must come before Feed. With ESC at 0 ms and "a" at 100 ms, the ESC is settled as its own key
    // first; fed straight away, the two would meet in the decoder as alt+a. A read that comes
    // before the deadline finds the ESC still kept and continues it.
    d.Expire(at, events);
    d.Feed(r.bytes, at, events);
  }
  // Expiring at exactly the deadline checks that this moment is already enough to settle the
  // bytes, with no extra margin. The events go to the same list, so a lone ESC shows up last as
  // "esc".
  if (const auto deadline = d.Deadline()) d.Expire(*deadline, events);
  EXPECT_FALSE(d.Deadline().has_value()) << "bytes left after the timeout";
  std::vector<std::string> out;
  for (const auto& e : events) out.push_back(Describe(e));
  return out;
}

struct Case {
  const char* label;
  std::vector<Read> reads;
  // Descriptions of the events in order. An empty list means the bytes must vanish without an
  // event, as for an unfinished character after its timeout.
  std::vector<std::string> want;
};

// In the modifier cases the parameter is one more than a sum of shift 1, alt 2 and ctrl 4: "5"
// leaves 4, ctrl alone, and "8" leaves 7, all three. Control bytes map to letters by adding 0x60,
// so 0x15 is ctrl+u, but tab, CR, LF and BS are reported under their own names. The case with
// reads 40 ms apart takes 160 ms in all and still yields one key, because each read moves the
// deadline.
const Case kCases[] = {
    // Text: one key per grapheme cluster.
    {"letter", {{0, "a"}}, {"a \"a\""}},
    {"pasted digits are two keys", {{0, "75"}}, {"7 \"7\"", "5 \"5\""}},
    {"capital", {{0, "Q"}}, {"Q \"Q\""}},
    {"combining mark joins its letter",
     {{0, "e\xCC\x81x"}},
     {"e\xCC\x81 \"e\xCC\x81\"", "x \"x\""}},
    {"two-byte character", {{0, "\xC3\xA4"}}, {"\xC3\xA4 \"\xC3\xA4\""}},
    {"emoji with skin tone",
     {{0, "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"}},
     {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD \"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\""}},
    {"flag",
     {{0, "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"}},
     {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA \"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\""}},
    {"character split across reads",
     {{0, "\xE2\x82"}, {1, "\xAC"}},
     {"\xE2\x82\xAC \"\xE2\x82\xAC\""}},
    {"cluster split inside its mark", {{0, "e\xCC"}, {1, "\x81"}}, {"e\xCC\x81 \"e\xCC\x81\""}},
    {"space", {{0, " "}}, {"space \" \""}},
    {"bad bytes are swallowed", {{0, "a\xFF\xC3(b"}}, {"a \"a\"", "( \"(\"", "b \"b\""}},
    {"unfinished character swallowed after the timeout", {{0, "\xE2\x82"}}, {}},
    {"unfinished character broken by the next read", {{0, "\xE2"}, {1, "x"}}, {"x \"x\""}},
    {"C1 control swallowed",
     {{0,
       "a\xC2\x9B"
       "b"}},
     {"a \"a\"", "b \"b\""}},

    // Control keys.
    {"ctrl+a", {{0, "\x01"}}, {"ctrl+a C"}},
    {"ctrl+c", {{0, "\x03"}}, {"ctrl+c C"}},
    {"ctrl+u and ctrl+r", {{0, "\x15\x12"}}, {"ctrl+u C", "ctrl+r C"}},
    {"ctrl+z", {{0, "\x1a"}}, {"ctrl+z C"}},
    {"tab", {{0, "\t"}}, {"tab"}},
    {"enter as CR and LF", {{0, "\r\n"}}, {"enter", "enter"}},
    {"backspace as DEL and BS", {{0, "\x7f\x08"}}, {"backspace", "backspace"}},
    {"ctrl+space", {{0, std::string(1, '\0')}}, {"ctrl+space C"}},

    // ESC alone and ESC-prefixed sequences.
    {"lone esc after the timeout", {{0, "\x1b"}}, {"esc"}},
    {"esc, then a key later", {{0, "\x1b"}, {100, "a"}}, {"esc", "a \"a\""}},
    {"sequence split after ESC", {{0, "\x1b"}, {10, "[A"}}, {"up"}},
    {"sequence split after CSI", {{0, "\x1b["}, {10, "A"}}, {"up"}},
    {"sequence split inside the parameters", {{0, "\x1b[1;"}, {10, "5A"}}, {"ctrl+up C"}},
    {"the wait starts again with each read",
     {{0, "\x1b"}, {40, "["}, {80, "1"}, {120, ";5"}, {160, "C"}},
     {"ctrl+right C"}},
    {"sequence byte by byte",
     {{0, "\x1b"}, {1, "["}, {2, "3"}, {3, ";"}, {4, "5"}, {5, "~"}},
     {"ctrl+delete C"}},
    {"text around a sequence", {{0, "a\x1b[Bb"}}, {"a \"a\"", "down", "b \"b\""}},
    {"alt+letter types nothing",
     {{0,
       "\x1b"
       "a"}},
     {"alt+a A"}},
    {"alt+capital", {{0, "\x1bQ"}}, {"alt+Q A"}},
    {"alt+umlaut", {{0, "\x1b\xC3\xA4"}}, {"alt+\xC3\xA4 A"}},
    {"alt+space", {{0, "\x1b "}}, {"alt+space A"}},
    {"ctrl+alt+a", {{0, "\x1b\x01"}}, {"ctrl+alt+a CA"}},
    {"alt+enter", {{0, "\x1b\r"}}, {"alt+enter A"}},
    {"alt+backspace", {{0, "\x1b\x7f"}}, {"alt+backspace A"}},
    {"alt+esc", {{0, "\x1b\x1b"}}, {"alt+esc A"}},
    {"alt with a sequence", {{0, "\x1b\x1b[A"}}, {"alt+up A"}},
    {"ESC [ alone is alt+[", {{0, "\x1b["}}, {"alt+[ A"}},
    {"ESC O alone is alt+O", {{0, "\x1bO"}}, {"alt+O A"}},

    // Cursor and editing keys.
    {"arrows CSI", {{0, "\x1b[A\x1b[B\x1b[C\x1b[D"}}, {"up", "down", "right", "left"}},
    {"arrows SS3", {{0, "\x1bOA\x1bOB\x1bOC\x1bOD"}}, {"up", "down", "right", "left"}},
    {"modifier order ctrl, alt, shift", {{0, "\x1b[1;8A"}}, {"ctrl+alt+shift+up CAS"}},
    {"shift and alt arrows",
     {{0, "\x1b[1;2C\x1b[1;3D\x1b[1;6B"}},
     {"shift+right S", "alt+left A", "ctrl+shift+down CS"}},
    {"home and end, every form",
     {{0, "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~"}},
     {"home", "end", "home", "end", "home", "end", "home", "end"}},
    {"insert delete pgup pgdown",
     {{0, "\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}},
     {"insert", "delete", "pgup", "pgdown"}},
    {"ctrl+pgdown", {{0, "\x1b[6;5~"}}, {"ctrl+pgdown C"}},
    {"shift+tab", {{0, "\x1b[Z"}}, {"shift+tab S"}},
    {"keypad enter", {{0, "\x1bOM"}}, {"enter"}},

    // Function keys.
    {"f1-f4 SS3", {{0, "\x1bOP\x1bOQ\x1bOR\x1bOS"}}, {"f1", "f2", "f3", "f4"}},
    {"f1-f4 CSI ~", {{0, "\x1b[11~\x1b[12~\x1b[13~\x1b[14~"}}, {"f1", "f2", "f3", "f4"}},
    {"f5-f12",
     {{0, "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~"}},
     {"f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12"}},
    {"ctrl+f1 and shift+f5", {{0, "\x1b[1;5P\x1b[15;2~"}}, {"ctrl+f1 C", "shift+f5 S"}},
    {"Linux console F1", {{0, "\x1b[[A"}}, {"f1"}},

    // What is not a key is swallowed whole.
    {"unknown tilde key", {{0, "\x1b[99~x"}}, {"x \"x\""}},
    {"paste brackets",
     {{0,
       "\x1b[200~"
       "ab"
       "\x1b[201~"}},
     {"a \"a\"", "b \"b\""}},
    {"mouse report", {{0, "\x1b[<0;12;5Mx"}}, {"x \"x\""}},
    {"unknown final", {{0, "\x1b[1;5Xx"}}, {"x \"x\""}},
    {"kitty key report", {{0, "\x1b[97;5u"}}, {}},
    {"too many parameters", {{0, "\x1b[1;2;3;4A"}}, {}},
    {"OSC answer ended by BEL", {{0, "\x1b]11;rgb:0000/0000/0000\x07q"}}, {"q \"q\""}},
    {"OSC answer ended by ST, split", {{0, "\x1b]11;rgb:00"}, {5, "/00/00\x1b\\q"}}, {"q \"q\""}},
    {"sequence broken by a control", {{0, "\x1b[1;\x03"}}, {"ctrl+c C"}},
    {"sequence broken by ESC", {{0, "\x1b[1;\x1b[B"}}, {"down"}},
    // Sequences too long to wait for are swallowed as they arrive, up to their
    // end, so that their tail never comes out as typed text.
    {"endless parameters end with their final byte",
     {{0, "\x1b[" + std::string(100, '1')}, {5, "1;2"}, {6, "$A"}, {7, "b"}},
     {"b \"b\""}},
    {"endless parameters broken by a stray byte",
     {{0, "\x1b[" + std::string(100, '1') + "$"}, {5, "1b"}},
     {"1 \"1\"", "b \"b\""}},
    {"endless parameters forgotten after the timeout",
     {{0, "\x1b[" + std::string(100, '1')}, {100, "a"}},
     {"a \"a\""}},
    {"long sequence in one read", {{0, "\x1b[" + std::string(100, '1') + "Ab"}}, {"b \"b\""}},
    {"endless SS3", {{0, "\x1bO" + std::string(100, '5')}, {5, "5P"}, {6, "b"}}, {"b \"b\""}},
    {"endless OSC string ended by ST across reads",
     {{0, "\x1b]" + std::string(2000, 'x')}, {5, "yy\x1b"}, {6, "\\q"}},
     {"q \"q\""}},
    {"endless OSC string ended by BEL",
     {{0, "\x1b]" + std::string(2000, 'x')}, {5, "y\x07q"}},
     {"q \"q\""}},
    {"unfinished sequence swallowed at the timeout", {{0, "\x1b[1;5"}}, {}},
    {"SS3 unknown", {{0, "\x1bOz"}}, {}},

    // Answers of the terminal.
    {"DECRQM answer", {{0, "\x1b[?2026;2$y"}}, {"mode 2026=2"}},
    {"DECRQM answer, split", {{0, "\x1b[?2026"}, {5, ";1$y"}}, {"mode 2026=1"}},
    {"device attributes", {{0, "\x1b[?62;22c"}}, {"attributes"}},
    {"answers between keys",
     {{0, "a\x1b[?2026;0$y\x1b[?1;2cb"}},
     {"a \"a\"", "mode 2026=0", "attributes", "b \"b\""}},
};

TEST(KeyDecoder, Table) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    // Compares the whole list, so an extra event, such as the tail of a swallowed sequence coming
    // out as typed text, fails the case as surely as a missing one.
    EXPECT_EQ(Decode(c.reads), c.want);
  }
}

TEST(KeyDecoder, LoneEscWaitsForItsTimeout) {
  KeyDecoder d;
  const TimePoint t0{};
  std::vector<InputEvent> events;
  // A single ESC is ambiguous: it may be the key itself or the first byte of a sequence or of an
  // alt key. The decoder therefore reports nothing yet and offers a deadline instead.
  d.Feed("\x1b", t0, events);
  EXPECT_TRUE(events.empty());
  ASSERT_TRUE(d.Deadline().has_value());
  EXPECT_EQ(*d.Deadline(), t0 + KeyDecoder::kEscTimeout);

  // Calling Expire early must be harmless, as a loop may wake for other reasons. The ESC stays
  // kept, which the "[" below depends on.
  d.Expire(t0 + milliseconds(49), events);
  EXPECT_TRUE(events.empty()) << "settled before the timeout";

  // The deadline is counted from the time given with this read, 30 ms, and not from the ESC at 0
  // ms.
  d.Feed("[", t0 + milliseconds(30), events);
  EXPECT_EQ(*d.Deadline(), t0 + milliseconds(30) + KeyDecoder::kEscTimeout)
      << "more bytes restart the wait";

  // Completes ESC [ A. The three bytes came in three reads, yet they make one key, and neither ESC
  // nor "[" is reported separately.
  d.Feed("A", t0 + milliseconds(60), events);
  // Stops the test here if the count is wrong, since the next line indexes the list.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(Describe(events[0]), "up");
  // A finished sequence leaves nothing kept, so there must be no deadline left for a caller to
  // wake up for.
  EXPECT_FALSE(d.Deadline().has_value());
}

TEST(KeyDecoder, KeyString) {
  // Handlers match on the key string: the text, or the name for keys that
  // type nothing or a blank.
  struct StringCase {
    const char* bytes;
    const char* want;
  };
  // The space is the case where text and string differ: its text is a blank, but its string is
  // "space". For alt+q there is no text, so the name is used.
  const StringCase cases[] = {
      {"q", "q"},       {" ", "space"},     {"\x03", "ctrl+c"},
      {"\x1b[A", "up"}, {"\x1bq", "alt+q"}, {"\r", "enter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    KeyDecoder d;
    std::vector<InputEvent> events;
    // There is no Expire here, so every input has to be complete by itself and give its event at
    // once; a lone ESC would leave the list empty.
    d.Feed(c.bytes, TimePoint{}, events);
    ASSERT_EQ(events.size(), 1u);
    // std::get also checks the kind: it throws if the event is a report and not a key press.
    EXPECT_EQ(std::get<KeyPress>(events[0]).String(), c.want);
  }
}

}  // namespace
}  // namespace term
