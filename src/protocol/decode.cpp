// Reading lines and records, driven by the field tables, over simdjson's DOM.
#include <simdjson.h>

#include <algorithm>
#include <array>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "base/quote.h"
#include "protocol/codec.h"
#include "protocol/fields.h"
#include "protocol/mend.h"
#include "protocol/raw_members.h"

namespace protocol {

namespace {

namespace dom = simdjson::dom;
using Kind = dom::element_type;

constexpr std::string_view kWantInt = "ganze Zahl (64 Bit) erwartet";
constexpr std::string_view kWantUint = "ganze Zahl ohne Vorzeichen (64 Bit) erwartet";
constexpr std::string_view kWantText = "Text erwartet";
constexpr std::string_view kWantBool = "true oder false erwartet";
constexpr std::string_view kWantList = "Liste erwartet";
constexpr std::string_view kWantObject = "Objekt erwartet";

// Nesting the parser allows at most: enough for any line the connection takes.
constexpr size_t kMaxDepth = 1 << 16;

// A failed read: what was wrong and the member path to it, collected on the
// way back out ("d.seats[2].stack: ganze Zahl (64 Bit) erwartet").
class ReadError {
 public:
  bool Fail(std::string_view problem) {
    problem_ = problem;
    return false;
  }
  bool In(std::string_view key) {
    path_.emplace_back(key);
    return false;
  }
  bool At(size_t index) {
    path_.push_back("[" + std::to_string(index) + "]");
    return false;
  }

  base::Error ToError() const {
    std::string text;
    for (auto it = path_.rbegin(); it != path_.rend(); ++it) {
      if (!text.empty() && (*it)[0] != '[') text.push_back('.');
      text += *it;
    }
    if (!text.empty()) text += ": ";
    text += problem_;
    return base::Error(base::ErrorCode::kType, std::move(text));
  }

 private:
  std::string_view problem_;
  std::vector<std::string> path_;  // innermost first
};

// Keys match without regard to the case of ASCII letters; nothing else folds.
bool EqualFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x == y) continue;
    const unsigned char lower = x | 0x20;
    if (lower != (y | 0x20) || lower < 'a' || lower > 'z') return false;
  }
  return true;
}

// ---- values ---------------------------------------------------------------

bool ReadValue(dom::element e, int64_t& v, ReadError& err) {
  switch (e.type()) {
    case Kind::INT64: v = e.get_int64().value_unsafe(); return true;
    case Kind::NULL_VALUE: return true;
    default: return err.Fail(kWantInt);
  }
}

bool ReadValue(dom::element e, uint64_t& v, ReadError& err) {
  switch (e.type()) {
    case Kind::INT64: {
      const int64_t signed_value = e.get_int64().value_unsafe();
      if (signed_value < 0) return err.Fail(kWantUint);
      v = static_cast<uint64_t>(signed_value);
      return true;
    }
    case Kind::UINT64: v = e.get_uint64().value_unsafe(); return true;
    case Kind::NULL_VALUE: return true;
    default: return err.Fail(kWantUint);
  }
}

bool ReadValue(dom::element e, bool& v, ReadError& err) {
  switch (e.type()) {
    case Kind::BOOL: v = e.get_bool().value_unsafe(); return true;
    case Kind::NULL_VALUE: return true;
    default: return err.Fail(kWantBool);
  }
}

bool ReadValue(dom::element e, std::string& v, ReadError& err) {
  switch (e.type()) {
    case Kind::STRING: v = e.get_string().value_unsafe(); return true;
    case Kind::NULL_VALUE: return true;
    default: return err.Fail(kWantText);
  }
}

template <class T>
bool ReadValue(dom::element e, List<T>& v, ReadError& err);
template <Record R>
bool ReadValue(dom::element e, R& record, ReadError& err);

