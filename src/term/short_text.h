// A short text built on the stack: escape sequences and their parameters are
// put together here before they are compared or appended to the output.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace term {

class ShortText {
 public:
  // Room for the longest text built (every attribute and two 24-bit colours
  // are under 64 bytes); what goes beyond it is dropped.
  static constexpr size_t kRoom = 96;

  void Add(std::string_view s) {
    const size_t n = std::min(s.size(), kRoom - len_);
    std::memcpy(buf_ + len_, s.data(), n);
    len_ += n;
  }
  void Char(char c) {
    if (len_ < kRoom) buf_[len_++] = c;
  }
  void Int(int v) {
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof(digits), v).ptr;
    Add(std::string_view(digits, static_cast<size_t>(end - digits)));
  }
  // CSI n final, the count left out when it is 1.
  void Csi(int n, char final) {
    Add("\x1b[");
    if (n != 1) Int(n);
    Char(final);
  }
  std::string_view view() const { return std::string_view(buf_, len_); }
  size_t size() const { return len_; }
  bool empty() const { return len_ == 0; }

 private:
  char buf_[kRoom];
  size_t len_ = 0;
};

}  // namespace term
