// Speed of the wire codec: reading a full ten-seat table snapshot next to
// simdjson's own parse of the same line, and writing an action line.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <string>

#include "protocol/codec.h"
#include "protocol/messages.h"

namespace {

using namespace protocol;

// A snapshot as the server sends it in the middle of a hand at a full table.
std::string StateLine() {
  StateView s;
  s.HandID = 48213;
  s.Street = "turn";
  s.Board = {{"Ah", "Kd", "7c", "2s"}};
  s.Pot = 18450;
  s.CurrentBet = 1200;
  s.MinRaise = 600;
  s.ToAct = 6;
  s.Button = 3;
  s.You = 4;
  const char* names[] = {"Anna",  "Bernd_77", "Carla", "Jörg",  "Ülrike",
                         "Zoë",   "Maximilian", "Dieter", "Lena", "Ömer"};
  s.Seats.emplace();
  for (int64_t i = 0; i < 10; ++i) {
    SeatView seat;
    seat.Seat = i;
    seat.Occupied = true;
    seat.Name = names[i];
    seat.Stack = 12000 + 1379 * i;
    seat.Bet = i % 3 == 0 ? 1200 : 0;
    seat.InHand = i != 8;
    seat.Folded = i == 1 || i == 7;
    seat.AllIn = i == 9;
    seat.Away = i == 8;
    if (i == 4) seat.Cards = {{"Qs", "Qh"}};
    s.Seats->push_back(seat);
  }
  std::string line = EncodeLine(901234, s.HandID, s);
  line.pop_back();  // the reader hands lines over without their end
  return line;
}

void BM_DecodeState(benchmark::State& state) {
  const std::string line = StateLine();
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
  const std::string line = StateLine();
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
  const std::string line = StateLine();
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
  const Decoded d = Decode(StateLine());
  const Message& message = *d.Msg;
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
