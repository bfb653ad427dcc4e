// Grapheme clusters and their cell widths, from utf8proc's Unicode tables.
#include <utf8proc.h>

#include "base/utf8.h"
#include "term/text.h"

namespace term {

std::vector<std::string_view> Graphemes(std::string_view text) {
  std::vector<std::string_view> out;
  size_t start = 0;
  utf8proc_int32_t state = 0;
  utf8proc_int32_t prev = -1;
  size_t i = 0;
  while (i < text.size()) {
    const base::Rune r = base::DecodeRune(text.substr(i));
    if (!r.valid) {
      // A bad byte is a cluster of its own and ends the one before it.
      if (i > start) out.push_back(text.substr(start, i - start));
      out.push_back(text.substr(i, 1));
      i += 1;
      start = i;
      prev = -1;
      state = 0;
      continue;
    }
    const auto cp = static_cast<utf8proc_int32_t>(r.cp);
    if (prev >= 0 && utf8proc_grapheme_break_stateful(prev, cp, &state)) {
      out.push_back(text.substr(start, i - start));
      start = i;
    }
    prev = cp;
    i += r.size;
  }
  if (i > start) out.push_back(text.substr(start, i - start));
  return out;
}

int ClusterWidth(std::string_view cluster) {
  if (cluster.empty()) return 0;
  const unsigned char c0 = static_cast<unsigned char>(cluster[0]);
  if (c0 < 0x80) return (c0 >= 0x20 && c0 != 0x7F) ? 1 : 0;
  const base::Rune first = base::DecodeRune(cluster);
  if (!first.valid) return 1;  // drawn as U+FFFD
  int width = utf8proc_charwidth(static_cast<utf8proc_int32_t>(first.cp));
  // An emoji presentation selector makes a narrow symbol wide.
  if (width == 1 && cluster.find("\xEF\xB8\x8F") != std::string_view::npos) width = 2;
  if (width == 0) {
    // A cluster that starts with a mark (nothing to combine with) still takes a cell.
    const auto cat = utf8proc_category(static_cast<utf8proc_int32_t>(first.cp));
    if (cat == UTF8PROC_CATEGORY_MN || cat == UTF8PROC_CATEGORY_ME || cat == UTF8PROC_CATEGORY_MC)
      width = 1;
  }
  return width;
}

}  // namespace term
