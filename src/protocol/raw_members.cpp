/*
 * Cuts the raw text of member values out of a JSON object by tracking only strings, brackets and
 * commas. Value moves a cursor forward from member to member, using NextDelimiter to pass whole
 * members and SkipString to pass keys. The cursor does not go back, which is why indices must
 * increase.
 */
#include "protocol/raw_members.h"

#include <array>
#include <cassert>
#include <cstdint>

namespace protocol {

namespace {

enum Class : uint8_t { kPlain, kSpace, kQuote, kBackslash, kOpen, kClose, kComma };

constexpr std::array<uint8_t, 256> MakeTokenClasses() {
  std::array<uint8_t, 256> c{};
  c[' '] = c['\t'] = c['\n'] = c['\r'] = kSpace;
  c['"'] = kQuote;
  c['\\'] = kBackslash;
  c['{'] = c['['] = kOpen;
  c['}'] = c[']'] = kClose;
  c[','] = kComma;
  return c;
}
constexpr std::array<uint8_t, 256> kTokenClass = MakeTokenClasses();

}  // namespace

RawMembers::RawMembers(std::string_view text) : text_(text) {
  pos_ = SkipWhitespace(0) + 1;  // past the opening brace
}

size_t RawMembers::SkipWhitespace(size_t pos) const {
  while (pos < text_.size() && kTokenClass[static_cast<uint8_t>(text_[pos])] == kSpace) ++pos;
  return pos;
}

size_t RawMembers::TrimWhitespace(size_t end) const {
  while (end > 0 && kTokenClass[static_cast<uint8_t>(text_[end - 1])] == kSpace) --end;
  return end;
}

size_t RawMembers::SkipString(size_t pos) const {
  for (++pos; pos < text_.size(); ++pos) {
    const uint8_t cls = kTokenClass[static_cast<uint8_t>(text_[pos])];
    if (cls == kBackslash) {
      // Steps over the escaped character, so an escaped quote does not end the string.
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
    switch (kTokenClass[static_cast<uint8_t>(text_[pos])]) {
      case kQuote:
        // SkipString already returns the position after the closing quote, so the increment below
        // must be skipped.
        pos = SkipString(pos);
        continue;
      case kOpen:
        ++depth;
        break;
      case kClose:
        // At depth 0 this bracket closes the enclosing object itself, which ends its last member.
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

std::string_view RawMembers::Value(size_t index, size_t count) {
  assert(index >= next_);
  for (; next_ < index; ++next_) pos_ = NextDelimiter(pos_) + 1;
  // Key, colon, value: the key is a string, so the colon is the first one
  // after it.
  size_t begin = SkipString(SkipWhitespace(pos_));
  begin = SkipWhitespace(SkipWhitespace(begin) + 1);
  size_t end;
  // For {"a": 7 } of size 9, the brace is at 8, and trimming from there gives end 7; with begin at
  // 6 the result is "7".
  if (index + 1 == count) {
    // The last member's value ends where the object's closing brace begins.
    end = TrimWhitespace(TrimWhitespace(text_.size()) - 1);
    pos_ = text_.size();
  } else {
    const size_t delimiter = NextDelimiter(begin);
    end = TrimWhitespace(delimiter);
    // Leaves the cursor just past the comma, where the next member starts.
    pos_ = delimiter + 1;
  }
  ++next_;
  return text_.substr(begin, end > begin ? end - begin : 0);
}

}  // namespace protocol
