// One line of the wire protocol: an envelope {"t","seq","hand","d"} with the
// record as "d". Encode writes a record as one line; Decode reads one back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "protocol/messages.h"

namespace protocol {

struct Envelope {
  std::string T;     // the message type name
  uint64_t Seq = 0;  // sequence counter; written only when not 0
  int64_t Hand = 0;  // hand number; written only when not 0
  std::string D;     // the record as JSON text, as received; empty when absent
  friend bool operator==(const Envelope&, const Envelope&) = default;
};

// A byte sink that writes a whole buffer or fails.
class Writer {
 public:
  virtual ~Writer() = default;
  virtual base::Status Write(std::string_view bytes) = 0;
};

// The record alone as compact JSON ({} for a record without fields).
std::string EncodeRecord(const Message& message);

// The whole line, newline included.
std::string EncodeLine(uint64_t seq, int64_t hand, const Message& message);

// Writes EncodeLine(...) with a single Write call and returns its status.
base::Status Encode(Writer& writer, uint64_t seq, int64_t hand, const Message& message);

struct Decoded {
  Envelope Env;               // as far as it was read
  base::Result<Message> Msg;  // the record, or the error that ended the read
};

// Reads one line (without its line end). An unknown type name gives an error
// with code kUnknownType; everything else that fails is kSyntax or kType.
Decoded Decode(std::string_view line);

// Decode with a JSON parser and buffers kept from one line to the next: what a
// reader that decodes many lines should use. One Decoder serves one thread at
// a time; Decode above makes a fresh one for each call.
class Decoder {
 public:
  Decoder();
  ~Decoder();
  Decoder(Decoder&&) noexcept;
  Decoder& operator=(Decoder&&) noexcept;

  Decoded Decode(std::string_view line);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The text of the unknown-type kind, before ": " and the quoted name.
inline constexpr std::string_view kUnknownTypeText = "unbekannter nachrichtentyp";

}  // namespace protocol
