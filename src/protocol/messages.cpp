#include "protocol/messages.h"

#include <array>
#include <utility>

#include "protocol/key_match.h"

namespace protocol {

namespace {

template <size_t I>
using Alternative = std::variant_alternative_t<I, Message>;

template <size_t... I>
constexpr std::array<MessageFactory, sizeof...(I)> MakeFactories(std::index_sequence<I...>) {
  return {MessageFactory{Alternative<I>::kType, []() -> Message { return Alternative<I>{}; }}...};
}

constexpr auto kFactories = MakeFactories(std::make_index_sequence<std::variant_size_v<Message>>{});

constexpr auto kTypeSlots = MakeKeySlots(
    std::apply([](const auto&... f) { return std::array<std::string_view, kFactories.size()>{f.type...}; },
               kFactories));
static_assert(kTypeSlots.bySize != 0, "no distinct slots for the type names");

}  // namespace

std::string_view Type(const Message& message) {
  return std::visit([](const auto& record) { return record.Type(); }, message);
}

std::span<const MessageFactory> messageFactories() { return kFactories; }

const MessageFactory* FindMessageFactory(std::string_view type) {
  if (type.empty()) return nullptr;
  // The slot picks the only candidate; the name must then match exactly.
  const size_t entry = kTypeSlots.field[kTypeSlots.Slot(type)];
  if (entry == 0 || kFactories[entry - 1].type != type) return nullptr;
  return &kFactories[entry - 1];
}

std::optional<Message> NewMessage(std::string_view type) {
  const MessageFactory* factory = FindMessageFactory(type);
  if (!factory) return std::nullopt;
  return factory->make();
}

}  // namespace protocol
