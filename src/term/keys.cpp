// The key decoder: C0 controls, UTF-8 text split into grapheme clusters,
// CSI and SS3 sequences (xterm style, with the modifier parameter), alt
// chords as ESC followed by a key, and the answers to the queries the
// runtime sends. Every other sequence is swallowed whole.
#include "term/keys.h"

#include <algorithm>
#include <array>

#include "base/utf8.h"
#include "term/text.h"

namespace term {
namespace {

constexpr unsigned char kEsc = 0x1b;

// Longest CSI or SS3 sequence that is waited for; longer ones are swallowed.
constexpr size_t kMaxSequence = 64;
// Longest string sequence (OSC, DCS, APC) that is waited for: far longer than
// any answer to the queries we send.
constexpr size_t kMaxString = 1024;

KeyPress Chord(std::string_view base, uint8_t mods) {
  KeyPress k;
  k.mods = mods;
  if (mods & kModCtrl) k.name += "ctrl+";
  if (mods & kModAlt) k.name += "alt+";
  if (mods & kModShift) k.name += "shift+";
  k.name += base;
  return k;
}

KeyPress Text(std::string_view cluster) {
  KeyPress k;
  k.text = std::string(cluster);
  k.name = cluster == " " ? std::string("space") : std::string(cluster);
  return k;
}

// A C0 control byte or DEL, with extra modifiers.
KeyPress Control(unsigned char c, uint8_t mods) {
  switch (c) {
    case 0x00:
      return Chord("space", mods | kModCtrl);
    case 0x08:
    case 0x7f:
      return Chord("backspace", mods);
    case 0x09:
      return Chord("tab", mods);
    case 0x0a:
    case 0x0d:
      return Chord("enter", mods);
    case 0x1b:
      return Chord("esc", mods);
    case 0x1c:
      return Chord("\\", mods | kModCtrl);
    case 0x1d:
      return Chord("]", mods | kModCtrl);
    case 0x1e:
      return Chord("^", mods | kModCtrl);
    case 0x1f:
      return Chord("_", mods | kModCtrl);
    default: {
      const char letter = static_cast<char>('a' + c - 1);
      return Chord(std::string_view(&letter, 1), mods | kModCtrl);
    }
  }
}

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

// Bytes a UTF-8 sequence with this lead byte has; 0 for a byte that cannot lead.
size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether s (shorter than its lead byte asks for) can still become a valid
// UTF-8 sequence when more bytes arrive.
bool IsUnfinishedSequence(std::string_view s) {
  const auto lead = static_cast<unsigned char>(s[0]);
  const size_t need = SequenceLength(lead);
  if (need == 0 || s.size() >= need) return false;
  for (size_t i = 1; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    unsigned char lo = 0x80, hi = 0xBF;
    if (i == 1) {
      if (lead == 0xE0) lo = 0xA0;
      if (lead == 0xED) hi = 0x9F;
      if (lead == 0xF0) lo = 0x90;
      if (lead == 0xF4) hi = 0x8F;
    }
    if (c < lo || c > hi) return false;
  }
  return true;
}

// The longest prefix of s that is valid, printable UTF-8 (no C0, DEL or C1
// controls). `unfinished`: the prefix ends where an unfinished UTF-8
// sequence runs to the end of s (never while settling).
struct TextRun {
  size_t length = 0;
  bool unfinished = false;
};

TextRun ScanText(std::string_view s, bool settle) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (IsControl(c)) break;
    if (c < 0x80) {
      ++i;
      continue;
    }
    const base::Rune r = base::DecodeRune(s.substr(i));
    if (!r.valid) {
      return {i, !settle && IsUnfinishedSequence(s.substr(i))};
    }
    if (r.cp >= 0x80 && r.cp <= 0x9F) break;  // C1 control
    i += r.size;
  }
  return {i, false};
}

// Bytes to drop at the start of s: an invalid byte or a C1 control.
size_t Junk(std::string_view s) {
  const base::Rune r = base::DecodeRune(s);
  return r.valid ? r.size : 1;
}

// Text: one key per grapheme cluster. A cluster that runs into an unfinished
// character waits with it, so that a letter and its combining mark split
// across reads still make one key.
size_t DecodeText(std::string_view s, bool settle, std::vector<InputEvent>& out) {
  size_t used = 0;
  while (used < s.size()) {
    const std::string_view rest = s.substr(used);
    if (IsControl(static_cast<unsigned char>(rest[0]))) break;
    const TextRun run = ScanText(rest, settle);
    if (run.length > 0) {
      const std::vector<std::string_view> clusters = Graphemes(rest.substr(0, run.length));
      const size_t emit = run.unfinished ? clusters.size() - 1 : clusters.size();
      for (size_t i = 0; i < emit; ++i) {
        out.emplace_back(Text(clusters[i]));
        used += clusters[i].size();
      }
      if (run.unfinished) break;
      continue;
    }
    if (run.unfinished) break;
    used += Junk(rest);  // swallowed
  }
  return used;
}

