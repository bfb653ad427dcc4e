#include "tui/text_field.h"

#include <string_view>
#include <vector>

#include "base/quote.h"
#include "base/utf8.h"
#include "term/text.h"

namespace tui {

namespace {

// Letters, marks, numbers, punctuation and symbols; no space of any kind.
bool insertable(char32_t cp) { return cp != U' ' && base::IsPrintable(cp); }

}  // namespace

bool textField::handle(const term::KeyPress& key) {
  const std::string k = key.String();
  if (k == "ctrl+u") {
    value.clear();
    return true;
  }
  if (k == "backspace") {
    value.resize(base::DropLastRune(value));
    return true;
  }
  // A chord never types: Ctrl or Alt keep the key's text out of the field.
  // Shift does not, or capitals could not be typed.
  if (key.text.empty() || (key.mods & (term::kModCtrl | term::kModAlt)) != 0) return false;

  // The first code point that does not pass decides: refused (not
  // printable, or a space) or swallowed (not a digit in a digits field).
  for (std::string_view rest = key.text; !rest.empty();) {
    const base::Rune r = base::DecodeRune(rest);
    rest.remove_prefix(r.size);
    if (!r.valid || !insertable(r.cp)) return false;
    if (digits && (r.cp < U'0' || r.cp > U'9')) return true;
  }
  value += key.text;
  return true;
}

namespace {

constexpr std::string_view kCursor = "▏";
constexpr std::string_view kCut = "…";

}  // namespace

std::string textField::view() const {
  std::string out;
  if (masked) {
    for (size_t i = base::CountRunes(value); i > 0; --i) out += "•";
  } else {
    out = value;
  }
  out += kCursor;
  return out;
}

std::string textField::view(int cells) const {
  std::string out = view();
  if (term::Width(out) <= cells) return out;
  out.resize(out.size() - kCursor.size());
  // The clusters from the end that fit beside "…" and the cursor.
  const std::vector<std::string_view> clusters = term::Graphemes(out);
  int room = cells - 2;
  size_t keep = clusters.size();
  while (keep > 0) {
    const int width = term::ClusterWidth(clusters[keep - 1]);
    if (width > room) break;
    room -= width;
    --keep;
  }
  const size_t from = keep < clusters.size() ? clusters[keep].data() - out.data() : out.size();
  return std::string(kCut) + out.substr(from) + std::string(kCursor);
}

}  // namespace tui
