/*
 * Sends records through the codec and back: a record becomes a line with its envelope, loses the
 * final newline and is decoded and compared. This runs with filled samples, with records straight
 * from each factory and with invalid UTF-8.
 */
#include <gtest/gtest.h>

#include <string>

#include "protocol/codec.h"
#include "samples.h"

namespace protocol {
namespace {

TEST(RoundTrip, EveryRecordTypeComesBackEqual) {
  const std::vector<Message> samples = FilledSamples();
  // Samples and factories are paired by index below, so a type added to the catalogue without a
  // sample stops the test here.
  ASSERT_EQ(samples.size(), messageFactories().size());
  for (size_t i = 0; i < samples.size(); ++i)
    EXPECT_EQ(Type(samples[i]), messageFactories()[i].type);
  Decoder decoder;
  for (const Message& m : samples) {
    SCOPED_TRACE(Type(m));
    const std::string line = EncodeLine(UINT64_MAX, INT64_MIN, m);
    ASSERT_EQ(line.back(), '\n');
    const Decoded d = decoder.Decode(std::string_view(line).substr(0, line.size() - 1));
    ASSERT_TRUE(d.Msg.ok()) << d.Msg.error().text();
    EXPECT_EQ(*d.Msg, m);
    EXPECT_EQ(d.Env.T, Type(m));
    EXPECT_EQ(d.Env.Seq, UINT64_MAX);
    EXPECT_EQ(d.Env.Hand, INT64_MIN);
    EXPECT_EQ(d.Env.D, EncodeRecord(m));
  }
}

TEST(RoundTrip, EveryRecordTypeEmpty) {
  for (const MessageFactory& f : messageFactories()) {
    SCOPED_TRACE(f.type);
    const Message m = f.make();
    const std::string line = EncodeLine(0, 0, m);
    const Decoded d = Decode(std::string_view(line).substr(0, line.size() - 1));
    ASSERT_TRUE(d.Msg.ok()) << d.Msg.error().text();
    EXPECT_EQ(*d.Msg, m);
  }
}

TEST(RoundTrip, BadBytesComeBackAsReplacementCharacters) {
  const Error sent{"\xff", "a\xe2\x82z"};
  const std::string line = EncodeLine(0, 0, sent);
  const Decoded d = Decode(std::string_view(line).substr(0, line.size() - 1));
  ASSERT_TRUE(d.Msg.ok()) << d.Msg.error().text();
  // Each bad byte gets its own U+FFFD: the cut-off sequence e2 82 yields two, and the z after it
  // survives.
  EXPECT_EQ(*d.Msg, Message(Error{"\uFFFD", "a\uFFFD\uFFFDz"}));
}

}  // namespace
}  // namespace protocol
