// Pieces the login, seat and table screens have in common.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tui {

// Shown, and given as a hint, while no snapshot of the table has come.
inline constexpr std::string_view kNoTableData = "Warte auf Tischdaten …";

// The top line of the seat and table screens: the prefix, the account name
// in bold and the balance, without a line break.
std::string accountLine(std::string_view prefix, std::string_view name, int64_t balance);

// The faint rule under the table picture, without its line break.
std::string ruleLine();

// The notice on a line of its own after the indent; nothing without a notice.
std::string noticeRow(std::string_view indent, std::string_view notice);

// The foot of the seat and table screens: the rule, the footer and the
// notice, each line ending in a line break.
std::string screenFoot(std::string_view footer, std::string_view notice);

}  // namespace tui
