// SGR parameters into pen effects (colours brought down to the profile),
// and pens into SGR parameters.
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

// The colour of "38"/"48"/"58" (in f) with what follows it: 5;n or 2;r;g;b
// after semicolons (read from the reader), or the same after colons within f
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

// What the parameters below 30 switch: the attribute codes both ways, and
// the other spellings of two of them.
struct AttrSwitch {
  uint8_t on = 0;
  uint8_t off = 0;
};
constexpr std::array<AttrSwitch, 30> kAttrSwitches = [] {
  std::array<AttrSwitch, 30> t{};
  for (const AttrCode& a : kAttrCodes) {
    t[a.on].on |= a.bit;
    t[a.off].off |= a.bit;
  }
  t[6].on = kBlink;       // rapid blink
  t[21].on = kUnderline;  // double underline
  return t;
}();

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

// A basic colour's code (30–37, 40–47 and their bright forms 90–97,
// 100–107) sets that colour; false for every other code.
bool SetBasicColor(SgrEffect& e, int code, ColorProfile profile) {
  const int bright = code >= 90 ? 8 : 0;
  const int normal = code - (bright != 0 ? 60 : 0);
  const int index = normal % 10;
  if (normal < 30 || normal > 47 || index > 7) return false;
  SetColor(e, normal >= 40,
           Degrade(CellColor::Palette(static_cast<uint8_t>(index + bright)), profile));
  return true;
}

// Applies one parameter to e; the extended colours read what follows them.
void ApplyParam(const SgrField& f, SgrReader& reader, ColorProfile profile, SgrEffect& e) {
  const int code = f.sub[0] < 0 ? 0 : f.sub[0];
  if (code == 0) {
    e = SgrEffect{};
    e.off = 0xFF;
    e.keep = 0;
  } else if (code == 4 && f.count > 1 && f.sub[1] == 0) {
    Off(e, kUnderline);  // 4:0; 4:1 to 4:5 are underline styles
  } else if (code < static_cast<int>(kAttrSwitches.size())) {
    On(e, kAttrSwitches[static_cast<size_t>(code)].on);
    Off(e, kAttrSwitches[static_cast<size_t>(code)].off);
  } else if (code == 38 || code == 48 || code == 58) {
    CellColor c;
    // 58, the underline colour, is not drawn here: its parameters are skipped.
    if (ExtendedColor(f, reader, c) && code != 58) SetColor(e, code == 48, Degrade(c, profile));
  } else if (code == 39 || code == 49) {
    SetColor(e, code == 49, {});
  } else {
    SetBasicColor(e, code, profile);
  }
}

}  // namespace

SgrEffect ParseSgr(std::string_view params, ColorProfile profile) {
  SgrEffect e;
  SgrReader reader(params);
  SgrField f;
  while (reader.Next(f)) ApplyParam(f, reader, profile, e);
  return e;
}

void AppendColorParams(ShortText& out, const CellColor& c, bool background) {
  switch (c.kind()) {
    case CellColor::kDefault:
      out.Add(background ? "49" : "39");
      return;
    case CellColor::kPalette:
      if (c.v0() < 8) {
        out.Int((background ? 40 : 30) + c.v0());
      } else if (c.v0() < 16) {
        out.Int((background ? 100 : 90) + c.v0() - 8);
      } else {
        out.Add(background ? "48;5;" : "38;5;");
        out.Int(c.v0());
      }
      return;
    case CellColor::kRgb:
      out.Add(background ? "48;2;" : "38;2;");
      out.Int(c.v0());
      out.Char(';');
      out.Int(c.v1());
      out.Char(';');
      out.Int(c.v2());
      return;
  }
}

void AppendPenParams(ShortText& out, const Pen& pen) {
  bool first = true;
  const auto separate = [&] {
    if (!first) out.Char(';');
    first = false;
  };
  for (const AttrCode& a : kAttrCodes) {
    if (pen.attrs & a.bit) {
      separate();
      out.Int(a.on);
    }
  }
  if (!(pen.fg == CellColor{})) {
    separate();
    AppendColorParams(out, pen.fg, false);
  }
  if (!(pen.bg == CellColor{})) {
    separate();
    AppendColorParams(out, pen.bg, true);
  }
}

}  // namespace term