// ESC followed by text: the alt chord of the first cluster (chords type nothing).
size_t DecodeAltText(std::string_view s, bool settle, std::vector<InputEvent>& out) {
  const std::string_view rest = s.substr(1);
  const TextRun run = ScanText(rest, settle);
  if (run.length == 0) {
    if (run.unfinished) return 0;
    return 1;  // ESC before a bad byte: both are dropped, the byte on the next step
  }
  const std::string_view first = Graphemes(rest.substr(0, run.length)).front();
  if (run.unfinished && first.size() == run.length) return 0;
  out.emplace_back(Chord(first == " " ? std::string_view("space") : first, kModAlt));
  return 1 + first.size();
}

// The modifier parameter of xterm's key sequences: 1 + (shift 1, alt 2, ctrl 4, meta 8).
uint8_t Modifiers(int param) {
  if (param < 2) return kModNone;
  const int bits = param - 1;
  uint8_t mods = kModNone;
  if (bits & 1) mods |= kModShift;
  if (bits & 2) mods |= kModAlt;
  if (bits & 4) mods |= kModCtrl;
  return mods;
}

// Names of the letter finals shared by CSI and SS3.
std::string_view FinalName(unsigned char f) {
  switch (f) {
    case 'A':
      return "up";
    case 'B':
      return "down";
    case 'C':
      return "right";
    case 'D':
      return "left";
    case 'H':
      return "home";
    case 'F':
      return "end";
    case 'E':
      return "begin";
    case 'P':
      return "f1";
    case 'Q':
      return "f2";
    case 'R':
      return "f3";
    case 'S':
      return "f4";
    default:
      return {};
  }
}

// Names of "CSI n ~" keys.
std::string_view TildeName(int n) {
  switch (n) {
    case 1:
    case 7:
      return "home";
    case 2:
      return "insert";
    case 3:
      return "delete";
    case 4:
    case 8:
      return "end";
    case 5:
      return "pgup";
    case 6:
      return "pgdown";
    case 11:
      return "f1";
    case 12:
      return "f2";
    case 13:
      return "f3";
    case 14:
      return "f4";
    case 15:
      return "f5";
    case 17:
      return "f6";
    case 18:
      return "f7";
    case 19:
      return "f8";
    case 20:
      return "f9";
    case 21:
      return "f10";
    case 23:
      return "f11";
    case 24:
      return "f12";
    default:
      return {};
  }
}

// Numeric parameters "n;n;n": at most three, each at most four digits; an
// empty parameter is -1. False for anything else.
struct Params {
  std::array<int, 3> v{-1, -1, -1};
  size_t count = 0;
};

bool ParseParams(std::string_view s, Params& p) {
  if (s.empty()) return true;
  size_t start = 0;
  while (true) {
    const size_t end = std::min(s.find(';', start), s.size());
    if (p.count == p.v.size()) return false;
    const std::string_view field = s.substr(start, end - start);
    if (field.size() > 4) return false;
    int value = field.empty() ? -1 : 0;
    for (const char c : field) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    p.v[p.count++] = value;
    if (end == s.size()) return true;
    start = end + 1;
  }
}

void InterpretCsi(std::string_view params, std::string_view inter, unsigned char f, uint8_t mods,
                  std::vector<InputEvent>& out) {
  if (!params.empty() && params[0] == '?') {
    Params p;
    if (inter == "$" && f == 'y' && ParseParams(params.substr(1), p) && p.count == 2 &&
        p.v[0] >= 0 && p.v[1] >= 0) {
      out.emplace_back(ModeReport{p.v[0], p.v[1]});
    } else if (inter.empty() && f == 'c') {
      out.emplace_back(DeviceAttributes{});
    }
    return;
  }
  Params p;
  if (!inter.empty() || !ParseParams(params, p) || p.count > 2) return;
  const uint8_t keyMods = mods | Modifiers(p.count == 2 ? p.v[1] : -1);
  if (f == '~') {
    const std::string_view name = TildeName(p.v[0]);
    if (!name.empty()) out.emplace_back(Chord(name, keyMods));
    return;
  }
  if (f == 'Z') {
    if (p.v[0] <= 1) out.emplace_back(Chord("tab", keyMods | kModShift));
    return;
  }
  const std::string_view name = FinalName(f);
  if (!name.empty() && p.v[0] <= 1) out.emplace_back(Chord(name, keyMods));
}

