#include "protocol/messages.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string_view>
#include <type_traits>

namespace protocol {
namespace {

constexpr std::string_view kCatalogue[] = {
    "register", "login",    "sit",       "leave", "action",      "refill",
    "pong",     "welcome",  "account",   "error", "handStarted", "playerActed",
    "street",   "showdown", "handEnded", "ping",  "state",
};

TEST(Registry, HoldsTheCatalogueInOrderWithEmptyRecords) {
  const auto factories = messageFactories();
  ASSERT_EQ(factories.size(), std::size(kCatalogue));
  for (size_t i = 0; i < factories.size(); ++i) {
    SCOPED_TRACE(kCatalogue[i]);
    EXPECT_EQ(factories[i].type, kCatalogue[i]);
    const Message made = factories[i].make();
    EXPECT_EQ(made.index(), i);  // the variant follows the catalogue too
    EXPECT_EQ(Type(made), kCatalogue[i]);
    // Empty: equal to the default record of its type.
    std::visit([&](const auto& record) { EXPECT_EQ(record, std::decay_t<decltype(record)>{}); },
               made);
  }
}

TEST(Registry, LookupIsExactAndCaseSensitive) {
  for (std::string_view name : kCatalogue) {
    SCOPED_TRACE(name);
    const std::optional<Message> m = NewMessage(name);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(Type(*m), name);
  }
  for (std::string_view name : {"State", "STATE", "state ", " state", "", "handstarted", "stat"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(NewMessage(name).has_value());
  }
}

}  // namespace
}  // namespace protocol
