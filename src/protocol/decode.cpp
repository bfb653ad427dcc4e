// Reading lines and records, driven by the field tables, over simdjson's DOM.
#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/quote.h"
#include "protocol/codec.h"
#include "protocol/fields.h"
#include "protocol/key_match.h"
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

// The deepest nesting of objects and arrays a line may have, the envelope
// itself counted as the first level.
constexpr size_t kMaxDepth = 10000;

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
    char buf[24] = "[";
    char* end = std::to_chars(buf + 1, buf + sizeof buf - 1, index).ptr;
    *end++ = ']';
    path_.emplace_back(buf, end);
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

// ---- values ---------------------------------------------------------------

bool ReadValue(dom::element e, int64_t& v, ReadError& err) {
  // INT64 only: the parser keeps integers above the signed range as UINT64.
  if (e.get_int64().get(v) == simdjson::SUCCESS) return true;
  return e.is_null() || err.Fail(kWantInt);
}

bool ReadValue(dom::element e, uint64_t& v, ReadError& err) {
  switch (e.type()) {
    case Kind::INT64: {
      const int64_t signed_value = e.get_int64().value_unsafe();
      if (signed_value < 0) return err.Fail(kWantUint);
      v = static_cast<uint64_t>(signed_value);
      return true;
    }
    case Kind::UINT64:
      v = e.get_uint64().value_unsafe();
      return true;
    case Kind::NULL_VALUE:
      return true;
    default:
      return err.Fail(kWantUint);
  }
}

bool ReadValue(dom::element e, bool& v, ReadError& err) {
  if (e.get_bool().get(v) == simdjson::SUCCESS) return true;
  return e.is_null() || err.Fail(kWantBool);
}

bool ReadValue(dom::element e, std::string& v, ReadError& err) {
  std::string_view text;
  if (e.get_string().get(text) == simdjson::SUCCESS) {
    v.assign(text.data(), text.size());
    return true;
  }
  return e.is_null() || err.Fail(kWantText);
}

template <class T>
bool ReadValue(dom::element e, List<T>& v, ReadError& err);
template <Record R>
bool ReadValue(dom::element e, R& record, ReadError& err);

// A list is replaced whole; a null entry is the entry's zero value. The list
// is filled where it stays: a failed read ends the whole line, so nothing
// half read is ever seen.
template <class T>
bool ReadValue(dom::element e, List<T>& v, ReadError& err) {
  switch (e.type()) {
    case Kind::NULL_VALUE:
      v.reset();
      return true;
    case Kind::ARRAY:
      break;
    default:
      return err.Fail(kWantList);
  }
  const dom::array array = e.get_array().value_unsafe();
  std::vector<T>& items = v.emplace();
  items.reserve(array.size());
  // Each entry starts as a copy of an empty one and is read where it stays:
  // emplace_back() would value-initialise, which zero-fills the whole record
  // first, and reading into a local would cost a move.
  const T empty;
  for (dom::element item : array) {
    if (!ReadValue(item, items.emplace_back(empty), err)) return err.At(items.size() - 1);
  }
  return true;
}

// ---- records --------------------------------------------------------------

// Reads the members of `object` over `record` in document order: each name
// is looked for in the record's field table; unknown names are skipped, a
// repeated name is read again over the same field.
template <Record R>
bool ReadObject(dom::object object, R& record, ReadError& err) {
  for (const dom::key_value_pair& member : object) {
    bool ok = true;
    std::string_view failed;
    std::apply(
        [&](const auto&... field) {
          // The first field whose key matches takes the value.
          (void)((KeyMatches(field.key, member.key) &&
                  (ok = ReadValue(member.value, record.*field.member, err), failed = field.key,
                   true)) ||
                 ...);
        },
        Fields<R>());
    if (!ok) return err.In(failed);
  }
  return true;
}

template <Record R>
bool ReadValue(dom::element e, R& record, ReadError& err) {
  switch (e.type()) {
    case Kind::OBJECT:
      return ReadObject(e.get_object().value_unsafe(), record, err);
    case Kind::NULL_VALUE:
      return true;
    default:
      return err.Fail(kWantObject);
  }
}

// ---- the envelope ---------------------------------------------------------

