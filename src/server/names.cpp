#include "server/names.h"

#include <unicode/uchar.h>
#include <unicode/uset.h>
#include <unicode/uspoof.h>
#include <utf8proc.h>

#include <cstdlib>
#include <memory>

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

// Letters, digits, "_" and "-"; marks only after another character (the
// vowel signs and tone marks that some alphabets write words with). Nothing
// that shows as blank: fillers such as U+3164 count as letters but are
// ignorable, like the joiners and variation selectors.
bool allowed(utf8proc_int32_t cp, bool first) {
  if (u_hasBinaryProperty(cp, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) return false;
  if (cp == '_' || cp == '-') return true;
  switch (utf8proc_category(cp)) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_ND:
      return true;
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
      return !first;
    default:
      return false;
  }
}

using Checker = std::unique_ptr<USpoofChecker, void (*)(USpoofChecker*)>;

// ICU's checks for identifiers that could pass for others: one script per
// name (common characters such as digits go with any), only characters that
// Unicode recommends for identifiers, no hidden or repeated marks, and digits
// of one system. Set up once and only read afterwards (ICU allows checks
// from several threads on one checker).
const USpoofChecker* checker() {
  static const Checker kChecker = [] {
    UErrorCode status = U_ZERO_ERROR;
    Checker sc(uspoof_open(&status), uspoof_close);
    std::unique_ptr<USet, void (*)(USet*)> chars(uset_openEmpty(), uset_close);
    uset_addAll(chars.get(), uspoof_getRecommendedSet(&status));
    uset_addAll(chars.get(), uspoof_getInclusionSet(&status));
    uset_add(chars.get(), '_');
    uset_add(chars.get(), '-');
    uspoof_setAllowedChars(sc.get(), chars.get(), &status);
    uspoof_setRestrictionLevel(sc.get(), USPOOF_SINGLE_SCRIPT_RESTRICTIVE);
    uspoof_setChecks(
        sc.get(),
        USPOOF_RESTRICTION_LEVEL | USPOOF_CHAR_LIMIT | USPOOF_INVISIBLE | USPOOF_MIXED_NUMBERS,
        &status);
    if (U_FAILURE(status)) sc.reset();
    return sc;
  }();
  return kChecker.get();
}

bool passesSpoofChecks(const std::string& name) {
  const USpoofChecker* sc = checker();
  if (sc == nullptr) return false;
  UErrorCode status = U_ZERO_ERROR;
  const int32_t found =
      uspoof_checkUTF8(sc, name.data(), static_cast<int32_t>(name.size()), nullptr, &status);
  return U_SUCCESS(status) && found == 0;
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
    if (len <= 0 || !allowed(cp, count == 0)) return std::nullopt;
    p += len;
    left -= len;
    ++count;
  }
  if (count < 3 || count > 16) return std::nullopt;
  if (!passesSpoofChecks(*composed)) return std::nullopt;
  return composed;
}

std::string NameSkeleton(std::string_view nameKey) {
  const USpoofChecker* sc = checker();
  if (sc == nullptr) return std::string(nameKey);
  std::string out(nameKey.size() * 4 + 16, '\0');
  for (int round = 0; round < 2; ++round) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n =
        uspoof_getSkeletonUTF8(sc, 0, nameKey.data(), static_cast<int32_t>(nameKey.size()),
                               out.data(), static_cast<int32_t>(out.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<size_t>(n) + 1, '\0');
      continue;
    }
    if (U_FAILURE(status)) return std::string(nameKey);
    out.resize(static_cast<size_t>(n));
    return out;
  }
  return std::string(nameKey);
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
