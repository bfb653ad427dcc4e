/*
 * Passes the clock as a callback, so each call reads the current time.
 */
#include "app/initial_model.h"

namespace app {

tui::Model InitialModel(const Startup& startup) {
  return tui::Model::Initial(
      startup.dial, [] { return term::Clock::now(); }, startup.options.name);
}

}  // namespace app
