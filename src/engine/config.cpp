#include "engine/config.h"

namespace engine {

protocol::TableInfo ToTableInfo(const TableConfig& config) {
  protocol::TableInfo info;
  info.Seats = config.seats;
  info.SmallBlind = config.small_blind;
  info.BigBlind = config.big_blind;
  info.MinBuyIn = config.min_buy_in;
  info.MaxBuyIn = config.max_buy_in;
  info.ActionTimeoutSec = config.action_timeout_sec;
  return info;
}

bool ValidConfig(const TableConfig& config) {
  return config.seats >= 2 && config.seats <= 10 && config.small_blind > 0 &&
         config.small_blind <= config.big_blind && config.min_buy_in > 0 &&
         config.min_buy_in <= config.max_buy_in && config.action_timeout_sec > 0;
}

}  // namespace engine
