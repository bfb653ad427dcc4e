// SGR parameters into pen effects, colours brought down to the profile.
#include "term/pen.h"

#include <algorithm>
#include <array>

namespace term {
namespace {

CellColor Degrade(CellColor c, ColorProfile profile) {
  switch (profile) {
    case ColorProfile::kNone:
      return {};
    case ColorProfile::kAnsi16:
      if (c.kind() == CellColor::kPalette && c.v0() >= 16)
        return CellColor::Palette(BasicOfPalette(c.v0()));
      if (c.kind() == CellColor::kRgb)
        return CellColor::Palette(NearestBasic({c.v0(), c.v1(), c.v2()}));
      return c;
    case ColorProfile::kAnsi256:
      if (c.kind() == CellColor::kRgb)
        return CellColor::Palette(NearestPalette({c.v0(), c.v1(), c.v2()}));
      return c;
    case ColorProfile::kTrueColor:
      return c;
  }
  return c;
}

// One SGR parameter with its colon-separated sub-parameters; -1: left out.
struct SgrField {
  std::array<int, 6> sub;
  int count = 0;
};

// Reads the parameters of an SGR sequence one at a time.
class SgrReader {
 public:
  explicit SgrReader(std::string_view params) : s_(params) {}

  bool Next(SgrField& f) {
    if (done_) return false;
    f.count = 0;
    while (true) {
      int value = -1;
      while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') {
        value = std::min((value < 0 ? 0 : value) * 10 + (s_[i_] - '0'), 100000);
        ++i_;
      }
      if (f.count < static_cast<int>(f.sub.size())) f.sub[static_cast<size_t>(f.count++)] = value;
      if (i_ < s_.size() && s_[i_] == ':') {
        ++i_;
        continue;
      }
      break;
    }
    if (i_ >= s_.size()) {
      done_ = true;
    } else {
      ++i_;  // ';' (any other byte ends the parameter the same way)
    }
    return true;
  }

  // The next parameter's first value; -1 when there is none.
  int NextValue() {
    SgrField f;
    return Next(f) ? f.sub[0] : -1;
  }

 private:
  std::string_view s_;
  size_t i_ = 0;
  bool done_ = false;
};

bool InByte(int v) { return v >= 0 && v <= 255; }

// The colour of "38"/"48" (in f) with what follows it: 5;n or 2;r;g;b after
// semicolons (read from the reader), or the same after colons within f
// (2 may carry a colour space first: 38:2::r:g:b). False for a malformed colour.
bool ExtendedColor(const SgrField& f, SgrReader& reader, CellColor& out) {
  std::array<int, 4> v{-1, -1, -1, -1};  // the mode, then up to three values
  int have = 0;
  if (f.count > 1) {
    for (int s = 1; s < f.count && have < 4; ++s)
      v[static_cast<size_t>(have++)] = f.sub[static_cast<size_t>(s)];
    if (v[0] == 2 && f.count == 6) {
      v = {2, f.sub[3], f.sub[4], f.sub[5]};
      have = 4;
    }
  } else {
    v[0] = reader.NextValue();
    have = 1;
    const int want = v[0] == 5 ? 1 : v[0] == 2 ? 3 : 0;
    for (int s = 0; s < want; ++s) v[static_cast<size_t>(have++)] = reader.NextValue();
  }
  if (v[0] == 5 && have >= 2 && InByte(v[1])) {
    out = CellColor::Palette(static_cast<uint8_t>(v[1]));
    return true;
  }
  if (v[0] == 2 && have >= 4 && InByte(v[1]) && InByte(v[2]) && InByte(v[3])) {
    out = CellColor::Rgb(static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[2]),
                         static_cast<uint8_t>(v[3]));
    return true;
  }
  return false;
}

void On(SgrEffect& e, uint8_t bits) {
  e.on = static_cast<uint8_t>(e.on | bits);
  e.off = static_cast<uint8_t>(e.off & ~bits);
}

void Off(SgrEffect& e, uint8_t bits) {
  e.off = static_cast<uint8_t>(e.off | bits);
  e.on = static_cast<uint8_t>(e.on & ~bits);
}

void SetColor(SgrEffect& e, bool background, CellColor c) {
  Pen p;
  (background ? p.bg : p.fg) = c;
  const uint64_t mask = background ? kBackgroundBytes : kForegroundBytes;
  e.keep &= ~mask;
  e.set = (e.set & ~mask) | ColorWord(p);
}

}  // namespace

SgrEffect ParseSgr(std::string_view params, ColorProfile profile) {
  SgrEffect e;
  SgrReader reader(params);
  SgrField f;
  while (reader.Next(f)) {
    const int code = f.sub[0] < 0 ? 0 : f.sub[0];
    switch (code) {
      case 0:
        e = SgrEffect{};
        e.off = 0xFF;
        e.keep = 0;
        break;
      case 1:
        On(e, kBold);
        break;
      case 2:
        On(e, kFaint);
        break;
      case 3:
        On(e, kItalic);
        break;
      case 4:
        // 4:0 is "no underline"; 4:1..4:5 are underline styles.
        if (f.count > 1 && f.sub[1] == 0) {
          Off(e, kUnderline);
        } else {
          On(e, kUnderline);
        }
        break;
      case 5:
      case 6:
        On(e, kBlink);
        break;
      case 7:
        On(e, kReverse);
        break;
      case 8:
        On(e, kConceal);
        break;
      case 9:
        On(e, kStrike);
        break;
      case 21:
        On(e, kUnderline);
        break;  // double underline
      case 22:
        Off(e, kBold | kFaint);
        break;
      case 23:
        Off(e, kItalic);
        break;
      case 24:
        Off(e, kUnderline);
        break;
      case 25:
        Off(e, kBlink);
        break;
      case 27:
        Off(e, kReverse);
        break;
      case 28:
        Off(e, kConceal);
        break;
      case 29:
        Off(e, kStrike);
        break;
      case 38:
      case 48: {
        CellColor c;
        if (ExtendedColor(f, reader, c)) SetColor(e, code == 48, Degrade(c, profile));
        break;
      }
      case 58: {
        CellColor ignored;  // underline colour: not drawn here, but its parameters are skipped
        ExtendedColor(f, reader, ignored);
        break;
      }
      case 39:
        SetColor(e, false, {});
        break;
      case 49:
        SetColor(e, true, {});
        break;
      default:
        if (code >= 30 && code <= 37)
          SetColor(e, false, Degrade(CellColor::Palette(static_cast<uint8_t>(code - 30)), profile));
        else if (code >= 40 && code <= 47)
          SetColor(e, true, Degrade(CellColor::Palette(static_cast<uint8_t>(code - 40)), profile));
        else if (code >= 90 && code <= 97)
          SetColor(e, false, Degrade(CellColor::Palette(static_cast<uint8_t>(code - 82)), profile));
        else if (code >= 100 && code <= 107)
          SetColor(e, true, Degrade(CellColor::Palette(static_cast<uint8_t>(code - 92)), profile));
        break;
    }
  }
  return e;
}

const SgrEffect& SgrCache::Lookup(std::string_view params, ColorProfile profile) {
  if (params.size() > SgrKey::kBytes) {
    uncached_ = ParseSgr(params, profile);
    return uncached_;
  }
  SgrKey key;
  std::memcpy(key.words, params.data(), params.size());
  return Lookup(key, params, profile);
}

}  // namespace term
