// A viewer's table as the wire carries it ("state"), and the table's parameters as a client
// receives them in "welcome".
#pragma once

#include "engine/config.h"
#include "engine/view.h"
#include "protocol/messages.h"

namespace server {

protocol::StateView ToStateView(const engine::TableView& view);

protocol::TableInfo ToTableInfo(const engine::TableConfig& config);

}  // namespace server
