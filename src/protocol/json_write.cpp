/*
 * Appends single strings and integers to the caller's output as JSON text. For a string, a table
 * lookup sorts each byte: plain bytes gather into a run that is copied in one go, and any other
 * byte first flushes the run, then is escaped or decoded as UTF-8. Nothing is cleared or kept
 * between calls, so a whole line can be built up piece by piece.
 */
#include "protocol/json_write.h"

#include <array>
#include <charconv>

#include "base/utf8.h"

namespace protocol {

namespace {

// What each byte needs: 0 copied as it is, 1 escaped, 2 start of a multi-byte
// sequence (or a bad byte).
constexpr std::array<uint8_t, 256> MakeEscapeClasses() {
  std::array<uint8_t, 256> c{};
  for (int b = 0; b < 0x20; ++b) c[b] = 1;
  c['"'] = c['\\'] = c['<'] = c['>'] = c['&'] = 1;
  for (int b = 0x80; b < 0x100; ++b) c[b] = 2;
  return c;
}
constexpr std::array<uint8_t, 256> kEscapeClass = MakeEscapeClasses();

constexpr char kHex[] = "0123456789abcdef";

void AppendEscape(std::string& out, unsigned char b) {
  switch (b) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default: {
      const char u[6] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 0xF]};
      out.append(u, sizeof u);
    }
  }
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view s) {
  out.push_back('"');
  size_t run = 0;  // start of the bytes not yet copied
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const uint8_t cls = kEscapeClass[b];
    if (cls == 0) {
      ++i;
      continue;
    }
    out.append(s.data() + run, i - run);
    if (cls == 1) {
      AppendEscape(out, b);
      ++i;
    } else {
      const base::Rune r = base::DecodeRune(s.substr(i));
      if (!r.valid) {
        out += "\\ufffd";
      } else if (r.cp == 0x2028) {
        out += "\\u2028";
      } else if (r.cp == 0x2029) {
        out += "\\u2029";
      } else {
        out.append(s.data() + i, r.size);
      }
      // The size must be at least 1 for an invalid sequence too, or the loop would not advance.
      i += r.size;
    }
    run = i;
  }
  out.append(s.data() + run, s.size() - run);
  out.push_back('"');
}

void AppendJsonInt(std::string& out, int64_t v) {
  // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
  // room.
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

void AppendJsonUint(std::string& out, uint64_t v) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

}  // namespace protocol
