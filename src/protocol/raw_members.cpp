#include "protocol/raw_members.h"

#include <cassert>

namespace protocol {

namespace {

bool IsWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

RawMembers::RawMembers(std::string_view text) : text_(text) {
  pos_ = SkipWhitespace(0) + 1;  // past the opening brace
}

size_t RawMembers::SkipWhitespace(size_t pos) const {
  while (pos < text_.size() && IsWhitespace(text_[pos])) ++pos;
  return pos;
}

size_t RawMembers::SkipString(size_t pos) const {
  for (++pos; pos < text_.size(); ++pos) {
    if (text_[pos] == '\\') {
      ++pos;
    } else if (text_[pos] == '"') {
      return pos + 1;
    }
  }
  return text_.size();
}

size_t RawMembers::SkipValue(size_t pos) const {
  if (pos >= text_.size()) return pos;
  const char first = text_[pos];
  if (first == '"') return SkipString(pos);
  if (first != '{' && first != '[') {
    while (pos < text_.size() && !IsWhitespace(text_[pos]) && text_[pos] != ',' &&
           text_[pos] != '}' && text_[pos] != ']') {
      ++pos;
    }
    return pos;
  }
  size_t depth = 0;
  while (pos < text_.size()) {
    const char c = text_[pos];
    if (c == '"') {
      pos = SkipString(pos);
      continue;
    }
    if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      if (--depth == 0) return pos + 1;
    }
    ++pos;
  }
  return pos;
}

size_t RawMembers::ValueStart(size_t pos) const {
  pos = SkipString(SkipWhitespace(pos));
  pos = SkipWhitespace(pos) + 1;  // past the colon
  return SkipWhitespace(pos);
}

std::string_view RawMembers::Value(size_t index, size_t count) {
  assert(index >= next_);
  while (next_ < index) {
    pos_ = SkipWhitespace(SkipValue(ValueStart(pos_))) + 1;  // past the comma
    ++next_;
  }
  const size_t begin = ValueStart(pos_);
  size_t end;
  if (index + 1 == count) {
    // The last member's value ends where the object's closing brace begins.
    end = text_.size();
    while (end > begin && IsWhitespace(text_[end - 1])) --end;
    --end;  // the closing brace
    while (end > begin && IsWhitespace(text_[end - 1])) --end;
    pos_ = text_.size();
  } else {
    end = SkipValue(begin);
    pos_ = SkipWhitespace(end) + 1;
  }
  ++next_;
  return text_.substr(begin, end - begin);
}

}  // namespace protocol
