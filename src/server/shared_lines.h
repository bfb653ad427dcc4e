// Lines encoded once and queued as they are by every connection that is to
// get them: the bytes are shared, never copied per connection.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace server {

struct SharedLines {
  std::shared_ptr<const std::string> text;  // whole lines, each with its newline
  size_t count = 0;                         // how many
  // Where the last line begins when it is a snapshot of the table, which a
  // newer snapshot makes needless for a reader that has not got it yet;
  // npos: none.
  size_t snapshotAt = std::string::npos;
};

inline SharedLines ShareLine(std::string line) {
  return {std::make_shared<const std::string>(std::move(line)), 1};
}

}  // namespace server
