// Server fuzz target: lines from four connections in any state (before,
// during and after login, seated or not, with logins still being checked),
// the table's timer and connections ending, in any order. Every line the
// server writes must be one the client can read, and no chip may appear or
// vanish, neither at the table nor in the accounts.
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "protocol/codec.h"
#include "server/hub.h"
#include "server/store.h"

namespace {

class FakeHost final : public server::Host {
 public:
  explicit FakeHost(std::string_view input) : input_(input) {}

  void Send(server::ConnId, std::string line) override {
    fuzz::Check(line.size() <= 65536 && !line.empty() && line.back() == '\n',
                "a line ends with its newline and fits the client's limit", input_);
    line.pop_back();
    fuzz::Check(protocol::Decode(line).Msg.ok(), "every line the server writes decodes", input_);
  }
  void Close(server::ConnId conn) override { closing.push_back(conn); }
  void SetTableTimer(std::chrono::milliseconds) override { timerSet = true; }
  void CancelTableTimer() override { timerSet = false; }
  bool OffThread(const std::string& /*lane*/, std::function<std::string()> work,
                 std::function<void(std::string)> done) override {
    if (pending.size() >= 8) return false;
    pending.push_back([r = work(), done = std::move(done)] { done(r); });
    return true;
  }
  void Ponged(server::ConnId) override {}
  void Log(std::string_view) override {}

  bool timerSet = false;
  std::deque<std::function<void()>> pending;
  std::vector<server::ConnId> closing;

 private:
  std::string_view input_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  auto store = server::Store::Open(":memory:");
  if (!store) return 0;
  FakeHost host(input);
  server::HubSettings settings;
  settings.table.seats = 4;
  settings.table.max_buy_in = 2000;
  settings.bots = 2;
  settings.botDelay = std::chrono::milliseconds(0);
  settings.pause = std::chrono::milliseconds(0);
  settings.seed = 1;
  settings.hashCost = server::LowestCost();
  settings.botMonteCarlo = false;
  server::Hub hub(host, **store, settings);
  if (!hub.Start()) return 0;
  server::ConnId next = 1;
  std::vector<server::ConnId> conns;
  for (int i = 0; i < 4; ++i) {
    conns.push_back(next);
    hub.OnOpen(next++, {"192.0.2.1", 40000});
  }

  auto check = [&] {
    fuzz::Check(engine::ChipsConserved(hub.table()), "chips at the table are conserved", input);
    const server::ChipTotals t = (*store)->Totals().value();
    fuzz::Check(t.balances + t.atTable == t.issued, "no chip appears or vanishes", input);
  };

  std::string_view rest = input;
  while (!rest.empty()) {
    const size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    const unsigned op = line.empty() ? 0u : static_cast<unsigned char>(line[0]) % 8;
    if (!line.empty()) line.remove_prefix(1);
    switch (op) {
      case 0:  // the table's timer fires
        if (host.timerSet) {
          host.timerSet = false;
          hub.OnTableTimer();
        }
        break;
      case 1: {  // a connection ends and a new one opens
        const size_t i = line.empty() ? 0 : static_cast<unsigned char>(line[0]) % conns.size();
        hub.OnClose(conns[i]);
        conns[i] = next;
        hub.OnOpen(next++, {"192.0.2.1", 40000});
        break;
      }
      case 2:  // password checks finish
        while (!host.pending.empty()) {
          auto done = std::move(host.pending.front());
          host.pending.pop_front();
          done();
        }
        break;
      default:  // a line from one of the connections
        hub.OnLine(conns[op % conns.size()], line);
        break;
    }
    for (server::ConnId c : host.closing) {
      for (server::ConnId& mine : conns) {
        if (mine == c) {
          hub.OnClose(c);
          mine = next;
          hub.OnOpen(next++, {"192.0.2.1", 40000});
        }
      }
    }
    host.closing.clear();
    check();
  }
  hub.Stop();
  const server::ChipTotals t = (*store)->Totals().value();
  fuzz::Check(t.atTable == 0 && t.balances == t.issued, "stopping gives every chip back", input);
  return 0;
}
