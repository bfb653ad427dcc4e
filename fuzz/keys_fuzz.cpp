// Feeds arbitrary bytes to the key decoder, as terminal input. Beyond not
// crashing:
//  - a key's text is one grapheme cluster of valid UTF-8 with no control
//    character, so nothing a field appends can be an escape or a break;
//  - once the ESC timeout has passed, nothing is kept back;
//  - the same bytes in several reads, close together, give the same events
//    as in one read, wherever a read ends inside an escape sequence or a
//    UTF-8 character, or between two ASCII bytes. (Between two code points
//    of text a read may end a cluster: a letter and a combining mark read a
//    long while apart are two keys.)
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "check.h"
#include "term/keys.h"
#include "term/text.h"

namespace {

using Clock = term::KeyDecoder::TimePoint;

using fuzz::Check;
using fuzz::HasControl;

// A read may end before input[i] without changing what is decoded.
bool MayEndRead(std::string_view input, size_t i) {
  const auto next = static_cast<unsigned char>(input[i]);
  const auto prev = static_cast<unsigned char>(input[i - 1]);
  return (next >= 0x80 && next <= 0xBF) || (next < 0x80 && prev < 0x80);
}

std::vector<term::InputEvent> DecodeAll(std::string_view input, uint64_t ends) {
  const Clock start{};
  term::KeyDecoder decoder;
  std::vector<term::InputEvent> events;
  size_t from = 0;
  for (size_t i = 1; i < input.size(); ++i) {
    if ((ends >> (i % 64) & 1) == 0 || !MayEndRead(input, i)) continue;
    decoder.Feed(input.substr(from, i - from), start, events);
    from = i;
  }
  decoder.Feed(input.substr(from), start, events);
  if (const auto deadline = decoder.Deadline()) {
    Check(*deadline == start + term::KeyDecoder::kEscTimeout,
          "the deadline does not follow the last read", input);
    decoder.Expire(*deadline - std::chrono::milliseconds(1), events);
    Check(decoder.Deadline().has_value(), "settled before the deadline", input);
    decoder.Expire(*deadline, events);
  }
  Check(!decoder.Deadline().has_value(), "bytes kept after the deadline", input);
  return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first eight bytes choose where reads may end; the rest is the input.
  uint64_t ends = 0;
  const size_t head = size < 8 ? size : 8;
  for (size_t i = 0; i < head; ++i) ends = ends << 8 | data[i];
  const std::string_view input(reinterpret_cast<const char*>(data) + head, size - head);

  const std::vector<term::InputEvent> whole = DecodeAll(input, 0);
  for (const term::InputEvent& event : whole) {
    const auto* key = std::get_if<term::KeyPress>(&event);
    if (key == nullptr) continue;
    Check(!key->name.empty(), "a key without a name", input);
    Check(!key->String().empty(), "a key with an empty key string", input);
    if (key->text.empty()) continue;
    Check(base::IsValidUtf8(key->text), "key text that is not UTF-8", input);
    Check(!HasControl(key->text), "key text with a control character", input);
    Check(term::Graphemes(key->text).size() == 1, "key text of more than one cluster", input);
    Check(key->mods == term::kModNone, "key text with modifiers", input);
  }

  Check(DecodeAll(input, ends) == whole, "several reads decode otherwise than one", input);
  // A read at every possible end rescans a kept sequence each time; on long
  // inputs that costs more fuzzing time than it finds.
  if (input.size() <= 256) {
    Check(DecodeAll(input, ~uint64_t{0}) == whole,
          "reads at every possible end decode otherwise than one", input);
  }
  return 0;
}
