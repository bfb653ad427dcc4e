// Writing records and lines, driven by the field tables.
#include <string>
#include <tuple>
#include <variant>

#include "protocol/codec.h"
#include "protocol/fields.h"
#include "protocol/json_write.h"

namespace protocol {

namespace {

bool IsZero(int64_t v) { return v == 0; }
bool IsZero(bool v) { return !v; }
bool IsZero(const std::string& v) { return v.empty(); }
template <class T>
bool IsZero(const List<T>& v) {
  // An absent list and an empty one both count as zero, so a kNonZero list is left out in either
  // case, while a kAlways list still shows the difference as null or [].
  return !v || v->empty();
}

void WriteValue(std::string& out, int64_t v) { AppendJsonInt(out, v); }
void WriteValue(std::string& out, bool v) { out += v ? "true" : "false"; }
void WriteValue(std::string& out, const std::string& v) { AppendJsonString(out, v); }
// Declared ahead because lists and records nest: the list overload calls the record one for its
// items before that is defined.
template <class T>
void WriteValue(std::string& out, const List<T>& v);
template <Record R>
void WriteValue(std::string& out, const R& record);

template <class T>
void WriteValue(std::string& out, const List<T>& v) {
  if (!v) {
    out += "null";
    return;
  }
  out.push_back('[');
  bool first = true;
  for (const T& item : *v) {
    if (!first) out.push_back(',');
    first = false;
    WriteValue(out, item);
  }
  out.push_back(']');
}

// All fields of one record share `first`, which is cleared only once a field is really written. A
// field left out therefore leaves no stray comma, even when it comes first.
template <class R, class M>
void WriteField(std::string& out, const R& record, const Field<R, M>& field, bool& first) {
  const M& value = record.*field.member;
  // The test is made at compile time because IsZero has no overload for a record.
  if constexpr (!Record<M>) {  // a nested record is always written
    if (field.presence == Presence::kNonZero && IsZero(value)) return;
  }
  if (!first) out.push_back(',');
  first = false;
  out.push_back('"');
  out += field.key;  // keys are plain ASCII without anything to escape
  out += "\":";
  WriteValue(out, value);
}

template <Record R>
void WriteValue(std::string& out, const R& record) {
  out.push_back('{');
  bool first = true;
  // The comma fold runs left to right, so members come out in table order; an empty table gives
  // "{}".
  std::apply([&](const auto&... field) { (WriteField(out, record, field, first), ...); },
             Fields<R>());
  out.push_back('}');
}

void AppendRecord(std::string& out, const Message& message) {
  std::visit([&](const auto& record) { WriteValue(out, record); }, message);
}

}  // namespace

std::string EncodeRecord(const Message& message) {
  std::string out;
  AppendRecord(out, message);
  return out;
}

// A seq or hand of 0 is left out, but "d" is always written, as {} for a record without fields.
// With seq 7 and hand 0 the members are "t", "seq":7 and "d". Line breaks inside strings are
// escaped, so the only raw newline is the one that ends the line.
std::string EncodeLine(uint64_t seq, int64_t hand, const Message& message) {
  std::string out;
  out.reserve(64);
  out += "{\"t\":";
  AppendJsonString(out, Type(message));
  if (seq != 0) {
    out += ",\"seq\":";
    AppendJsonUint(out, seq);
  }
  if (hand != 0) {
    out += ",\"hand\":";
    AppendJsonInt(out, hand);
  }
  out += ",\"d\":";
  AppendRecord(out, message);
  out += "}\n";
  return out;
}

base::Status Encode(Writer& writer, uint64_t seq, int64_t hand, const Message& message) {
  return writer.Write(EncodeLine(seq, hand, message));
}

}  // namespace protocol
