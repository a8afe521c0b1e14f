// The followers' events as the feed makes them, on a clock the test moves.
#include "class/room/follow_feed.h"

#include <gtest/gtest.h>

namespace zerath::classroom {
namespace {

struct Fed {
  double clock = 1000;
  FollowFeed feed{[this] { return clock; }};
  // What a stream of `token` with this cursor is sent now, as one text.
  std::string read(FollowFeed::Cursor& cursor, const std::string& token = "") {
    std::vector<EventText> out;
    feed.catchUp(cursor, token, out);
    std::string text;
    for (const EventText& e : out) text += *e;
    return text;
  }
  // Ticks from..to of `run`, 10 ms apart.
  void ticks(int32_t run, int32_t from, int32_t to) {
    for (int32_t t = from; t <= to; ++t) {
      clock += 10;
      feed.tickShown(run, t);
    }
  }
};

std::string tick(int run, int tick, const char* at) {
  return "event: tick\ndata: {\"run\":" + std::to_string(run) +
         ",\"tick\":" + std::to_string(tick) + ",\"at\":" + at + "}\n\n";
}

TEST(FollowFeed, ARunIsToldAsItStartsTicksAndEnds) {
  Fed f;
  FollowFeed::Cursor stream;
  EXPECT_EQ(f.read(stream), "");  // opened between runs
  f.feed.runStarted(3, "{\"run\":3,\n\"kind\":\"single\"}");
  f.ticks(3, 1, 60);
  f.feed.runEnded(3, 60, RunEnding::Time);
  // The first tick, every 25th and the last, each at the moment it was shown.
  EXPECT_EQ(f.read(stream),
            "event: run\ndata: {\"run\":3,\"start\":{\"run\":3, \"kind\":\"single\"}}\n\n" +
                tick(3, 1, "1010.000") + tick(3, 25, "1250.000") + tick(3, 50, "1500.000") +
                tick(3, 60, "1600.000") +
                "event: end\ndata: {\"run\":3,\"tick\":60,\"how\":\"time\"}\n\n");
  EXPECT_EQ(f.read(stream), "");
  // A run that ends on a tick already sent does not send it twice.
  f.feed.runStarted(4, "{}");
  f.ticks(4, 1, 50);
  f.feed.runEnded(4, 50, RunEnding::Escape);
  const std::string second = f.read(stream);
  const size_t last = second.find(tick(4, 50, "2100.000"));
  ASSERT_NE(last, std::string::npos) << second;
  EXPECT_EQ(second.find("\"tick\":50,\"at\"", last + tick(4, 50, "2100.000").size()),
            std::string::npos)
      << second;
  EXPECT_NE(second.find("{\"run\":4,\"tick\":50,\"how\":\"escape\"}"), std::string::npos);
}

TEST(FollowFeed, AStreamOpenedMidRunGetsTheRunAndItsLatestTickAtOnce) {
  Fed f;
  f.feed.runStarted(1, "{\"kind\":\"training\"}");
  f.ticks(1, 1, 30);
  FollowFeed::Cursor late;
  EXPECT_EQ(f.read(late), "event: run\ndata: {\"run\":1,\"start\":{\"kind\":\"training\"}}\n\n" +
                              tick(1, 25, "1250.000"));
  f.ticks(1, 31, 50);
  EXPECT_EQ(f.read(late), tick(1, 50, "1500.000"));
  f.feed.runEnded(1, 52, RunEnding::Key);
  FollowFeed::Cursor afterEnd;
  EXPECT_EQ(f.read(afterEnd), "");
}

TEST(FollowFeed, AStreamFarBehindIsGivenTheRunAsItStandsNow) {
  Fed f;
  FollowFeed::Cursor slow;
  f.feed.runStarted(2, "{}");
  EXPECT_NE(f.read(slow), "");
  // Far more ticks than the feed keeps, while the stream reads nothing.
  f.ticks(2, 1, 25 * 400);
  EXPECT_EQ(f.read(slow),
            "event: run\ndata: {\"run\":2,\"start\":{}}\n\n" + tick(2, 10000, "101000.000"));
  // Behind past the end of the run it follows: told that end before the next run.
  f.feed.runEnded(2, 10001, RunEnding::Key);
  f.feed.runStarted(3, "{}");
  f.ticks(3, 1, 25 * 400);
  const std::string end2 = "event: end\ndata: {\"run\":2,\"tick\":10001,\"how\":\"key\"}\n\n";
  EXPECT_EQ(f.read(slow),
            end2 + "event: run\ndata: {\"run\":3,\"start\":{}}\n\n" + tick(3, 10000, "201000.000"));
  // An end it was told already is not told again.
  f.ticks(3, 10001, 10000 + 25 * 400);
  EXPECT_EQ(f.read(slow).find("event: end"), std::string::npos);
}

TEST(FollowFeed, APongGoesOnlyToThePingingParticipantsStreamsInOrder) {
  Fed f;
  FollowFeed::Cursor ann1, ann2, bob;
  f.read(ann1, "ann");
  f.read(ann2, "ann");
  f.read(bob, "bob");
  f.feed.pong("ann", "12.5");
  f.clock = 1020.25;
  f.feed.runStarted(1, "{}");
  f.feed.pong("ann", "-3e2");
  const std::string ann =
      "event: pong\ndata: {\"t\":12.5,\"at\":1000.000}\n\n"
      "event: run\ndata: {\"run\":1,\"start\":{}}\n\n"
      "event: pong\ndata: {\"t\":-3e2,\"at\":1020.250}\n\n";
  EXPECT_EQ(f.read(ann1, "ann"), ann);
  EXPECT_EQ(f.read(ann2, "ann"), ann);
  EXPECT_EQ(f.read(bob, "bob"), "event: run\ndata: {\"run\":1,\"start\":{}}\n\n");
  // A stream opened after a pong does not get it.
  FollowFeed::Cursor ann3;
  EXPECT_EQ(f.read(ann3, "ann"), "event: run\ndata: {\"run\":1,\"start\":{}}\n\n");
}

TEST(FollowFeed, TheStreamsAreWokenForTheirEventsOnly) {
  Fed f;
  std::vector<std::string> woken;
  f.feed.setOnEvent([&](const std::string* token) { woken.push_back(token ? *token : "*"); });
  f.feed.runStarted(1, "{}");
  f.ticks(1, 1, 24);
  f.feed.pong("ann", "1");
  EXPECT_EQ(woken, (std::vector<std::string>{"*", "*", "ann"}));
}

TEST(FollowFeed, APingsTimeMustBeAJsonNumber) {
  for (const char* good : {"0", "12", "-1", "12.5", "1e21", "1.5E-7", "123456.78901234567"})
    EXPECT_TRUE(isJsonNumber(good)) << good;
  for (const char* bad : {"", "-", "01", "1.", ".5", "+1", "1e", "NaN", "Infinity", "1,5", "1 ",
                          "\"1\"", "1}", "123456789012345678901234567890123"})
    EXPECT_FALSE(isJsonNumber(bad)) << bad;
}

}  // namespace
}  // namespace zerath::classroom