// An introducer with nothing after it, settled: the alt chord of its second
// byte ("ESC [" is alt+[); anything longer is swallowed.
size_t SettleShort(std::string_view s, size_t start, std::vector<InputEvent>& out) {
  if (s.size() == 2 && start == 2) {
    out.emplace_back(Chord(s.substr(1, 1), kModAlt));
    return 2;
  }
  return s.size();
}

// CSI: parameter bytes 0x30–0x3F, intermediate bytes 0x20–0x2F, a final byte
// 0x40–0x7E. s[0, start) is the introducer.
size_t DecodeCsi(std::string_view s, size_t start, uint8_t mods, bool settle, SequenceSkip& skip,
                 std::vector<InputEvent>& out) {
  const CsiScan csi = ScanCsi(s, start);
  const size_t paramsEnd = csi.paramsEnd;
  const size_t i = csi.end;
  if (i == s.size()) {
    if (settle) return SettleShort(s, start, out);
    if (s.size() < kMaxSequence) return 0;
    skip = i == paramsEnd ? SequenceSkip::kCsiParameters : SequenceSkip::kCsiIntermediates;
    return s.size();
  }
  const auto f = static_cast<unsigned char>(s[i]);
  if (!IsCsiFinal(f)) return i;         // broken off: swallowed up to the stray byte
  if (i >= kMaxSequence) return i + 1;  // too long to be a key: swallowed
  if (f == '[' && i == start) {
    // The Linux console's F1–F5: "ESC [ [ A" .. "ESC [ [ E".
    if (i + 1 == s.size()) return settle ? s.size() : 0;
    const char g = s[i + 1];
    if (g >= 'A' && g <= 'E') {
      const std::string name = "f" + std::to_string(g - 'A' + 1);
      out.emplace_back(Chord(name, mods));
    }
    return i + 2;
  }
  InterpretCsi(s.substr(start, paramsEnd - start), s.substr(paramsEnd, i - paramsEnd), f, mods,
               out);
  return i + 1;
}

// SS3: "ESC O" with an optional modifier digit and one final byte.
size_t DecodeSs3(std::string_view s, size_t start, uint8_t mods, bool settle, SequenceSkip& skip,
                 std::vector<InputEvent>& out) {
  size_t i = start;
  int modifier = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    if (modifier < 100) modifier = modifier * 10 + (s[i] - '0');
  }
  if (i == s.size()) {
    if (settle) return SettleShort(s, start, out);
    if (s.size() < kMaxSequence) return 0;
    skip = SequenceSkip::kSs3;
    return s.size();
  }
  const auto f = static_cast<unsigned char>(s[i]);
  if (f < 0x40 || f > 0x7E) return i;
  if (i >= kMaxSequence) return i + 1;
  const uint8_t keyMods = mods | Modifiers(modifier);
  if (f == 'M') {
    out.emplace_back(Chord("enter", keyMods));
  } else if (const std::string_view name = FinalName(f); !name.empty()) {
    out.emplace_back(Chord(name, keyMods));
  }
  return i + 1;
}

// Where a string whose body starts at s[from] ends: the bytes it takes, its
// terminator included. kRunsOn: no terminator yet; kMaybeEnd: s ends in an
// ESC that may begin the terminator.
constexpr size_t kRunsOn = std::string_view::npos;
constexpr size_t kMaybeEnd = std::string_view::npos - 1;

size_t StringEnd(std::string_view s, size_t from) {
  const StringScan scan = ScanString(s, from, false);
  switch (scan.state) {
    case StringScan::kEnded:
      return scan.end;
    case StringScan::kMaybeEnded:
      return kMaybeEnd;
    case StringScan::kRunsOn:
      break;
  }
  return kRunsOn;
}

// OSC, DCS and APC strings, ended by BEL or ST ("ESC \"): swallowed whole.
size_t DecodeString(std::string_view s, bool settle, SequenceSkip& skip,
                    std::vector<InputEvent>& out) {
  const size_t end = StringEnd(s, 2);
  if (end == kMaybeEnd) return settle ? s.size() : 0;
  if (end != kRunsOn) return end;
  if (settle) return SettleShort(s, 2, out);
  if (s.size() < kMaxString) return 0;
  skip = SequenceSkip::kString;
  return s.size();
}

