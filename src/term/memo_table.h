// A fixed-size table for remembering results that repeat, such as what a
// screen's few styles turn into: open addressing, a key looked for in a short
// run of slots from where its hash points. When that run is full, the first
// slot of it is taken over, so the table never grows and a working set well
// below its size stays in it whole.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace term {

template <typename Key, typename Value, size_t kSlots>
class MemoTable {
  static_assert(kSlots >= 8 && (kSlots & (kSlots - 1)) == 0);

 public:
  // The value kept for key; make() works it out when there is none. `hash`
  // must mix all of the key into its top bits.
  template <typename Make>
  const Value& Get(const Key& key, uint64_t hash, Make&& make) {
    const size_t home = static_cast<size_t>(hash >> (64 - kBits));
    for (size_t probe = 0; probe < kRun; ++probe) {
      Slot& slot = slots_[(home + probe) & (kSlots - 1)];
      if (!slot.used) return Put(slot, key, make);
      if (slot.key == key) return slot.value;
    }
    return Put(slots_[home], key, make);
  }

  void Clear() {
    for (Slot& slot : slots_) slot.used = false;
  }

 private:
  static constexpr int kBits = std::countr_zero(kSlots);
  static constexpr size_t kRun = 4;

  struct Slot {
    Key key{};
    bool used = false;
    Value value{};
  };

  template <typename Make>
  static const Value& Put(Slot& slot, const Key& key, Make& make) {
    slot.key = key;
    slot.used = true;
    slot.value = make();
    return slot.value;
  }

  std::array<Slot, kSlots> slots_{};
};

}  // namespace term
