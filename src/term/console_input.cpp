/*
 * Translates console input records into the bytes an xterm-like terminal would send, so that
 * readers of the output need to know only one form of input. Record sorts the records and passes
 * keys to Key, which tries the fixed keys, then the sequences from Special, then the typed
 * character as UTF-8. The one state between calls is high_, the first half of a surrogate pair, so
 * the records must come in order and through the same object.
 */
#include "term/console_input.h"

namespace term {

namespace {

bool HasAlt(uint32_t s) { return (s & (keystate::kLeftAlt | keystate::kRightAlt)) != 0; }
bool HasCtrl(uint32_t s) { return (s & (keystate::kLeftCtrl | keystate::kRightCtrl)) != 0; }
bool HasShift(uint32_t s) { return (s & keystate::kShift) != 0; }

// xterm's modifier parameter: 1 plus shift 1, alt 2, ctrl 4.
int ModifierParameter(uint32_t s) {
  // Shift with ctrl gives 1 + 1 + 4 = 6; a plain key gives 1, which Cursor and Tilde leave out.
  return 1 + (HasShift(s) ? 1 : 0) + (HasAlt(s) ? 2 : 0) + (HasCtrl(s) ? 4 : 0);
}

void AppendUtf8(char32_t c, std::string& out) {
  // Each branch adds one more byte of six low bits: U+00E9 becomes C3 A9. Surrogates must be
  // joined before, as Key does.
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// "CSI final" or, with modifiers, "CSI 1 ; m final".
std::string Cursor(char final, uint32_t state) {
  const int m = ModifierParameter(state);
  if (m == 1) return std::string("\x1b[") + final;
  // Ctrl with the up arrow gives ESC [1;5A.
  return "\x1b[1;" + std::to_string(m) + final;
}

// "CSI n ~" or "CSI n ; m ~".
std::string Tilde(int n, uint32_t state) {
  const int m = ModifierParameter(state);
  if (m == 1) return "\x1b[" + std::to_string(n) + "~";
  return "\x1b[" + std::to_string(n) + ";" + std::to_string(m) + "~";
}

// The sequence of a key that types nothing, or empty.
std::string Special(uint16_t key, uint32_t state) {
  switch (key) {
    case vk::kUp:
      return Cursor('A', state);
    case vk::kDown:
      return Cursor('B', state);
    case vk::kRight:
      return Cursor('C', state);
    case vk::kLeft:
      return Cursor('D', state);
    case vk::kHome:
      return Cursor('H', state);
    case vk::kEnd:
      return Cursor('F', state);
    case vk::kInsert:
      return Tilde(2, state);
    case vk::kDelete:
      return Tilde(3, state);
    case vk::kPrior:
      return Tilde(5, state);
    case vk::kNext:
      return Tilde(6, state);
    default:
      break;
  }
  // F1 to F4 take the finals P to S, so shift with F2 gives ESC [1;2Q.
  if (key >= vk::kF1 && key <= vk::kF1 + 3)
    return Cursor(static_cast<char>('P' + key - vk::kF1), state);
  if (key > vk::kF1 + 3 && key <= vk::kF12) {
    // From F5 to F12; the numbers skip 16 and 22, so they cannot be computed from the key.
    static constexpr int kNumbers[] = {15, 17, 18, 19, 20, 21, 23, 24};
    return Tilde(kNumbers[key - vk::kF1 - 4], state);
  }
  // Empty tells Key to go on with the character of the record.
  return {};
}

}  // namespace

// True means that the window's buffer changed size; nothing is then added to out. Key records and
// all others return false.
bool ConsoleInput::Record(const ConsoleRecord& record, std::string& out) {
  switch (record.kind) {
    case record::kKey:
      Key(record.key, out);
      return false;
    case record::kWindowBufferSize:
      return true;
    default:
      return false;
  }
}

void ConsoleInput::Key(const ConsoleKey& key, std::string& out) {
  // Only presses count; a release would otherwise type the key a second time.
  if (!key.down) return;
  std::string one;
  const uint32_t s = key.state;
  // These keys are settled by their code, before the character in the record is looked at.
  switch (key.virtualKey) {
    case vk::kTab:
      one = HasShift(s) ? "\x1b[Z" : "\t";
      break;
    case vk::kReturn:
      one = "\r";
      break;
    case vk::kBack:
      one = "\x7f";
      break;
    case vk::kEscape:
      one = "\x1b";
      break;
    default:
      one = Special(key.virtualKey, s);
      break;
  }
  if (one.empty()) {
    char16_t unit = key.unit;
    // No character belongs to the key, as when only a modifier is pressed.
    if (unit == 0) return;
    // Characters above U+FFFF come as two records. The first half is kept and sends nothing until
    // the second arrives.
    if (unit >= 0xD800 && unit < 0xDC00) {
      high_ = unit;
      return;
    }
    char32_t c = unit;
    if (unit >= 0xDC00 && unit < 0xE000) {
      // A second half without a first stands for no character and is dropped.
      if (high_ == 0) return;
      // D83D and DE00 give 10000 + F400 + 200 = 1F600, all in hex.
      c = 0x10000 + ((static_cast<char32_t>(high_) - 0xD800) << 10) + (unit - 0xDC00);
    }
    // Also forgets a first half that an ordinary character followed, so it cannot pair with a
    // later one.
    high_ = 0;
    // Alt with a key is a chord (ESC first), as terminals send it; AltGr
    // (ctrl and alt together) types the character it shows.
    if (HasAlt(s) && !HasCtrl(s)) one.push_back('\x1b');
    AppendUtf8(c, one);
  }
  // A held key may arrive as one record with a count; 0 is taken as one press. The whole sequence
  // is repeated, with its ESC.
  const int times = key.repeat == 0 ? 1 : key.repeat;
  for (int i = 0; i < times; ++i) out += one;
}

}  // namespace term
