// Command lines of the form every program here accepts: options written with
// one or two dashes, a value as -name=value or -name value, a switch bare or
// as -name=false. The options end at the first argument that is not one ("-"
// included) or after "--"; what follows are the operands. -h and -help ask
// for the usage listing unless a program defines options of those names.
//
// A program describes its options in a table (name, kind, help, where the
// value goes); ReadOptions fills its options record from the arguments.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace base {

enum class OptionKind { kValue, kSwitch };

// Why a command line was refused: what the parser found, for the program to
// word (OptionComplaint gives the usual wording).
struct OptionError {
  enum class Kind {
    kSpelling,      // three dashes, or "=" right after the dashes
    kUnknown,       // no option of that name
    kMissingValue,  // a value option is the last argument
    kBadValue,      // the value does not fit the option
  };
  Kind kind = Kind::kUnknown;
  std::string arg;     // the argument as written
  std::string name;    // the option's name, without dashes and value
  std::string value;   // the refused value (kBadValue)
  std::string reason;  // why it does not fit (kBadValue)
};

struct OptionsRead {
  enum class Outcome { kRun, kHelp, kError };
  Outcome outcome = Outcome::kRun;
  size_t operands = 0;  // the index of the first argument after the options
  OptionError error;    // for kError
};

// The one-line German complaint about a refused command line:
// "unbekannte Option \"-x\"", "die Option -x braucht einen Wert",
// "ungültiger Wert \"v\" für -x: <reason>", ...
std::string OptionComplaint(const OptionError& error);

// The truth spellings a switch accepts after "=": 1 0 t f T F true false
// TRUE FALSE True False. Nothing for any other text.
std::optional<bool> ParseTruth(std::string_view text);

// Where ReadOptions puts what it finds; the tables below implement it.
class OptionSink {
 public:
  virtual ~OptionSink() = default;
  // The kind of the option of that name; nothing when there is none.
  virtual std::optional<OptionKind> KindOf(std::string_view name) const = 0;
  // A switch's new state.
  virtual void SetSwitch(std::string_view name, bool on) = 0;
  // A value option's value; why it does not fit when it does not.
  virtual std::optional<std::string> SetValue(std::string_view name, std::string_view value) = 0;
};

// Reads the options among args (the arguments after the program's name) in
// order into sink. Stops at the first refusal, and at a request for help.
OptionsRead ReadOptions(std::span<const std::string> args, OptionSink& sink);

// One option of a program whose options are the fields of T. Where the value
// goes is one of: a text field (kValue, kept as written), a flag (kSwitch) or
// a setter that reads and checks the value (kValue; returns why a value does
// not fit, nothing when it took it).
template <class T>
struct OptionDef {
  using Setter = std::optional<std::string> (*)(T&, std::string_view value);

  std::string_view name;
  OptionKind kind;
  std::string_view help;
  std::string T::*text = nullptr;
  bool T::*flag = nullptr;
  Setter set = nullptr;
  std::string_view valueName = {};  // for the usage listing, e.g. "N" in "-hands N"
};

// Reads args into options by the table.
template <class T>
OptionsRead ReadOptions(std::span<const OptionDef<T>> defs, std::span<const std::string> args,
                        T& options) {
  class TableSink final : public OptionSink {
   public:
    TableSink(std::span<const OptionDef<T>> defs, T& options) : defs_(defs), options_(options) {}
    std::optional<OptionKind> KindOf(std::string_view name) const override {
      const OptionDef<T>* def = find(name);
      if (def == nullptr) return std::nullopt;
      return def->kind;
    }
    void SetSwitch(std::string_view name, bool on) override { options_.*(find(name)->flag) = on; }
    std::optional<std::string> SetValue(std::string_view name, std::string_view value) override {
      const OptionDef<T>& def = *find(name);
      if (def.set != nullptr) return def.set(options_, value);
      options_.*(def.text) = std::string(value);
      return std::nullopt;
    }

   private:
    const OptionDef<T>* find(std::string_view name) const {
      for (const OptionDef<T>& def : defs_) {
        if (def.name == name) return &def;
      }
      return nullptr;
    }
    std::span<const OptionDef<T>> defs_;
    T& options_;
  };
  TableSink sink(defs, options);
  return ReadOptions(args, sink);
}

// One line of a usage listing: the option as written ("-addr", "-hands N")
// and what it does (may run over several lines).
struct UsageLine {
  std::string option;
  std::string text;
};

// The lines one a line, "  -option  text": the texts start in one column, two
// spaces after the longest option; further lines of a text are indented to it.
std::string UsageLines(std::span<const UsageLine> lines);

}  // namespace base
