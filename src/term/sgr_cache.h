// The effects of the SGR sequences a view uses: a view uses a handful of
// styles over and over, so each distinct sequence is parsed once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "term/color_profile.h"
#include "term/memo_table.h"
#include "term/pen.h"

namespace term {

// The parameters of an SGR sequence of up to kBytes bytes as three words,
// zero past the end (parameter bytes never are): a key hashed and compared a
// word at a time.
struct SgrKey {
  static constexpr size_t kWords = 3;
  static constexpr size_t kBytes = 8 * kWords;
  uint64_t words[kWords] = {};

  uint64_t Hash() const {
    return ((words[0] * 0x9E3779B97F4A7C15ull) ^ (words[1] * 0xC2B2AE3D27D4EB4Full) ^
            (words[2] * 0x165667B19E3779F9ull)) *
           0x9E3779B97F4A7C15ull;
  }
  friend bool operator==(const SgrKey&, const SgrKey&) = default;
};

class SgrCache {
 public:
  const SgrEffect& Lookup(std::string_view params, ColorProfile profile) {
    if (params.size() > SgrKey::kBytes) {
      uncached_ = ParseSgr(params, profile);
      return uncached_;
    }
    if (profile != profile_) {
      effects_.Clear();
      profile_ = profile;
    }
    SgrKey key;
    std::memcpy(key.words, params.data(), params.size());
    return effects_.Get(key, key.Hash(), [&] { return ParseSgr(params, profile); });
  }

 private:
  MemoTable<SgrKey, SgrEffect, 256> effects_;
  ColorProfile profile_ = ColorProfile::kTrueColor;
  SgrEffect uncached_;
};

}  // namespace term
