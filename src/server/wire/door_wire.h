// What the door tells a connection it closes after the login.
#pragma once

#include "protocol/messages.h"

namespace server {

// Logged in while every place for logged-in connections is taken.
protocol::Error ServerFullError();

// A watcher closed to make room for a player coming back to their seat.
protocol::Error RoomForPlayerError();

}  // namespace server
