/*
 * Turns styled terminal output into values a test can compare: plain lines for the layout, SGR
 * parameters for the colours. Actual and expected screens go through the same splitting and
 * trimming, so blanks at the end of a line cannot make a comparison fail.
 */
#include "tui_screens/screen_text.h"

#include "term/text.h"

namespace tui {
namespace {

std::string trimRight(std::string_view line) {
  size_t end = line.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1));
}

std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> out;
  for (std::string_view line : term::SplitLines(text)) out.push_back(trimRight(line));
  return out;
}

}  // namespace

std::vector<std::string> plainLines(std::string_view styled) { return lines(term::Strip(styled)); }

std::vector<std::string> expectedLines(std::string_view literal) {
  if (!literal.empty() && literal.front() == '\n') literal.remove_prefix(1);
  return lines(literal);
}

std::string sgrAt(std::string_view styled, std::string_view glyph) {
  size_t at = styled.find(glyph);
  if (at == std::string_view::npos) return "glyph not found";
  std::string params;
  for (size_t i = 0; i < at;) {
    if (styled[i] == '\x1b' && i + 1 < at && styled[i + 1] == '[') {
      size_t end = styled.find('m', i);
      // A sequence that ends behind the glyph is not in force there, so the scan stops.
      if (end == std::string_view::npos || end > at) break;
      std::string_view p = styled.substr(i + 2, end - i - 2);
      // Parameters pile up until a reset: ESC[1m and then ESC[38;5;214m give "1;38;5;214", and
      // ESC[m or ESC[0m empties the string again.
      if (p.empty() || p == "0") {
        params.clear();
      } else {
        if (!params.empty()) params += ';';
        params += p;
      }
      i = end + 1;
    } else {
      ++i;
    }
  }
  return params;
}

protocol::SeatView freeSeat() { return protocol::SeatView{}; }

protocol::SeatView player(std::string name, int64_t stack) {
  protocol::SeatView s;
  s.Occupied = true;
  s.Name = std::move(name);
  s.Stack = stack;
  return s;
}

}  // namespace tui
