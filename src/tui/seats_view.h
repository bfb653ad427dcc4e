// The seat selection screen as text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/messages.h"

namespace tui {

struct SeatsScreen {
  std::string_view name{};  // the account name as the server sent it
  int64_t balance = 0;
  const protocol::StateView* state = nullptr;  // the latest snapshot, or none
  int64_t cursor = 0;
  bool amountMode = false;
  std::string_view amountLine{};  // the amount entry's line while it is open
  std::string_view notice{};      // the notice line, or empty
};

std::string seatsScreen(const SeatsScreen& in);

}  // namespace tui
