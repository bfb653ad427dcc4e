// The model the terminal UI starts with.
#pragma once

#include "app/launch.h"
#include "tui/model.h"

namespace app {

// The splash screen at 100×30, the -name text preset in the name field, the
// dial function of start-up and the system clock; everything else empty.
tui::Model InitialModel(const Startup& startup);

}  // namespace app
