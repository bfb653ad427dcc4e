#include "protocol/messages.h"

#include <array>
#include <utility>

namespace protocol {

namespace {

template <size_t I>
using Alternative = std::variant_alternative_t<I, Message>;

template <size_t... I>
constexpr std::array<MessageFactory, sizeof...(I)> MakeFactories(std::index_sequence<I...>) {
  return {MessageFactory{Alternative<I>::kType, []() -> Message { return Alternative<I>{}; }}...};
}

constexpr auto kFactories = MakeFactories(std::make_index_sequence<std::variant_size_v<Message>>{});

}  // namespace

std::string_view Type(const Message& message) {
  return std::visit([](const auto& record) { return record.Type(); }, message);
}

std::span<const MessageFactory> messageFactories() { return kFactories; }

std::optional<Message> NewMessage(std::string_view type) {
  for (const MessageFactory& factory : kFactories) {
    // The first letter rules out most names before the whole name is compared.
    if (factory.type.size() == type.size() && factory.type[0] == type[0] && factory.type == type) {
      return factory.make();
    }
  }
  return std::nullopt;
}

}  // namespace protocol
