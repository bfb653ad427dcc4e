// Drives the client model with whatever a server and a player could send:
// wire lines from the server, keys, window sizes and clock ticks, in any
// order, and draws every screen after every event. Beyond not crashing (nor
// reading outside a list, which the sanitizers see): the screen text is valid
// UTF-8 whose only control characters are line breaks and SGR sequences, so
// nothing a server sends reaches the terminal as a command of its own.
//
// The input is records separated by line breaks. A record starting with
//   'k' is typed: the rest goes through the key decoder;
//   's' sets the window size from its next two bytes;
//   't' lets the clock run for as many seconds as its next byte says, then ticks;
// anything else is a line from the server.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "check.h"
#include "protocol/codec.h"
#include "term/keys.h"
#include "tui/model.h"

namespace {

// Whether every ESC in the screen text starts an SGR sequence and no other
// control character than the line break occurs.
bool OnlySgr(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') continue;
    if (c == 0x1b) {
      if (i + 1 >= text.size() || text[i + 1] != '[') return false;
      size_t j = i + 2;
      while (j < text.size() &&
             ((text[j] >= '0' && text[j] <= '9') || text[j] == ';' || text[j] == ':'))
        ++j;
      if (j >= text.size() || text[j] != 'm') return false;
      i = j;
      continue;
    }
    if (c < 0x20 || c == 0x7f) return false;
    if (c == 0xC2 && i + 1 < text.size()) {
      const auto d = static_cast<unsigned char>(text[i + 1]);
      if (d >= 0x80 && d <= 0x9F) return false;  // a C1 control
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  tui::Time clock{};
  tui::Model model = tui::Model::Initial(
      nullptr, [&clock] { return clock; }, "Anna");
  protocol::Decoder decoder;
  term::KeyDecoder keys;

  const auto apply = [&](const term::Event<tui::Msg>& event) {
    model = model.Update(event).first;
    const std::string screen = model.View().content;
    fuzz::Check(base::IsValidUtf8(screen), "a screen that is not UTF-8", input);
    fuzz::Check(OnlySgr(screen), "a screen with a control sequence other than SGR", input);
    fuzz::Check(model.remaining() >= 0, "a clock below zero", input);
  };

  apply(term::WindowSize{100, 30});
  size_t from = 0;
  while (from <= input.size()) {
    size_t end = input.find('\n', from);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view record = input.substr(from, end - from);
    from = end + 1;
    if (record.empty()) continue;
    const std::string_view rest = record.substr(1);
    switch (record[0]) {
      case 'k': {
        std::vector<term::InputEvent> events;
        const term::KeyDecoder::TimePoint at{};
        keys.Feed(rest, at, events);
        keys.Expire(at + term::KeyDecoder::kEscTimeout, events);
        for (const term::InputEvent& e : events) {
          if (const auto* key = std::get_if<term::KeyPress>(&e)) apply(*key);
        }
        break;
      }
      case 's':
        if (rest.size() >= 2) {
          apply(term::WindowSize{static_cast<unsigned char>(rest[0]),
                                 static_cast<unsigned char>(rest[1])});
        }
        break;
      case 't':
        clock += std::chrono::seconds(rest.empty() ? 1 : static_cast<unsigned char>(rest[0]));
        apply(tui::Msg{tui::tickMsg{clock}});
        break;
      default: {
        protocol::Decoded line = decoder.Decode(record);
        if (!line.Msg.ok()) break;
        apply(tui::Msg{
            tui::incomingMsg{client::Incoming{std::move(line.Env), std::move(*line.Msg)}}});
        break;
      }
    }
  }
  return 0;
}