// A list is replaced whole; a null entry is the entry's zero value.
template <class T>
bool ReadValue(dom::element e, List<T>& v, ReadError& err) {
  switch (e.type()) {
    case Kind::NULL_VALUE: v.reset(); return true;
    case Kind::ARRAY: break;
    default: return err.Fail(kWantList);
  }
  const dom::array array = e.get_array().value_unsafe();
  std::vector<T> items;
  items.reserve(array.size());
  for (dom::element item : array) {
    if (!ReadValue(item, items.emplace_back(), err)) return err.At(items.size() - 1);
  }
  v = std::move(items);
  return true;
}

// ---- records --------------------------------------------------------------

template <Record R>
inline constexpr auto kKeys = std::apply(
    [](const auto&... field) { return std::array<std::string_view, sizeof...(field)>{field.key...}; },
    Fields<R>());

template <Record R, size_t... I>
bool ReadFieldAt(R& record, size_t index, dom::element value, ReadError& err,
                 std::index_sequence<I...>) {
  bool ok = true;
  ((index == I ? (ok = ReadValue(value, record.*(std::get<I>(Fields<R>()).member), err), true)
               : false) ||
   ...);
  return ok;
}

// Reads the members of `object` over `record` in document order: unknown
// names are skipped, a repeated name is read again over the same field.
template <Record R>
bool ReadObject(dom::object object, R& record, ReadError& err) {
  constexpr size_t n = kFieldCount<R>;
  if constexpr (n > 0) {
    size_t next = 0;  // members mostly come in table order: start looking there
    for (const dom::key_value_pair& member : object) {
      size_t index = n;
      for (size_t k = 0; k < n; ++k) {
        const size_t candidate = next + k < n ? next + k : next + k - n;
        if (EqualFold(kKeys<R>[candidate], member.key)) {
          index = candidate;
          break;
        }
      }
      if (index == n) continue;
      next = index + 1 < n ? index + 1 : 0;
      if (!ReadFieldAt(record, index, member.value, err, std::make_index_sequence<n>{})) {
        return err.In(kKeys<R>[index]);
      }
    }
  }
  return true;
}

template <Record R>
bool ReadValue(dom::element e, R& record, ReadError& err) {
  switch (e.type()) {
    case Kind::OBJECT: return ReadObject(e.get_object().value_unsafe(), record, err);
    case Kind::NULL_VALUE: return true;
    default: return err.Fail(kWantObject);
  }
}

// ---- the envelope ---------------------------------------------------------

struct RecordSource {
  bool present = false;  // a "d" member was read
  dom::element value;    // the last "d"
};

// Reads the envelope members of `root`, whose source text is `text`.
bool ReadEnvelope(dom::element root, std::string_view text, Envelope& env, RecordSource& d,
                  ReadError& err) {
  switch (root.type()) {
    case Kind::OBJECT: break;
    case Kind::NULL_VALUE: return true;
    default: return err.Fail(kWantObject);
  }
  const dom::object object = root.get_object().value_unsafe();
  // The size saturates for huge objects; then the last member is not known.
  const size_t size = object.size();
  const size_t count = size < 0xFFFFFF ? size : SIZE_MAX;
  RawMembers raw(text);
  size_t index = 0;
  for (const dom::key_value_pair& member : object) {
    if (EqualFold(member.key, "t")) {
      if (!ReadValue(member.value, env.T, err)) return err.In("t");
    } else if (EqualFold(member.key, "seq")) {
      if (!ReadValue(member.value, env.Seq, err)) return err.In("seq");
    } else if (EqualFold(member.key, "hand")) {
      if (!ReadValue(member.value, env.Hand, err)) return err.In("hand");
    } else if (EqualFold(member.key, "d")) {
      env.D = raw.Value(index, count);
      d = {true, member.value};
    }
    ++index;
  }
  return true;
}

