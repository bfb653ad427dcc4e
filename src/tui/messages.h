// The model's own events: the results of its background commands, each
// delivered to Update as one event.
#pragma once

#include <memory>
#include <variant>

#include "base/result.h"
#include "client/link.h"
#include "term/cmd.h"

namespace tui {

// The splash timer ran out.
struct splashDoneMsg {};

// The dial finished: a connection, or the error that kept it from standing.
struct connectedMsg {
  base::Result<std::shared_ptr<client::Link>> conn;
};

// One message taken from the connection's inbox.
struct incomingMsg {
  client::Incoming in;
};

// The inbox of conn was closed; end is the error conn recorded, if any.
struct disconnectedMsg {
  std::shared_ptr<client::Link> conn;
  base::Status end;
};

// The one-second turn clock fired at `at`.
struct tickMsg {
  term::Clock::time_point at;
};

// The notice set to vanish at `until` has had its time.
struct noticeDoneMsg {
  term::Clock::time_point until;
};

using Msg =
    std::variant<splashDoneMsg, connectedMsg, incomingMsg, disconnectedMsg, tickMsg, noticeDoneMsg>;
using Cmd = term::Cmd<Msg>;

}  // namespace tui
