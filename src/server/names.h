// Account names and passwords: what may be registered, and the key under
// which a name is unique (Unicode case folding, so "Jörg" and "JÖRG" clash).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace server {

// The name as it is stored (composed to NFC), or nothing when it is not 3 to 16
// characters of letters of any alphabet (with the marks its words need),
// digits, "_" and "-", all of one script and none of them invisible.
std::optional<std::string> CleanName(std::string_view name);

// The key that decides uniqueness: the case-folded, composed form.
std::string NameKey(std::string_view cleanName);

// What the name looks like (Unicode's confusable skeleton of its key): two
// names with the same skeleton can pass for each other, so only one of them
// may be registered.
std::string NameSkeleton(std::string_view nameKey);

// At least six characters (code points; bytes that are not UTF-8 count one each).
bool PasswordAcceptable(std::string_view password);

}  // namespace server