// The rest of a sequence too long to wait for, swallowed as it arrives.
// Returns the bytes taken; clears skip once the sequence has ended.
size_t SkipRest(std::string_view s, bool settle, SequenceSkip& skip) {
  if (settle) {
    // The terminal went quiet inside it: whatever is kept belongs to it.
    skip = SequenceSkip::kNone;
    return s.size();
  }
  size_t i = 0;
  switch (skip) {
    case SequenceSkip::kNone:
      return 0;
    case SequenceSkip::kCsiParameters: {
      const CsiScan csi = ScanCsi(s, 0);
      if (csi.paramsEnd == s.size()) return s.size();
      skip = SequenceSkip::kCsiIntermediates;
      i = csi.end;
      break;
    }
    case SequenceSkip::kCsiIntermediates:
      while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F) ++i;
      break;
    case SequenceSkip::kSs3:
      while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
      break;
    case SequenceSkip::kString: {
      const size_t end = StringEnd(s, 0);
      if (end == kRunsOn) return s.size();
      if (end == kMaybeEnd) return s.size() - 1;  // the ESC waits for the next byte
      skip = SequenceSkip::kNone;
      return end;
    }
  }
  if (i == s.size()) return i;
  skip = SequenceSkip::kNone;
  const auto f = static_cast<unsigned char>(s[i]);
  return f >= 0x40 && f <= 0x7E ? i + 1 : i;  // the final byte, or a stray one left in place
}

size_t DecodeEscape(std::string_view s, bool settle, SequenceSkip& skip,
                    std::vector<InputEvent>& out) {
  if (s.size() == 1) {
    if (!settle) return 0;
    out.emplace_back(Chord("esc", kModNone));
    return 1;
  }
  const auto b = static_cast<unsigned char>(s[1]);
  switch (b) {
    case '[':
      return DecodeCsi(s, 2, kModNone, settle, skip, out);
    case 'O':
      return DecodeSs3(s, 2, kModNone, settle, skip, out);
    case ']':
    case 'P':
    case '_':
      return DecodeString(s, settle, skip, out);
    case kEsc:
      // ESC ESC: alt+esc, or a sequence sent with alt (ESC ESC [ A).
      if (s.size() == 2 && !settle) return 0;
      if (s.size() > 2 && s[2] == '[') return DecodeCsi(s, 3, kModAlt, settle, skip, out);
      if (s.size() > 2 && s[2] == 'O') return DecodeSs3(s, 3, kModAlt, settle, skip, out);
      out.emplace_back(Chord("esc", kModAlt));
      return 2;
    default:
      break;
  }
  if (IsControl(b)) {
    out.emplace_back(Control(b, kModAlt));
    return 2;
  }
  return DecodeAltText(s, settle, out);
}

// Decodes the item at the start of s. 0: the item is not complete yet (never
// while settling).
size_t DecodeOne(std::string_view s, bool settle, SequenceSkip& skip,
                 std::vector<InputEvent>& out) {
  const auto c = static_cast<unsigned char>(s[0]);
  if (c == kEsc) return DecodeEscape(s, settle, skip, out);
  if (IsControl(c)) {
    out.emplace_back(Control(c, kModNone));
    return 1;
  }
  return DecodeText(s, settle, out);
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, TimePoint now, std::vector<InputEvent>& out) {
  if (bytes.empty()) return;
  pending_.append(bytes);
  lastRead_ = now;
  Decode(false, out);
}

std::optional<KeyDecoder::TimePoint> KeyDecoder::Deadline() const {
  if (pending_.empty() && skip_ == SequenceSkip::kNone) return std::nullopt;
  return lastRead_ + kEscTimeout;
}

void KeyDecoder::Expire(TimePoint now, std::vector<InputEvent>& out) {
  if (!Deadline() || now < lastRead_ + kEscTimeout) return;
  Decode(true, out);
  skip_ = SequenceSkip::kNone;
}

void KeyDecoder::Decode(bool settle, std::vector<InputEvent>& out) {
  size_t pos = 0;
  while (pos < pending_.size()) {
    const std::string_view rest = std::string_view(pending_).substr(pos);
    size_t used = 0;
    if (skip_ != SequenceSkip::kNone) {
      used = SkipRest(rest, settle, skip_);
      if (used == 0 && skip_ != SequenceSkip::kNone) break;
    } else {
      used = DecodeOne(rest, settle, skip_, out);
      if (used == 0) break;
    }
    pos += used;
  }
  pending_.erase(0, pos);
}

}  // namespace term
