#include "server/names.h"

#include <utf8proc.h>

#include <cstdlib>

namespace server {
namespace {

// utf8proc_map with the given options; nothing when the text is not UTF-8.
std::optional<std::string> mapText(std::string_view text, int options) {
  utf8proc_uint8_t* out = nullptr;
  const utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                          static_cast<utf8proc_ssize_t>(text.size()), &out,
                                          static_cast<utf8proc_option_t>(options));
  if (n < 0) return std::nullopt;
  std::string result(reinterpret_cast<const char*>(out), static_cast<size_t>(n));
  std::free(out);
  return result;
}

bool allowed(utf8proc_int32_t cp) {
  if (cp == '_' || cp == '-') return true;
  switch (utf8proc_category(cp)) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_ND:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<std::string> CleanName(std::string_view name) {
  if (name.size() > 16 * 4) return std::nullopt;
  auto composed = mapText(name, UTF8PROC_STABLE | UTF8PROC_COMPOSE);
  if (!composed) return std::nullopt;
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(composed->data());
  utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(composed->size());
  int count = 0;
  while (left > 0) {
    utf8proc_int32_t cp = 0;
    const utf8proc_ssize_t len = utf8proc_iterate(p, left, &cp);
    if (len <= 0 || !allowed(cp)) return std::nullopt;
    p += len;
    left -= len;
    ++count;
  }
  if (count < 3 || count > 16) return std::nullopt;
  return composed;
}

std::string NameKey(std::string_view cleanName) {
  auto folded = mapText(cleanName, UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD);
  return folded ? *folded : std::string(cleanName);
}

bool PasswordAcceptable(std::string_view password) {
  int count = 0;
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(password.data());
  utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(password.size());
  while (left > 0 && count < 6) {
    utf8proc_int32_t cp = 0;
    utf8proc_ssize_t len = utf8proc_iterate(p, left, &cp);
    if (len <= 0) len = 1;
    p += len;
    left -= len;
    ++count;
  }
  return count >= 6;
}

}  // namespace server
