// The source text of member values in one JSON object that the parser has
// already accepted, so that no syntax checks are needed here.
#pragma once

#include <cstddef>
#include <string_view>

namespace protocol {

class RawMembers {
 public:
  // `text`: exactly one object, with whitespace around it allowed.
  explicit RawMembers(std::string_view text);

  // The text of the value of the member at `index` (0-based, in document
  // order), without the whitespace around it. `count` is the number of
  // members in the object; the last one is found without scanning it. Calls
  // must ask for increasing indices.
  std::string_view Value(size_t index, size_t count);

 private:
  size_t SkipWhitespace(size_t pos) const;
  size_t TrimWhitespace(size_t end) const;  // back over whitespace before end
  size_t SkipString(size_t pos) const;      // pos at the opening quote
  // The first comma or closing bracket from pos on that is neither inside a
  // string nor inside a nested value.
  size_t NextDelimiter(size_t pos) const;

  std::string_view text_;
  size_t pos_;  // the start of member next_ (after the brace or comma)
  size_t next_ = 0;
};

}  // namespace protocol
