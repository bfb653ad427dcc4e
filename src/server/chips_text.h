// Chip amounts as the log and the hand history write them: "." between
// groups of three digits, a leading "-" for negative amounts.
#pragma once

#include <cstdint>
#include <string>

namespace server {

std::string ChipsText(int64_t n);

}  // namespace server
