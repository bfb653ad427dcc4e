/*
 * Turns program arguments into calls on an OptionSink and words the complaint and the usage
 * listing. ReadOptions goes left to right, asks the sink for the kind of each name and hands over
 * each value as soon as it is read, so options before a refusal or a help request are already
 * applied when it returns. A refusal comes back as data in an OptionError, which OptionComplaint
 * can turn into German text.
 */
#include "base/options.h"

#include <algorithm>
#include <iterator>

#include "base/quote.h"

namespace base {

namespace {

// Copies the views into strings, so the error does not depend on the lifetime of the arguments.
// operands keeps its default of 0.
OptionsRead Refuse(OptionError::Kind kind, std::string_view arg, std::string_view name,
                   std::string_view value = {}, std::string reason = {}) {
  OptionsRead r;
  r.outcome = OptionsRead::Outcome::kError;
  r.error = {kind, std::string(arg), std::string(name), std::string(value), std::move(reason)};
  return r;
}

}  // namespace

std::optional<bool> ParseTruth(std::string_view text) {
  constexpr std::string_view kTrue[] = {"1", "t", "T", "true", "TRUE", "True"};
  constexpr std::string_view kFalse[] = {"0", "f", "F", "false", "FALSE", "False"};
  if (std::find(std::begin(kTrue), std::end(kTrue), text) != std::end(kTrue)) return true;
  if (std::find(std::begin(kFalse), std::end(kFalse), text) != std::end(kFalse)) return false;
  return std::nullopt;
}

OptionsRead ReadOptions(std::span<const std::string> args, OptionSink& sink) {
  using Kind = OptionError::Kind;
  OptionsRead r;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // The size test comes first, so an empty argument ends the options without arg[0] or arg[1]
    // being read.
    if (arg.size() < 2 || arg[0] != '-') break;  // the first operand, "-" included
    const size_t dashes = arg[1] == '-' ? 2 : 1;
    if (arg.size() == dashes) {  // "--" ends the options and is dropped
      ++i;
      break;
    }
    const std::string_view body = arg.substr(dashes);
    // body has at least one character here, because an argument of dashes alone was handled above.
    // "---x" arrives as "-x".
    if (body[0] == '-' || body[0] == '=') return Refuse(Kind::kSpelling, arg, "");
    const size_t eq = body.find('=');
    // Splits at the first "=": "-a=b=c" gives name "a" and value "b=c". Without "=", eq is npos
    // and substr takes the whole body.
    const std::string_view name = body.substr(0, eq);
    const bool hasValue = eq != std::string_view::npos;
    const std::string_view value = hasValue ? body.substr(eq + 1) : std::string_view();

    const std::optional<OptionKind> kind = sink.KindOf(name);
    if (!kind) {
      if (name == "h" || name == "help") {
        r.outcome = OptionsRead::Outcome::kHelp;
        return r;
      }
      return Refuse(Kind::kUnknown, arg, name);
    }
    if (*kind == OptionKind::kSwitch) {
      // A bare switch means true and never consumes the next argument: in "-x false" the word
      // "false" becomes the first operand.
      const std::optional<bool> on = hasValue ? ParseTruth(value) : std::optional<bool>(true);
      if (!on) return Refuse(Kind::kBadValue, arg, name, value, "erlaubt sind true und false");
      sink.SetSwitch(name, *on);
      continue;
    }
    std::string_view taken = value;
    if (!hasValue) {
      if (i + 1 >= args.size()) return Refuse(Kind::kMissingValue, arg, name);
      // The next argument is taken whatever it looks like, even "--" or "-y". "-n=" does not get
      // here: its value is the empty text.
      taken = args[++i];
    }
    if (std::optional<std::string> reason = sink.SetValue(name, taken)) {
      return Refuse(Kind::kBadValue, arg, name, taken, std::move(*reason));
    }
  }
  // For {"-v", "--", "a"} with a switch v this is 2; when every argument belongs to an option it
  // equals args.size().
  r.operands = i;
  return r;
}

std::string OptionComplaint(const OptionError& error) {
  const std::string shown = "-" + error.name;
  switch (error.kind) {
    case OptionError::Kind::kSpelling:
      return "ungültige Schreibweise einer Option: " + Quote(error.arg);
    case OptionError::Kind::kUnknown:
      return "unbekannte Option " + Quote(shown);
    case OptionError::Kind::kMissingValue:
      return "die Option " + shown + " braucht einen Wert";
    case OptionError::Kind::kBadValue:
      break;
  }
  std::string text = "ungültiger Wert " + Quote(error.value) + " für " + shown;
  if (!error.reason.empty()) text += ": " + error.reason;
  return text;
}

std::string UsageLines(std::span<const UsageLine> lines) {
  size_t width = 0;
  for (const UsageLine& line : lines) width = std::max(width, line.option.size());
  // Two leading spaces, the option column and a gap of two. With "-addr" and "-hands N" width is 8
  // and the indent 12; "-addr" gets 5 spaces after it.
  const std::string indent(2 + width + 2, ' ');
  std::string out;
  for (const UsageLine& line : lines) {
    out += "  " + line.option;
    out.append(width - line.option.size() + 2, ' ');
    size_t from = 0;
    // Each piece is copied with its newline and followed by the indent; the rest after the last
    // newline is appended below.
    for (size_t nl = line.text.find('\n'); nl != std::string::npos;
         from = nl + 1, nl = line.text.find('\n', from)) {
      out.append(line.text, from, nl + 1 - from);
      out += indent;
    }
    out.append(line.text, from);
    out += '\n';
  }
  return out;
}

}  // namespace base
