// Feeds arbitrary bytes to the line decoder. Beyond not crashing: a decoder
// that is reused agrees with a fresh one, every failure has one of the
// reading kinds, the envelope's D alone gives the same record, and a decoded
// record written out again reads back the same (after one round, writing and
// reading are a fixed point).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "protocol/codec.h"

namespace {

void Check(bool ok, const char* what, std::string_view line) {
  if (ok) return;
  std::fprintf(stderr, "property broken: %s\nline: %.*s\n", what, static_cast<int>(line.size()),
               line.data());
  std::abort();
}

std::string_view WithoutNewline(const std::string& line) {
  return std::string_view(line).substr(0, line.empty() ? 0 : line.size() - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static protocol::Decoder decoder;
  const std::string_view line(reinterpret_cast<const char*>(data), size);

  const protocol::Decoded first = decoder.Decode(line);
  const protocol::Decoded fresh = protocol::Decode(line);
  Check(first.Env == fresh.Env, "reused and fresh decoders differ in the envelope", line);
  Check(first.Msg.ok() == fresh.Msg.ok(), "reused and fresh decoders differ in the outcome", line);
  if (!first.Msg.ok()) {
    const base::ErrorCode code = first.Msg.error().code();
    Check(code == base::ErrorCode::kSyntax || code == base::ErrorCode::kType ||
              code == base::ErrorCode::kUnknownType,
          "an error of another kind", line);
    Check(first.Msg.error() == fresh.Msg.error(), "reused and fresh decoders differ in the error",
          line);
    Check(!first.Msg.error().text().empty(), "an error without text", line);
    return 0;
  }
  Check(*first.Msg == *fresh.Msg, "reused and fresh decoders differ in the record", line);
  Check(protocol::Type(*first.Msg) == first.Env.T, "record type differs from the envelope", line);

  // D is the record's own text: on its own in an envelope it gives the same record.
  if (!first.Env.D.empty()) {
    const std::string alone = "{\"t\":\"" + first.Env.T + "\",\"d\":" + first.Env.D + "}";
    const protocol::Decoded fromD = decoder.Decode(alone);
    Check(fromD.Msg.ok() && *fromD.Msg == *first.Msg && fromD.Env.D == first.Env.D,
          "D alone does not give the record", alone);
  }

  const std::string encoded = protocol::EncodeLine(first.Env.Seq, first.Env.Hand, *first.Msg);
  Check(encoded.find('\n') == encoded.size() - 1, "not exactly one line", encoded);
  Check(base::IsValidUtf8(encoded), "written line is not valid UTF-8", encoded);

  const protocol::Decoded second = decoder.Decode(WithoutNewline(encoded));
  Check(second.Msg.ok(), "a written line does not read back", encoded);
  Check(second.Env.T == first.Env.T && second.Env.Seq == first.Env.Seq &&
            second.Env.Hand == first.Env.Hand,
        "the envelope numbers change", encoded);
  // Lists left out when empty come back absent; beyond that nothing changes.
  Check(protocol::EncodeRecord(*second.Msg) == protocol::EncodeRecord(*first.Msg),
        "the record changes on the way back", encoded);

  const std::string again = protocol::EncodeLine(second.Env.Seq, second.Env.Hand, *second.Msg);
  Check(again == encoded, "writing is not a fixed point", again);
  const protocol::Decoded third = decoder.Decode(WithoutNewline(again));
  Check(third.Msg.ok() && *third.Msg == *second.Msg, "reading is not a fixed point", again);
  return 0;
}
