/*
 * Builds a constant table with one entry per alternative of Message and answers lookups by type
 * name from it. The factories and their briefs are parallel arrays, so one index serves both;
 * NewMessage calls the factory that FindMessageFactory finds.
 */
#include "protocol/messages.h"

#include <array>
#include <cstdint>
#include <tuple>
#include <utility>

namespace protocol {

namespace {

template <size_t I>
using Alternative = std::variant_alternative_t<I, Message>;

template <size_t... I>
constexpr std::array<MessageFactory, sizeof...(I)> MakeFactories(std::index_sequence<I...>) {
  // The lambda captures nothing, which is what lets it convert to the plain function pointer in
  // MessageFactory.
  return {MessageFactory{Alternative<I>::kType, []() -> Message { return Alternative<I>{}; }}...};
}

constexpr auto kFactories = MakeFactories(std::make_index_sequence<std::variant_size_v<Message>>{});

// A name's length and first and last bytes in one number: a quick test that
// rules out nearly every other name before the full comparison.
constexpr uint32_t Brief(std::string_view name) {
  if (name.empty()) return 0;
  const auto byte = [](char c) { return static_cast<uint32_t>(static_cast<uint8_t>(c)); };
  // "sit" gives 3 << 16 | 0x73 << 8 | 0x74 = 0x037374.
  return static_cast<uint32_t>(name.size()) << 16 | byte(name.front()) << 8 | byte(name.back());
}

constexpr auto kBriefs = std::apply(
    [](const auto&... f) { return std::array<uint32_t, kFactories.size()>{Brief(f.type)...}; },
    kFactories);

}  // namespace

std::string_view Type(const Message& message) {
  return std::visit([](const auto& record) { return record.Type(); }, message);
}

std::span<const MessageFactory> messageFactories() { return kFactories; }

const MessageFactory* FindMessageFactory(std::string_view type) {
  const uint32_t brief = Brief(type);
  for (size_t i = 0; i < kFactories.size(); ++i) {
    // Different names can share a brief, so the full comparison has the last word.
    if (kBriefs[i] == brief && kFactories[i].type == type) return &kFactories[i];
  }
  return nullptr;
}

std::optional<Message> NewMessage(std::string_view type) {
  const MessageFactory* factory = FindMessageFactory(type);
  if (!factory) return std::nullopt;
  return factory->make();
}

}  // namespace protocol
