// The fixed parameters of one table.
#pragma once

#include <cstdint>

namespace engine {

struct TableConfig {
  int seats = 6;  // 2..10
  std::int64_t small_blind = 10;
  std::int64_t big_blind = 20;
  std::int64_t min_buy_in = 400;
  std::int64_t max_buy_in = 4000;
  std::int64_t action_timeout_sec = 30;
};

// Whether the parameters make a playable table (2..10 seats, 0 < small blind <= big blind,
// 0 < min buy-in <= max buy-in, time-out > 0).
bool ValidConfig(const TableConfig& config);

}  // namespace engine
