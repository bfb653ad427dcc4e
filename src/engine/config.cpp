/*
 * Accepts a table's parameters only when every range holds; equal blinds and equal buy-in limits
 * pass.
 */
#include "engine/config.h"

namespace engine {

bool ValidConfig(const TableConfig& config) {
  return config.seats >= 2 && config.seats <= 10 && config.small_blind > 0 &&
         config.small_blind <= config.big_blind && config.min_buy_in > 0 &&
         config.min_buy_in <= config.max_buy_in && config.action_timeout_sec > 0;
}

}  // namespace engine
