#include "tui/safe_text.h"

#include <algorithm>

#include "base/utf8.h"

namespace tui {
namespace {

bool isControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// Bytes that are neither printable ASCII nor safe to copy without decoding.
bool needsLook(unsigned char c) { return c < 0x20 || c >= 0x7F; }

}  // namespace

std::string safeText(std::string_view text) {
  // Most names are printable ASCII: those are copied as they are.
  const auto first = std::find_if(text.begin(), text.end(),
                                  [](char c) { return needsLook(static_cast<unsigned char>(c)); });
  std::string out(text.begin(), first);
  text.remove_prefix(out.size());
  while (!text.empty()) {
    const base::Rune r = base::DecodeRune(text);
    if (r.valid && !isControl(r.cp)) {
      out.append(text.substr(0, r.size));
    } else {
      base::AppendRune(out, base::kReplacement);
    }
    text.remove_prefix(r.size);
  }
  return out;
}

}  // namespace tui
