// The splash screen through the terminal runtime, to try the runtime in a
// real terminal: it follows the window size and ends on "q" or ctrl+c.
#include <cstdio>
#include <utility>
#include <variant>

#include "term/program.h"
#include "tui/splash.h"

namespace {

struct SplashDemo {
  struct Msg {};  // the demo starts no commands

  int width = 100;
  int height = 30;

  term::Cmd<Msg> Init() const { return {}; }

  std::pair<SplashDemo, term::Cmd<Msg>> Update(const term::Event<Msg>& event) const {
    SplashDemo next = *this;
    if (const auto* size = std::get_if<term::WindowSize>(&event)) {
      next.width = size->width;
      next.height = size->height;
    } else if (const auto* key = std::get_if<term::KeyPress>(&event)) {
      const std::string k = key->String();
      if (k == "q" || k == "ctrl+c") return {next, term::Cmd<Msg>::Quit()};
    }
    return {next, {}};
  }

  term::View View() const {
    return term::View{tui::splashView(width, height, "q zum Beenden"), true};
  }
};

}  // namespace

int main() {
  const base::Status status = term::Run(SplashDemo{});
  if (!status.ok()) {
    std::fprintf(stderr, "%s\n", status.error().text().c_str());
    return 1;
  }
  return 0;
}
