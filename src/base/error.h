// Errors as values: one code per kind of failure, with the text that reaches
// the player or the operator.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace base {

enum class ErrorCode {
  kOk = 0,           // not an error
  kSyntax,           // text that is not valid JSON: also an empty line or content after the value
  kType,             // a JSON value of the wrong kind, or a number outside its field's range
  kUnknownType,      // an envelope names a message type that the registry does not hold
  kEof,              // the peer ended the stream
  kClosed,           // the connection was closed from our side
  kLineTooLong,      // a received line is longer than the line reader allows
  kIo,               // a read or write on a stream failed
  kResolve,          // a host name could not be resolved
  kConnect,          // a TCP connection could not be made
  kTls,              // the TLS handshake failed or the TLS layer reported an error
  kTimeout,          // a deadline passed before the work was done
  kTerminal,         // the terminal could not be set up or used
  kInvalidArgument,  // the caller handed over something unusable
};

// A short, stable name for a code (for logs and test output, not for players).
std::string_view CodeName(ErrorCode code);

class Error {
 public:
  Error(ErrorCode code, std::string text) : code_(code), text_(std::move(text)) {}

  ErrorCode code() const { return code_; }
  const std::string& text() const { return text_; }

  // "%w: rest": keeps this error's code and puts its text in front of rest.
  Error Wrap(std::string_view rest) const { return Error(code_, text_ + ": " + std::string(rest)); }

  friend bool operator==(const Error&, const Error&) = default;

 private:
  ErrorCode code_;
  std::string text_;
};

}  // namespace base
