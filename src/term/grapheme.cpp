// Grapheme clusters and their cell widths, from utf8proc's Unicode tables.
// Everything in the terminal layer that walks text goes through NextCluster,
// so that a measured width and the drawn grid cannot disagree.
#include <utf8proc.h>

#include <cstring>
#include <optional>

#include "base/utf8.h"
#include "term/text.h"

namespace term {
namespace {

constexpr std::string_view kJoinerBytes = "\xE2\x80\x8D";
constexpr char32_t kEmojiPresentation = 0xFE0F;

// The code point at s[i], a byte of 0x80 or more: three-byte characters (box
// drawing, most symbols and CJK) decoded on the spot.
base::Rune DecodeAt(std::string_view s, size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 >= 0xE1 && b0 <= 0xEF && b0 != 0xED && i + 2 < s.size()) {
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    const auto b2 = static_cast<unsigned char>(s[i + 2]);
    if ((b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80) {
      return base::Rune{
          static_cast<char32_t>(((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F)), 3, true};
    }
  }
  return base::DecodeRune(s.substr(i));
}

bool IsMark(const utf8proc_property_t& p) {
  return p.category == UTF8PROC_CATEGORY_MN || p.category == UTF8PROC_CATEGORY_ME ||
         p.category == UTF8PROC_CATEGORY_MC;
}

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Printable ASCII before a byte that cannot extend it, or a frame's glyph
// before one (as BoxOrBlockAt has them): a cluster of one cell. Nothing for
// everything else.
std::optional<Cluster> QuickCluster(std::string_view s) {
  const auto c0 = static_cast<unsigned char>(s[0]);
  if (c0 < 0x80) {
    if (IsControl(c0)) return Cluster{1, 0, false};
    if (s.size() == 1 || static_cast<unsigned char>(s[1]) < 0x80) return Cluster{1, 1, false};
  } else if (BoxOrBlockAt(s, 0) &&
             (s.size() == 3 || static_cast<unsigned char>(s[3]) < 0x80 || BoxOrBlockAt(s, 3))) {
    return Cluster{3, 1, false};
  }
  return std::nullopt;
}

// Where a cluster that starts with `first` ends, and what it holds after it.
struct Extent {
  size_t end = 0;
  int count = 1;              // code points
  bool marks = false;         // a mark after the first code point
  bool presentation = false;  // an emoji presentation selector
};

Extent ExtendCluster(std::string_view s, const base::Rune& first, const utf8proc_property_t& p0) {
  Extent e{first.size};
  // A prepended mark is drawn by terminals as a cell of its own: it joins
  // nothing that follows.
  if (p0.boundclass == UTF8PROC_BOUNDCLASS_PREPEND) return e;
  int boundclass = p0.boundclass;
  utf8proc_int32_t state = 0;
  auto prev = static_cast<utf8proc_int32_t>(first.cp);
  while (e.end < s.size()) {
    const auto next = static_cast<unsigned char>(s[e.end]);
    if (IsControl(next)) break;
    const base::Rune r = next < 0x80 ? base::Rune{next, 1, true} : DecodeAt(s, e.end);
    if (!r.valid) break;
    const auto cp = static_cast<utf8proc_int32_t>(r.cp);
    const utf8proc_property_t* p = next < 0x80 ? nullptr : utf8proc_get_property(cp);
    // Between two code points without special rules there is always a
    // break; printable ASCII has none.
    const int nextClass =
        p == nullptr ? static_cast<int>(UTF8PROC_BOUNDCLASS_OTHER) : p->boundclass;
    if (boundclass == UTF8PROC_BOUNDCLASS_OTHER && nextClass == UTF8PROC_BOUNDCLASS_OTHER) break;
    if (nextClass == UTF8PROC_BOUNDCLASS_PREPEND) break;
    if (utf8proc_grapheme_break_stateful(prev, cp, &state)) break;
    if (p != nullptr && IsMark(*p)) e.marks = true;
    if (r.cp == kEmojiPresentation) e.presentation = true;
    prev = cp;
    boundclass = nextClass;
    ++e.count;
    e.end += r.size;
  }
  return e;
}

// The cells of a cluster that starts with a code point of 0x80 or more.
Cluster Measure(const utf8proc_property_t& p0, const Extent& e) {
  Cluster c{e.end, 1, e.count > 1};
  c.width = p0.charwidth;
  if (p0.boundclass == UTF8PROC_BOUNDCLASS_REGIONAL_INDICATOR) {
    c.unsure = true;
    if (e.count == 2) c.width = 2;  // a flag
  } else if (c.width == 1 && e.presentation) {
    c.width = 2;  // an emoji presentation selector makes a narrow symbol wide
  } else if (c.width == 0) {
    c.unsure = true;
    // A mark with nothing to combine with still takes a cell, and so does a
    // prepended mark; invisible format characters alone take none.
    if (IsMark(p0) || e.marks || p0.boundclass == UTF8PROC_BOUNDCLASS_PREPEND) c.width = 1;
  }
  return c;
}

}  // namespace

Cluster NextCluster(std::string_view s) {
  if (const std::optional<Cluster> quick = QuickCluster(s)) return *quick;
  const auto c0 = static_cast<unsigned char>(s[0]);
  const base::Rune first = c0 < 0x80 ? base::Rune{c0, 1, true} : DecodeAt(s, 0);
  if (!first.valid) return {1, 1, false};                                   // drawn as U+FFFD
  if (first.cp >= 0x80 && first.cp <= 0x9F) return {first.size, 0, false};  // C1 control
  const utf8proc_property_t& p0 = *utf8proc_get_property(static_cast<utf8proc_int32_t>(first.cp));
  const Extent e = ExtendCluster(s, first, p0);
  if (first.cp < 0x80) return {e.end, 1, e.count > 1};
  return Measure(p0, e);
}

std::vector<std::string_view> Graphemes(std::string_view text) {
  std::vector<std::string_view> out;
  for (size_t i = 0; i < text.size();) {
    const size_t n = NextCluster(text.substr(i)).size;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

int ClusterWidth(std::string_view cluster) {
  return cluster.empty() ? 0 : NextCluster(cluster).width;
}

std::string_view DrawnCluster(std::string_view cluster, std::string& room) {
  while (cluster.size() > kJoinerBytes.size() && cluster.ends_with(kJoinerBytes))
    cluster.remove_suffix(kJoinerBytes.size());
  const auto c0 = static_cast<unsigned char>(cluster[0]);
  if (c0 < 0x80) return cluster;
  const base::Rune first = base::DecodeRune(cluster);
  if (!first.valid) return cluster;
  const utf8proc_property_t& p = *utf8proc_get_property(static_cast<utf8proc_int32_t>(first.cp));
  if (p.charwidth != 0 || p.boundclass == UTF8PROC_BOUNDCLASS_PREPEND) return cluster;
  // A mark or joiner first: a blank to sit on.
  room.assign(cluster.size() + 1, ' ');
  std::memcpy(room.data() + 1, cluster.data(), cluster.size());
  return room;
}

}  // namespace term