std::string SyntaxText(simdjson::error_code code) {
  std::string_view what;
  switch (code) {
    case simdjson::EMPTY: what = "leere Zeile"; break;
    case simdjson::TAPE_ERROR: what = "fehlerhafter Aufbau"; break;
    case simdjson::DEPTH_ERROR: what = "zu tief verschachtelt"; break;
    case simdjson::STRING_ERROR: what = "fehlerhafter Text"; break;
    case simdjson::UNCLOSED_STRING: what = "nicht abgeschlossener Text"; break;
    case simdjson::UNESCAPED_CHARS: what = "Steuerzeichen in einem Text"; break;
    case simdjson::UTF8_ERROR: what = "ungültiges UTF-8 außerhalb eines Textes"; break;
    case simdjson::NUMBER_ERROR: what = "fehlerhafte Zahl"; break;
    case simdjson::T_ATOM_ERROR:
    case simdjson::F_ATOM_ERROR:
    case simdjson::N_ATOM_ERROR: what = "unbekanntes Wort"; break;
    default: what = simdjson::error_message(code); break;
  }
  return "kein gültiges JSON: " + std::string(what);
}

}  // namespace

struct Decoder::State {
  dom::parser parser;
  std::string mended;  // the line after MendTexts
  std::string parsed;  // the mended line after ReplaceHugeNumbers
};

Decoder::Decoder() : state_(std::make_unique<State>()) {}
Decoder::~Decoder() = default;
Decoder::Decoder(Decoder&&) noexcept = default;
Decoder& Decoder::operator=(Decoder&&) noexcept = default;

Decoded Decoder::Decode(std::string_view line) {
  dom::parser& parser = state_->parser;
  const auto parse = [&](std::string_view text) {
    auto result = parser.parse(text.data(), text.size());
    if (result.error() == simdjson::DEPTH_ERROR && parser.max_depth() < kMaxDepth) {
      const size_t depth = std::min(kMaxDepth, text.size() / 2 + 2);
      if (depth > parser.max_depth() && parser.allocate(text.size(), depth) == simdjson::SUCCESS) {
        result = parser.parse(text.data(), text.size());
      }
    }
    return result;
  };

  // The text the values' source is cut from: the line, or the line mended.
  std::string_view text = line;
  auto root = parse(line);
  const simdjson::error_code first = root.error();
  if (first == simdjson::UTF8_ERROR || first == simdjson::STRING_ERROR ||
      first == simdjson::NUMBER_ERROR) {
    MendTexts(line, state_->mended);
    text = state_->mended;
    state_->parsed = state_->mended;
    root = parse(ReplaceHugeNumbers(state_->parsed) ? state_->parsed : state_->mended);
  }

  Decoded out{Envelope{}, base::Error(base::ErrorCode::kSyntax, "")};
  if (root.error()) {
    out.Msg = base::Error(base::ErrorCode::kSyntax, SyntaxText(root.error()));
    return out;
  }
  ReadError err;
  RecordSource d;
  if (!ReadEnvelope(root.value_unsafe(), text, out.Env, d, err)) {
    out.Msg = err.ToError();
    return out;
  }
  std::optional<Message> message = NewMessage(out.Env.T);
  if (!message) {
    out.Msg = base::Error(base::ErrorCode::kUnknownType,
                          std::string(kUnknownTypeText) + ": " + base::Quote(out.Env.T));
    return out;
  }
  if (d.present && !d.value.is_null()) {
    if (!d.value.is_object()) {
      err.Fail(kWantObject);
      err.In("d");
      out.Msg = err.ToError();
      return out;
    }
    const dom::object object = d.value.get_object().value_unsafe();
    const bool ok =
        std::visit([&](auto& record) { return ReadObject(object, record, err); }, *message);
    if (!ok) {
      err.In("d");
      out.Msg = err.ToError();
      return out;
    }
  }
  out.Msg = std::move(*message);
  return out;
}

Decoded Decode(std::string_view line) { return Decoder().Decode(line); }

}  // namespace protocol
