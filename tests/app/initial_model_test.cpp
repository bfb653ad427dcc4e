/*
 * Checks the model the UI starts from: its screen, size, input fields and empty game state, then
 * the two functions it carries, dial and now, by calling them.
 */
#include "app/initial_model.h"

#include <gtest/gtest.h>

#include <chrono>

namespace app {
namespace {

TEST(InitialModelTest, SplashAtMinimumSizeWithPresetNameAndEmptyFields) {
  int dialled = 0;
  Startup startup;
  startup.options.name = "Änne";
  // The lambda answers with an error, so no link is needed; its call count shows which function
  // the model holds.
  startup.dial = [&dialled]() -> base::Result<std::shared_ptr<client::Link>> {
    ++dialled;
    return base::Error(base::ErrorCode::kConnect, "x");
  };

  const tui::Model m = InitialModel(startup);
  EXPECT_EQ(tui::screenSplash, m.screen);
  EXPECT_EQ(100, m.width);
  EXPECT_EQ(30, m.height);
  EXPECT_EQ("Änne", m.name.value);
  EXPECT_FALSE(m.name.masked);
  EXPECT_FALSE(m.name.digits);
  EXPECT_EQ("", m.password.value);
  EXPECT_TRUE(m.password.masked);
  EXPECT_EQ("", m.amount.value);
  EXPECT_TRUE(m.amount.digits);
  EXPECT_FALSE(m.amount.masked);
  EXPECT_EQ(nullptr, m.conn);
  EXPECT_TRUE(m.log.empty());
  EXPECT_EQ(0u, m.seq);
  EXPECT_EQ(0, m.hand);
  EXPECT_EQ("", m.notice);
  EXPECT_EQ(nullptr, m.state);

  ASSERT_TRUE(m.dial);
  EXPECT_FALSE(m.dial().ok());
  EXPECT_EQ(1, dialled);  // the start-up's dial function, not a copy of something else

  ASSERT_TRUE(m.now);
  // Two readings of the same clock bracket the model's own, so the check needs no fixed time.
  const auto before = term::Clock::now();
  const auto got = m.now();
  EXPECT_LE(before, got);
  EXPECT_LE(got, term::Clock::now());
}

}  // namespace
}  // namespace app
