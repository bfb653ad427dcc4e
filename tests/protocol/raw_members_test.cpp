/*
 * Checks that RawMembers gives the value of a member by its position in the object, as the
 * characters that stand in the text. Each row is read in two ways, by a new reader for each index
 * and by one reader that walks through the members in order, so jumping ahead and going on from an
 * earlier call must agree.
 */
#include "protocol/raw_members.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace protocol {
namespace {

// Objects long enough that the value wanted is found within the first 64
// bytes, or not, with the member texts each index must give.
struct MembersCase {
  const char* name;
  std::string text;
  // Values in member order, without their keys; the number of entries is the count passed to
  // Value.
  std::vector<std::string> values;
};

// At 70 characters it exceeds 64 bytes on its own. In the row where it comes first, it pushes the
// members after it past that mark.
const std::string kPad(70, 'p');  // a last member that makes the object long

TEST(RawMembers, GivesEachValueAsWritten) {
  // Quotes, escapes and inner blanks are kept, blanks around a value are not. In "a\"b\\" the
  // second quote is escaped, but the last one closes the text because the backslash before it
  // belongs to the pair \\.
  const MembersCase kCases[] = {
      {"an envelope",
       R"({"t":"state","seq":901234,"hand":48213,"d":{"pot":5,"seats":[{"seat":1}]},"x":")" + kPad +
           R"("})",
       {R"("state")", "901234", "48213", R"({"pot":5,"seats":[{"seat":1}]})", '"' + kPad + '"'}},
      {"blanks around everything",
       " {\t\"t\" : \"a\" ,\r\n \"seq\" :1 , \"d\" : { \"x\" : [1, 2] } , \"z\" : \"" + kPad +
           "\" } ",
       {R"("a")", "1", R"({ "x" : [1, 2] })", '"' + kPad + '"'}},
      {"delimiters inside texts",
       R"({"t":"a,b:c{[","k:,":"}]","d":[1,{"a":"]"}],"z":")" + kPad + R"("})",
       {R"("a,b:c{[")", R"("}]")", R"([1,{"a":"]"}])", '"' + kPad + '"'}},
      {"escaped quotes and backslashes",
       R"({"t":"a\"b\\","\"":"\\\"","d":1,"z":")" + kPad + R"("})",
       {R"("a\"b\\")", R"("\\\"")", "1", '"' + kPad + '"'}},
      {"a nested value before",
       R"({"x":{"a":[1,2],"b":{}},"y":[[],"]"],"d":{"b":2},"z":")" + kPad + R"("})",
       {R"({"a":[1,2],"b":{}})", R"([[],"]"])", R"({"b":2})", '"' + kPad + '"'}},
      {"numbers and words",
       R"({"a":true,"b":null,"c":-1.5e3,"e":false,"d":"x","z":")" + kPad + R"("})",
       {"true", "null", "-1.5e3", "false", R"("x")", '"' + kPad + '"'}},
      {"the value wanted beyond the first 64 bytes",
       R"({"a":")" + kPad + R"(","b":2,"d":[3]})",
       {'"' + kPad + '"', "2", "[3]"}},
      {"a short object", R"({"t":"ping","d":{}})", {R"("ping")", "{}"}},
  };
  for (const MembersCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const size_t count = c.values.size();
    for (size_t i = 0; i < count; ++i) {
      SCOPED_TRACE(i);
      RawMembers alone(c.text);  // straight to member i
      EXPECT_EQ(alone.Value(i, count), c.values[i]);
    }
    RawMembers walk(c.text);  // every member in turn
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(walk.Value(i, count), c.values[i]) << i;
  }
}

}  // namespace
}  // namespace protocol
