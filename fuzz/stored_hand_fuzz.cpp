// Feeds arbitrary bytes to the history's record reader, as a damaged
// database would. Beyond not crashing: a record that reads is written back
// to bytes that read as the same record, and its printed text holds no
// control character but the line ends.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.h"
#include "server/history.h"
#include "server/stored_hand.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto hand = server::DecodeHand(bytes, 1);
  if (!hand) return 0;
  auto again = server::DecodeHand(server::EncodeHand(*hand), 1);
  fuzz::Check(again.ok() && *again == *hand, "a record written back reads the same", bytes);
  std::string text = server::FormatHand(*hand);
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  fuzz::Check(!fuzz::HasControl(text), "the printed hand holds no control character", bytes);
  return 0;
}
