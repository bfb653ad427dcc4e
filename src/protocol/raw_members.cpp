#include "protocol/raw_members.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace protocol {

namespace {

enum Class : uint8_t { kPlain, kSpace, kQuote, kBackslash, kOpen, kClose, kComma };

constexpr std::array<uint8_t, 256> MakeClasses() {
  std::array<uint8_t, 256> c{};
  c[' '] = c['\t'] = c['\n'] = c['\r'] = kSpace;
  c['"'] = kQuote;
  c['\\'] = kBackslash;
  c['{'] = c['['] = kOpen;
  c['}'] = c[']'] = kClose;
  c[','] = kComma;
  return c;
}
constexpr std::array<uint8_t, 256> kClass = MakeClasses();

#if defined(__SSE2__)
// 64 bytes and, for a byte value, the bit mask of where it occurs in them.
struct Block {
  explicit Block(const char* p) {
    for (int i = 0; i < 4; ++i)
      v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
  }
  uint64_t Where(char c) const {
    const __m128i k = _mm_set1_epi8(c);
    uint64_t bits = 0;
    for (int i = 0; i < 4; ++i) {
      bits |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v[i], k)))}
              << (16 * i);
    }
    return bits;
  }
  __m128i v[4];
};
#endif

// Each bit set from a set bit of `x` up to the next one, that one excluded:
// over quote positions, the bytes inside strings when no quote is escaped.
uint64_t PrefixXor(uint64_t x) {
  for (int shift = 1; shift < 64; shift *= 2) x ^= x << shift;
  return x;
}

}  // namespace

RawMembers::RawMembers(std::string_view text) : text_(text) {
  pos_ = SkipWhitespace(0) + 1;  // past the opening brace
}

size_t RawMembers::SkipWhitespace(size_t pos) const {
  while (pos < text_.size() && kClass[static_cast<uint8_t>(text_[pos])] == kSpace) ++pos;
  return pos;
}

size_t RawMembers::TrimWhitespace(size_t end) const {
  while (end > 0 && kClass[static_cast<uint8_t>(text_[end - 1])] == kSpace) --end;
  return end;
}

size_t RawMembers::SkipString(size_t pos) const {
  for (++pos; pos < text_.size(); ++pos) {
    const uint8_t cls = kClass[static_cast<uint8_t>(text_[pos])];
    if (cls == kBackslash) {
      ++pos;
    } else if (cls == kQuote) {
      return pos + 1;
    }
  }
  return text_.size();
}

size_t RawMembers::NextDelimiter(size_t pos) const {
  size_t depth = 0;
  while (pos < text_.size()) {
    switch (kClass[static_cast<uint8_t>(text_[pos])]) {
      case kQuote:
        pos = SkipString(pos);
        continue;
      case kOpen:
        ++depth;
        break;
      case kClose:
        if (depth == 0) return pos;
        --depth;
        break;
      case kComma:
        if (depth == 0) return pos;
        break;
      default:
        break;
    }
    ++pos;
  }
  return pos;
}

// The members before the envelope's record are a few short scalars, so the
// record's value usually begins within 64 bytes: then masks of the quotes,
// commas and colons there find it without a loop over the bytes. Escapes and
// nested values before it are left to the byte scan.
size_t RawMembers::ValueStartInBlock(size_t index) {
#if defined(__SSE2__)
  if (text_.size() < 64 || pos_ > text_.size() - 64) return 0;
  const Block block(text_.data() + pos_);  // pos_ is never inside a string
  const uint64_t outside = ~PrefixXor(block.Where('"'));
  // The comma before member `index`, if it is not member next_ itself.
  uint64_t commas = block.Where(',') & outside;
  uint64_t comma = 0;
  for (size_t member = next_; member < index; ++member) {
    comma = commas & -commas;
    commas ^= comma;
    if (comma == 0) return 0;
  }
  // The member's key is a string, so its colon is the first one after the
  // comma outside strings.
  const uint64_t afterComma = comma == 0 ? ~uint64_t{0} : ~((comma << 1) - 1);
  const uint64_t colons = block.Where(':') & outside & afterComma;
  const uint64_t colon = colons & -colons;
  const uint64_t escapes = block.Where('\\');
  const uint64_t nesting =
      (block.Where('{') | block.Where('[') | block.Where('}') | block.Where(']')) & outside;
  if (colon == 0 || ((escapes | nesting) & (colon - 1)) != 0) return 0;
  const size_t base = pos_;
  if (comma != 0) pos_ = base + std::countr_zero(comma) + 1;
  next_ = index;
  return SkipWhitespace(base + std::countr_zero(colon) + 1);
#else
  (void)index;
  return 0;
#endif
}

std::string_view RawMembers::Value(size_t index, size_t count) {
  assert(index >= next_);
  size_t begin = ValueStartInBlock(index);
  if (begin == 0) {
    for (; next_ < index; ++next_) pos_ = NextDelimiter(pos_) + 1;
    // Key, colon, value: the key is a string, so the colon is the first one
    // after it.
    begin = SkipString(SkipWhitespace(pos_));
    begin = SkipWhitespace(SkipWhitespace(begin) + 1);
  }
  size_t end;
  if (index + 1 == count) {
    // The last member's value ends where the object's closing brace begins.
    end = TrimWhitespace(TrimWhitespace(text_.size()) - 1);
    pos_ = text_.size();
  } else {
    const size_t delimiter = NextDelimiter(begin);
    end = TrimWhitespace(delimiter);
    pos_ = delimiter + 1;
  }
  ++next_;
  return text_.substr(begin, end > begin ? end - begin : 0);
}

}  // namespace protocol
