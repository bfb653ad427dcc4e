// Speed of the wire codec: reading a full ten-seat table snapshot next to
// simdjson's own parse of the same line, and writing an action line.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <string>

#include "protocol/codec.h"
#include "protocol/messages.h"
#include "support/ten_seats.h"

namespace {

using namespace protocol;

void BM_DecodeState(benchmark::State& state) {
  const std::string line = test_support::TenSeatStateLine();
  Decoder decoder;
  for (auto _ : state) {
    Decoded d = decoder.Decode(line);
    if (!d.Msg.ok()) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
  state.counters["line_bytes"] = static_cast<double>(line.size());
}
BENCHMARK(BM_DecodeState);

// The free function, which makes a parser for every line.
void BM_DecodeStateFreshParser(benchmark::State& state) {
  const std::string line = test_support::TenSeatStateLine();
  for (auto _ : state) {
    Decoded d = Decode(line);
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_DecodeStateFreshParser);

// simdjson's DOM parse alone, copying the line into its padded buffer as the
// decoder has it do.
void BM_SimdjsonParseState(benchmark::State& state) {
  const std::string line = test_support::TenSeatStateLine();
  simdjson::dom::parser parser;
  for (auto _ : state) {
    auto doc = parser.parse(line.data(), line.size());
    if (doc.error()) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_SimdjsonParseState);

class NullWriter : public Writer {
 public:
  base::Status Write(std::string_view bytes) override {
    benchmark::DoNotOptimize(bytes.data());
    return {};
  }
};

void BM_EncodeAction(benchmark::State& state) {
  NullWriter writer;
  const Message action = Action{"raise", 2400};
  for (auto _ : state) {
    base::Status s = Encode(writer, 901234, 48213, action);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_EncodeAction);

void BM_EncodeState(benchmark::State& state) {
  const Message message = test_support::TenSeatState();
  size_t bytes = 0;
  for (auto _ : state) {
    std::string line = EncodeLine(901234, 48213, message);
    bytes += line.size();
    benchmark::DoNotOptimize(line);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_EncodeState);

}  // namespace