struct RecordSource {
  bool present = false;   // a "d" member was read
  dom::element value;     // the last "d"
  std::string_view text;  // its source text
};

// Reads the envelope members of `root`, whose source text is `text`.
bool ReadEnvelope(dom::element root, std::string_view text, Envelope& env, RecordSource& d,
                  ReadError& err) {
  switch (root.type()) {
    case Kind::OBJECT:
      break;
    case Kind::NULL_VALUE:
      return true;
    default:
      return err.Fail(kWantObject);
  }
  const dom::object object = root.get_object().value_unsafe();
  // The size saturates for huge objects; then the last member is not known.
  const size_t size = object.size();
  const size_t count = size < 0xFFFFFF ? size : SIZE_MAX;
  RawMembers raw(text);
  size_t index = 0;
  for (const dom::key_value_pair& member : object) {
    if (KeyMatches("t", member.key)) {
      if (!ReadValue(member.value, env.T, err)) return err.In("t");
    } else if (KeyMatches("seq", member.key)) {
      if (!ReadValue(member.value, env.Seq, err)) return err.In("seq");
      // The parser reads -0 as 0; an unsigned number takes no sign at all.
      if (env.Seq == 0 && member.value.is_int64() && raw.Value(index, count).starts_with('-')) {
        err.Fail(kWantUint);
        return err.In("seq");
      }
    } else if (KeyMatches("hand", member.key)) {
      if (!ReadValue(member.value, env.Hand, err)) return err.In("hand");
    } else if (KeyMatches("d", member.key)) {
      d = {true, member.value, raw.Value(index, count)};
    }
    ++index;
  }
  return true;
}

// Reads the record of `d` over `message`, which is still empty.
bool ReadRecord(const RecordSource& d, Message& message, ReadError& err) {
  if (!d.present || d.value.is_null()) return true;
  if (!d.value.is_object()) {
    err.Fail(kWantObject);
    return err.In("d");
  }
  const dom::object object = d.value.get_object().value_unsafe();
  const bool ok =
      std::visit([&](auto& record) { return ReadObject(object, record, err); }, message);
  return ok || err.In("d");
}

std::string SyntaxText(simdjson::error_code code) {
  std::string_view what;
  switch (code) {
    case simdjson::EMPTY:
      what = "leere Zeile";
      break;
    case simdjson::TAPE_ERROR:
      what = "fehlerhafter Aufbau";
      break;
    case simdjson::DEPTH_ERROR:
      what = "zu tief verschachtelt";
      break;
    case simdjson::STRING_ERROR:
      what = "fehlerhafter Text";
      break;
    case simdjson::UNCLOSED_STRING:
      what = "nicht abgeschlossener Text";
      break;
    case simdjson::UNESCAPED_CHARS:
      what = "Steuerzeichen in einem Text";
      break;
    case simdjson::UTF8_ERROR:
      what = "ungültiges UTF-8 außerhalb eines Textes";
      break;
    case simdjson::NUMBER_ERROR:
      what = "fehlerhafte Zahl";
      break;
    case simdjson::T_ATOM_ERROR:
    case simdjson::F_ATOM_ERROR:
    case simdjson::N_ATOM_ERROR:
      what = "unbekanntes Wort";
      break;
    default:
      what = simdjson::error_message(code);
      break;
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

  // The record is read where the result keeps it, not moved there after.
  Decoded out{Envelope{}, Message{}};
  if (root.error()) {
    out.Msg = base::Error(base::ErrorCode::kSyntax, SyntaxText(root.error()));
    return out;
  }
  ReadError err;
  RecordSource d;
  if (!ReadEnvelope(root.value_unsafe(), text, out.Env, d, err)) {
    out.Msg = err.ToError();
  } else if (const MessageFactory* factory = FindMessageFactory(out.Env.T); !factory) {
    out.Msg = base::Error(base::ErrorCode::kUnknownType,
                          std::string(kUnknownTypeText) + ": " + base::Quote(out.Env.T));
  } else {
    Message& message = *out.Msg;
    message = factory->make();
    if (!ReadRecord(d, message, err)) out.Msg = err.ToError();
  }
  // Copied last, once the record holds what it allocates.
  out.Env.D = d.text;
  return out;
}

Decoded Decode(std::string_view line) { return Decoder().Decode(line); }

}  // namespace protocol
