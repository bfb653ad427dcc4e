/*
 * Builds a command line by appending each argument, quoted where needed, after a separating blank.
 */
#include "app/windows_command_line.h"

namespace app {

namespace {

void AppendQuoted(const std::string& arg, std::string& out) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
    out += arg;
    return;
  }
  out.push_back('"');
  size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are held back until the next character shows their role: one before a quote
    // becomes 1 * 2 + 1 = 3, while before other characters the count stays.
    if (c == '"') backslashes = backslashes * 2 + 1;
    out.append(backslashes, '\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, '\\');
  out.push_back('"');
}

}  // namespace

std::string JoinCommandLine(std::span<const std::string> args) {
  std::string out;
  for (const std::string& arg : args) {
    if (!out.empty()) out.push_back(' ');
    AppendQuoted(arg, out);
  }
  return out;
}

}  // namespace app
