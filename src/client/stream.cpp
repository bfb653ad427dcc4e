/*
 * Gives a stalled write its kTimeout code and fixed text.
 */
#include "client/stream.h"

namespace client {

base::Error WriteStalled() { return base::Error(base::ErrorCode::kTimeout, "write: i/o timeout"); }

}  // namespace client
