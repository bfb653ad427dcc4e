# Writes OUTPUT, a C++ source that defines tui::logoResource() returning the
# bytes of INPUT exactly.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(WRITE ${OUTPUT} "// Generated from logo.txt; do not edit.
#include <string_view>
namespace tui {
namespace {
constexpr char kLogo[] = {${bytes} '\\0'};
}  // namespace
std::string_view logoResource() { return std::string_view(kLogo, ${size}); }
}  // namespace tui
")
