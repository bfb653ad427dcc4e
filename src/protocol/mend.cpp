#include "protocol/mend.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "base/utf8.h"

namespace protocol {

namespace {

// The value of four hex digits at s[i], or -1.
int Hex4(std::string_view s, size_t i) {
  if (i + 4 > s.size()) return -1;
  int v = 0;
  for (size_t k = i; k < i + 4; ++k) {
    const char c = s[k];
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      return -1;
    }
    v = v * 16 + d;
  }
  return v;
}

bool IsHigh(int cp) { return cp >= 0xD800 && cp <= 0xDBFF; }
bool IsLow(int cp) { return cp >= 0xDC00 && cp <= 0xDFFF; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNumberChar(char c) {
  return IsDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// The parts of a number literal that follows the JSON grammar exactly.
struct NumberParts {
  bool valid = false;
  bool negative = false;
  std::string_view integer;   // digits before the point
  std::string_view fraction;  // digits after the point
  std::string_view exponent;  // digits of the exponent, sign left out
  bool exponentNegative = false;
};

NumberParts SplitNumber(std::string_view s) {
  NumberParts p;
  size_t i = 0;
  const auto digits = [&]() {
    const size_t start = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    return s.substr(start, i - start);
  };
  if (i < s.size() && s[i] == '-') {
    p.negative = true;
    ++i;
  }
  p.integer = digits();
  if (p.integer.empty() || (p.integer.size() > 1 && p.integer[0] == '0')) return p;
  if (i < s.size() && s[i] == '.') {
    ++i;
    p.fraction = digits();
    if (p.fraction.empty()) return p;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) p.exponentNegative = s[i++] == '-';
    p.exponent = digits();
    if (p.exponent.empty()) return p;
  }
  p.valid = i == s.size();
  return p;
}

// Whether a well-formed literal lies beyond what the parser holds: an integer
// outside [-2^63, 2^64-1] or a number whose double would be infinite.
bool IsHuge(std::string_view literal, const NumberParts& p) {
  if (p.fraction.empty() && p.exponent.empty()) {
    uint64_t magnitude = 0;
    const auto res =
        std::from_chars(p.integer.data(), p.integer.data() + p.integer.size(), magnitude);
    if (res.ec == std::errc::result_out_of_range) return true;
    return p.negative && magnitude > (uint64_t{1} << 63);
  }
  double value = 0;
  const auto res = std::from_chars(literal.data(), literal.data() + literal.size(), value);
  if (res.ec != std::errc::result_out_of_range) return false;
  // Out of range is too large or too small; only too large is refused. The
  // decimal exponent of the first non-zero digit tells the two apart.
  const std::string_view digits[2] = {p.integer, p.fraction};
  int64_t lead = static_cast<int64_t>(p.integer.size()) - 1;
  bool found = false;
  for (std::string_view part : digits) {
    for (char c : part) {
      if (c != '0') {
        found = true;
        break;
      }
      --lead;
    }
    if (found) break;
  }
  if (!found) return false;
  int64_t exponent = 0;
  for (char c : p.exponent) {
    exponent = exponent * 10 + (c - '0');
    if (exponent > 1'000'000'000) break;  // far beyond any double either way
  }
  return lead + (p.exponentNegative ? -exponent : exponent) > 0;
}

}  // namespace

void MendTexts(std::string_view line, std::string& out) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  out.clear();
  out.reserve(line.size() + line.size() / 2);
  bool inString = false;
  for (size_t i = 0; i < line.size();) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (!inString) {
      out.push_back(static_cast<char>(c));
      inString = c == '"';
      ++i;
      continue;
    }
    if (c == '"') {
      out.push_back('"');
      inString = false;
      ++i;
    } else if (c == '\\') {
      const int cp = i + 1 < line.size() && line[i + 1] == 'u' ? Hex4(line, i + 2) : -1;
      if (IsHigh(cp) && i + 7 < line.size() && line[i + 6] == '\\' && line[i + 7] == 'u' &&
          IsLow(Hex4(line, i + 8))) {
        out.append(line.substr(i, 12));
        i += 12;
      } else if (IsHigh(cp) || IsLow(cp)) {
        out += "\\uFFFD";
        i += 6;
      } else {
        // Any other escape: the backslash and the byte after it, which
        // therefore never ends the string. A bad escape stays bad.
        out.append(line.substr(i, 2));
        i += 2;
      }
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
    } else {
      const base::Rune r = base::DecodeRune(line.substr(i));
      if (r.valid) {
        out.append(line.substr(i, r.size));
      } else {
        out += kReplacement;
      }
      i += r.size;
    }
  }
}

bool ReplaceHugeNumbers(std::string& text) {
  bool replaced = false;
  bool inString = false;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        i += 2;
        continue;
      }
      inString = c != '"';
      ++i;
    } else if (c == '"') {
      inString = true;
      ++i;
    } else if (c == '-' || IsDigit(c)) {
      size_t end = i;
      while (end < text.size() && IsNumberChar(text[end])) ++end;
      const std::string_view literal(text.data() + i, end - i);
      const NumberParts parts = SplitNumber(literal);
      if (parts.valid && IsHuge(literal, parts)) {
        // Every such literal has at least five characters (1e309).
        std::memset(text.data() + i, ' ', end - i);
        std::memcpy(text.data() + i, "0.5", 3);
        replaced = true;
      }
      i = end;
    } else {
      ++i;
    }
  }
  return replaced;
}

}  // namespace protocol
