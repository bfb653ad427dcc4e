// Finding the field of a JSON member name: without regard to the case of
// ASCII letters, in one probe, for the tables of fields.h.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "protocol/fields.h"

namespace protocol {

// Keys match without regard to the case of ASCII letters; nothing else folds.
// The keys of the tables are letters only, up to 16 of them, so a member name
// matches when each of its bytes ORed with 0x20 equals the key's lower-case
// byte: only the two cases of a letter do that. Names are compared in two
// words, loaded from the front and from the back.
class FoldedKey {
 public:
  constexpr explicit FoldedKey(std::string_view key) : size_(key.size()) {
    char lower[16] = {};
    for (size_t i = 0; i < key.size(); ++i) lower[i] = static_cast<char>(key[i] | 0x20);
    Pack(lower, size_, front_, back_);
    front_ |= Mask();
    back_ |= Mask();
  }

  bool Matches(std::string_view name) const {
    if (name.size() != size_) return false;
    uint64_t front, back;
    Pack(name.data(), size_, front, back);
    return (((front | Mask()) ^ front_) | ((back | Mask()) ^ back_)) == 0;
  }

  static constexpr bool Valid(std::string_view key) {
    if (key.empty() || key.size() > 16) return false;
    for (char c : key) {
      if ((c | 0x20) < 'a' || (c | 0x20) > 'z') return false;
    }
    return true;
  }

 private:
  template <size_t N>
  using Word = std::conditional_t<
      N == 8, uint64_t,
      std::conditional_t<N == 4, uint32_t, std::conditional_t<N == 2, uint16_t, uint8_t>>>;

  // The N bytes at p as a little-endian number.
  template <size_t N>
  static constexpr uint64_t Load(const char* p) {
    if (!std::is_constant_evaluated() && std::endian::native == std::endian::little) {
      Word<N> v;
      std::memcpy(&v, p, N);
      return v;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < N; ++i) v |= uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    return v;
  }

  // Two words that cover the n bytes at p, overlapping when n is not a
  // multiple of the word size; nothing outside the n bytes is read.
  static constexpr void Pack(const char* p, size_t n, uint64_t& front, uint64_t& back) {
    if (n >= 8) {
      front = Load<8>(p);
      back = Load<8>(p + n - 8);
    } else if (n >= 4) {
      front = Load<4>(p);
      back = Load<4>(p + n - 4);
    } else {
      front = Load<1>(p);
      back = n >= 2 ? Load<2>(p + n - 2) : 0;
    }
  }

  constexpr uint64_t Mask() const {
    if (size_ >= 8) return 0x2020202020202020;
    if (size_ >= 4) return 0x20202020;
    return 0x2020;
  }

  size_t size_;
  uint64_t front_ = 0;
  uint64_t back_ = 0;
};

template <Record R>
inline constexpr auto kKeys = std::apply(
    [](const auto&... field) {
      return std::array<std::string_view, sizeof...(field)>{field.key...};
    },
    Fields<R>());

template <Record R>
inline constexpr auto kFoldedKeys = std::apply(
    [](const auto&... field) {
      return std::array<FoldedKey, sizeof...(field)>{FoldedKey(field.key)...};
    },
    Fields<R>());

template <Record R>
constexpr bool AllKeysValid() {
  for (std::string_view key : kKeys<R>) {
    if (!FoldedKey::Valid(key)) return false;
  }
  return true;
}

// The entry of a name in one probe: a hash of the name's length and of its
// first, second and last letters, folded, picks a slot; the slot's key is then
// compared in full. The factors are chosen at compile time so that the keys of
// a table take distinct slots.
struct KeySlots {
  static constexpr size_t kSize = 64;
  size_t bySize = 0, byFirst = 0, bySecond = 0;
  std::array<uint8_t, kSize> field{};  // key index + 1; 0 for none

  constexpr size_t Slot(std::string_view name) const {
    const auto fold = [&](size_t i) { return static_cast<unsigned char>(name[i] | 0x20); };
    return (name.size() * bySize + fold(0) * byFirst + fold(name.size() > 1 ? 1 : 0) * bySecond +
            fold(name.size() - 1)) %
           kSize;
  }
};

// Slots for non-empty keys, or bySize 0 when no factors keep them apart.
template <size_t N>
constexpr KeySlots MakeKeySlots(const std::array<std::string_view, N>& keys) {
  for (size_t bySecond = 0; bySecond < 8; ++bySecond) {
    for (size_t bySize = 1; bySize < KeySlots::kSize; ++bySize) {
      for (size_t byFirst = 1; byFirst < KeySlots::kSize; ++byFirst) {
        KeySlots slots{bySize, byFirst, bySecond, {}};
        bool distinct = true;
        for (size_t i = 0; i < N && distinct; ++i) {
          uint8_t& entry = slots.field[slots.Slot(keys[i])];
          distinct = entry == 0;
          entry = static_cast<uint8_t>(i + 1);
        }
        if (distinct) return slots;
      }
    }
  }
  return {};  // not reached for tables of a few keys; users check bySize
}

template <Record R>
inline constexpr KeySlots kKeySlots = MakeKeySlots(kKeys<R>);

// The index of the field that `name` fills, or kFieldCount<R>.
template <Record R>
size_t FindField(std::string_view name) {
  if (name.empty()) return kFieldCount<R>;
  const size_t entry = kKeySlots<R>.field[kKeySlots<R>.Slot(name)];
  if (entry == 0 || !kFoldedKeys<R>[entry - 1].Matches(name)) return kFieldCount<R>;
  return entry - 1;
}

// Calls f with the field index as a compile-time constant, through a switch,
// so that the code for each field is inlined at its case.
#define POKER_FIELD_CASE(i)                          \
  case i:                                            \
    if constexpr (i < kFieldCount<R>) {              \
      return f(std::integral_constant<size_t, i>{}); \
    }                                                \
    return false;

template <Record R, class F>
[[gnu::always_inline]] inline bool WithField(size_t index, F&& f) {
  static_assert(kFieldCount<R> <= 16, "more cases needed below");
  switch (index) {
    POKER_FIELD_CASE(0)
    POKER_FIELD_CASE(1) POKER_FIELD_CASE(2) POKER_FIELD_CASE(3) POKER_FIELD_CASE(4)
        POKER_FIELD_CASE(5) POKER_FIELD_CASE(6) POKER_FIELD_CASE(7) POKER_FIELD_CASE(8)
            POKER_FIELD_CASE(9) POKER_FIELD_CASE(10) POKER_FIELD_CASE(11) POKER_FIELD_CASE(12)
                POKER_FIELD_CASE(13) POKER_FIELD_CASE(14) POKER_FIELD_CASE(15) default
        : return false;
  }
}
#undef POKER_FIELD_CASE

}  // namespace protocol
