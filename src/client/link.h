// What the model needs of a connection to the game server: send a record,
// wait for the next message, close, and the error that ended it. Conn is the
// real one; tests put an in-memory one in its place.
#pragma once

#include <cstdint>
#include <optional>

#include "base/error.h"
#include "base/result.h"
#include "protocol/codec.h"
#include "protocol/messages.h"

namespace client {

// One received message: the envelope as it came and the decoded record.
struct Incoming {
  protocol::Envelope Env;
  protocol::Message Msg;
};

class Link {
 public:
  virtual ~Link() = default;

  // Hands one record over for sending and returns at once; the recorded
  // error once the link has ended.
  virtual base::Status Send(uint64_t seq, int64_t hand, const protocol::Message& message) = 0;

  // Waits for the next message; nothing once the link has ended and every
  // message that came before the end has been taken.
  virtual std::optional<Incoming> Take() = 0;

  // The first error that ended the link; nothing while it is open.
  virtual std::optional<base::Error> Err() const = 0;

  // Ends the link with "verbindung ist beendet" unless it has ended already.
  virtual void Close() = 0;
};

}  // namespace client
