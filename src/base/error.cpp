/*
 * Maps error codes to fixed names. The switch has no default, so compilers that warn about
 * unhandled enumerators can point out a code added without a name.
 */
#include "base/error.h"

namespace base {

std::string_view CodeName(ErrorCode code) {
  switch (code) {
    case ErrorCode::kOk:
      return "ok";
    case ErrorCode::kSyntax:
      return "syntax";
    case ErrorCode::kType:
      return "type";
    case ErrorCode::kUnknownType:
      return "unknown_type";
    case ErrorCode::kEof:
      return "eof";
    case ErrorCode::kClosed:
      return "closed";
    case ErrorCode::kLineTooLong:
      return "line_too_long";
    case ErrorCode::kIo:
      return "io";
    case ErrorCode::kResolve:
      return "resolve";
    case ErrorCode::kConnect:
      return "connect";
    case ErrorCode::kTls:
      return "tls";
    case ErrorCode::kTimeout:
      return "timeout";
    case ErrorCode::kTerminal:
      return "terminal";
    case ErrorCode::kInvalidArgument:
      return "invalid_argument";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "unknown";
}

}  // namespace base
