// Files that appear while a test waits, and NUL-separated lists, for the
// launcher's tests.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace apptest {

// Waits until path exists (it is renamed into place once complete), for at
// most `limit`; its content, or nothing.
std::optional<std::string> AwaitFile(const std::string& path,
                                     std::chrono::seconds limit = std::chrono::seconds(30));

// The text of a fake "wt" that writes its arguments, environment, standard
// streams and session to <dir>/record.args, .env and .proc, renaming each file
// into place once complete.
std::string RecordingWtScript(const std::string& dir);

// Splits at NUL bytes; a trailing NUL ends the last item.
std::vector<std::string> SplitNul(const std::string& s);

}  // namespace apptest
