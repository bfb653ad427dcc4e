// The command line of a Windows process is one text, which the started
// program splits into its arguments again (CommandLineToArgvW and the C
// runtime follow the same rules). JoinCommandLine quotes each argument so
// that the split gives back exactly the list.
#pragma once

#include <span>
#include <string>

namespace app {

// The arguments joined by blanks; an argument that is empty or holds a blank,
// a tab or a double quote goes in double quotes, with a backslash before each
// double quote and the backslashes in front of a double quote (or of the
// closing quote) doubled.
std::string JoinCommandLine(std::span<const std::string> args);

}  // namespace app
