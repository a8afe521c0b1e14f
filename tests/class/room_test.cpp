/*
 * Runs the room's rules without a server: participants join and answer through applyRequest, the
 * trainer's side calls the room directly, and the outcome is read from reply statuses, stateJson,
 * the record and the journal's text. A join hands out the token by which later answers and states
 * find their participant, and an answer is taken while a test or a mark is open. People in the
 * record are numbered in order of joining, with index 0 in use before anyone joins, so the first
 * to join is people[1]. Replays turn the journal's text back into a record to compare with the
 * live one.
 */
#include "class/room/room.h"

#include <gtest/gtest.h>

#include "class/room/estimate.h"
#include "room_fixture.h"

namespace zerath::classroom {
namespace {

using test_support::RoomFixture;

// A comma or a point may mark the decimals, spaces around the number are ignored, and the accepted
// values shown run from 0 to 999.9. The exponent, "nan" and the hexadecimal number are listed
// because the C library's strtod would take them.
TEST(ClassEstimates, ReadAsTheProgramReadsThem) {
  struct Case {
    const char* text;
    std::optional<double> value;
  } cases[] = {{"20", 20},
               {"12.5", 12.5},
               {"12,5", 12.5},
               {" 7 ", 7},
               {"0", 0},
               {"999.9", 999.9},
               {".5", 0.5},
               {"5.", 5},
               {"1000", std::nullopt},
               {"-1", std::nullopt},
               {"1.2.3", std::nullopt},
               {"", std::nullopt},
               {"1e2", std::nullopt},
               {"123456789", std::nullopt},
               {"nan", std::nullopt},
               {"0x10", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(parseEstimate(c.text), c.value) << c.text;
}

TEST(ClassRoom, JoinsNamesAndTokens) {
  RoomFixture f;
  int status = 0;
  const std::string ann = f.join("Ann", &status);
  EXPECT_EQ(status, 200);
  // countedToken pads its number to 32 hexadecimal digits, so the length shows that the issued
  // token reached the reply whole.
  EXPECT_EQ(ann.size(), 32u);
  f.join("ann", &status);
  EXPECT_EQ(status, 409);
  f.join("Trainer", &status);  // the trainer's name is taken too
  EXPECT_EQ(status, 409);
  f.join("", &status);
  EXPECT_EQ(status, 400);
  // A device that holds its token gets its participant back, whatever it sends.
  std::string again = ann;
  Reply r = applyRequest(f.room, RequestKind::Join, again, "Someone else");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.token, ann);
  // Still one: the three refused joins and the repeated one added nobody.
  EXPECT_EQ(f.room.joined(), 1);
  EXPECT_NE(r.body.find("\"name\":\"Ann\""), std::string::npos);
}

TEST(ClassRoom, RefusesTheParticipantAfterTheLast) {
  RoomFixture f;
  // The names differ, so a refusal here cannot come from a name already taken. join returns an
  // empty token when refused, which stops the test at the first seat that fails.
  for (size_t i = 0; i < kMaxParticipants; ++i)
    ASSERT_FALSE(f.join("p" + std::to_string(i)).empty());
  int status = 0;
  f.join("one more", &status);
  EXPECT_EQ(status, 503);
  EXPECT_EQ(f.room.joined(), static_cast<int>(kMaxParticipants));
}

TEST(ClassRoom, SingleTestAnswersChangesAndTheClose) {
  RoomFixture f;
  const std::string ann = f.join("Ann"), bob = f.join("Bob");
  EXPECT_EQ(f.answer(ann, "20").status, 409);  // nothing open yet
  // The last argument is the true rate, which participants may see after the close and not before.
  f.room.openTest(3, 3, 23.4);
  EXPECT_EQ(f.answer("", "20").status, 401);
  EXPECT_EQ(f.answer(ann, "lots").status, 400);
  EXPECT_EQ(f.answer(ann, "25").status, 200);
  EXPECT_EQ(f.answer(ann, "20").status, 200);  // changed before the close
  // The 20 replaced the 25: a participant has one answer to a test, however often it is sent.
  EXPECT_EQ(f.room.answersToCurrent(), 1);
  const std::string open = f.room.stateJson(ann);
  EXPECT_NE(open.find("\"line\":\"Test 3: your estimate\""), std::string::npos) << open;
  EXPECT_NE(open.find("\"answer\":\"20\""), std::string::npos);
  // Nobody sees the truth or another's answer while the test is open.
  EXPECT_EQ(open.find("23.4"), std::string::npos);
  EXPECT_EQ(f.room.stateJson(bob).find("\"answer\":\"20\""), std::string::npos);

  f.room.closeTest();
  Reply late = f.answer(bob, "30");
  EXPECT_EQ(late.status, 409);
  EXPECT_NE(late.body.find("Test 3 is closed: your answer was not taken."), std::string::npos);
  // The share is measured against the truth: (20 - 23.4) / 23.4 is -14.5 %, shown as -15 %. The
  // text uses the real minus sign U+2212, so a search with a plain hyphen would miss it.
  EXPECT_NE(f.room.stateJson(ann).find(
                "Test 3 closed: the rate was 23.4 per second, you said 20 (\u221215 %)"),
            std::string::npos);
  EXPECT_NE(f.room.stateJson(bob).find("you gave no answer"), std::string::npos);
  // Bob's late 30 is missing here, so the refusal was more than a status.
  EXPECT_EQ(f.room.answersTo(3), std::vector<double>{20});
  EXPECT_EQ(f.room.record().people[1].answers, (std::map<int, double>{{3, 20}}));
}

TEST(ClassRoom, AnAnswerIsInTheJournalBeforeItIsAcknowledged) {
  RoomFixture f;
  const std::string ann = f.join("Ann");
  f.room.openTest(1, 1, 5.5);
  // Counted after the join and the opening, so that their own flushes cannot pass for the
  // answer's.
  const int before = f.journal.flushes;
  ASSERT_EQ(f.answer(ann, "6").status, 200);
  EXPECT_GT(f.journal.flushes, before);
  EXPECT_TRUE(f.journal.pending.empty());
  EXPECT_NE(f.journal.text.find("entry 1 5.5\nanswer 1 1 6\n"), std::string::npos);
  // A journal that cannot be written acknowledges nothing.
  f.journal.failFlush = true;
  // The status has to tell the phone that the answer was not stored, since a 200 would promise
  // something a crash could undo.
  EXPECT_EQ(f.answer(ann, "7").status, 503);
}

TEST(ClassRoom, VersionsGrowOnlyWhenAParticipantsStateChanges) {
  RoomFixture f;
  const std::string ann = f.join("Ann");
  auto version = [&] {
    const std::string s = f.room.stateJson(ann);
    // The 10 is the length of "version": with its quotes and colon, and stoi stops at the first
    // character after the digits.
    return std::stoi(s.substr(s.find("\"version\":") + 10));
  };
  const int v1 = version();
  EXPECT_EQ(version(), v1);
  f.join("Bob");  // another's join changes nothing Ann sees
  EXPECT_EQ(version(), v1);
  f.room.openTest(1, 1, 5);
  EXPECT_GT(version(), v1);
}

TEST(ClassRoom, ContinuousMarksLateAnswersAndMissingMinutes) {
  RoomFixture f;
  const std::string ann = f.join("Ann"), bob = f.join("Bob");
  // The three marks take the entries 4, 5 and 6 in turn, and their times lie on the half hours:
  // mark 1 at 00:30:00, mark 3 at 02:30:00.
  f.room.startContinuous(4, {10, 20, 30});
  EXPECT_EQ(f.answer(ann, "1").status, 409);  // before the first mark
  f.room.reachMark(1);
  EXPECT_NE(f.room.stateJson(ann).find("Continuous test: mark 00:30:00 \u2014 your estimate now"),
            std::string::npos);
  EXPECT_EQ(f.answer(ann, "11").status, 200);
  f.room.reachMark(2);
  EXPECT_EQ(f.answer(ann, "21").status, 200);
  // Reaching mark 2 closed mark 1, so the 19 is filed under entry 5 and Bob's entry 4 stays empty.
  EXPECT_EQ(f.answer(bob, "19").status, 200);  // late for mark 1: it goes to the mark open now
  f.room.reachMark(3);
  EXPECT_EQ(f.answer(ann, "31").status, 200);
  f.room.endContinuous(3);
  Reply late = f.answer(bob, "29");
  EXPECT_EQ(late.status, 409);
  EXPECT_NE(late.body.find("Mark 02:30:00 is closed"), std::string::npos);
  EXPECT_EQ(f.room.record().people[1].answers, (std::map<int, double>{{4, 11}, {5, 21}, {6, 31}}));
  EXPECT_EQ(f.room.record().people[2].answers, (std::map<int, double>{{5, 19}}));
  // Ann answered at each mark and gets no message. Bob lacks the marks 1 and 3, which makes the 2
  // minutes.
  EXPECT_EQ(f.room.stateJson(ann).find("\"message\""), std::string::npos);
  EXPECT_NE(f.room.stateJson(bob).find(
                "\"message\":\"2 minutes had no answer and were left out of your results.\""),
            std::string::npos);
}

TEST(ClassRoom, TheJournalReplaysToTheSameRecord) {
  RoomFixture f;
  Options o;
  o.speed = 2;
  o.radx = 123.5;
  o.beep = true;
  f.room.settings(o);
  f.room.started(Date{2026, 12, 31}, TimeOfDay{21, 4, 7, 0});
  const std::string ann = f.join("Ann Lee"), bob = f.join("Bob");
  // A truth with many decimals, since the replayed truths must equal the live ones exactly: a
  // journal that rounded its numbers would fail the comparison below.
  f.room.openTest(1, 1, 12.345678901234);
  f.answer(ann, "10");
  f.answer(bob, "13,5");
  f.room.trainerAnswer(1, 12);
  f.room.closeTest();
  f.room.startContinuous(2, {3.25, 4.125});
  f.room.reachMark(1);
  f.answer(bob, "3");
  f.room.end({});
  std::string why;
  // The replay reads the journal's text, so what is still pending has to be written out first.
  ASSERT_TRUE(f.room.flush(why));
  // Starts at -1, so the 0 expected below must have been set by the replay.
  int unreadable = -1;
  SessionRecord replayed = replayJournal(f.journal.text, unreadable);
  EXPECT_EQ(unreadable, 0);
  const SessionRecord& live = f.room.record();
  EXPECT_EQ(replayed.truths, live.truths);
  ASSERT_EQ(replayed.people.size(), live.people.size());
  for (size_t i = 0; i < live.people.size(); ++i) {
    EXPECT_EQ(replayed.people[i].name, live.people[i].name);
    EXPECT_EQ(replayed.people[i].answers, live.people[i].answers);
  }
  ASSERT_TRUE(replayed.options && replayed.start);
  EXPECT_EQ(replayed.options->speed, 2);
  EXPECT_EQ(replayed.options->radx, 123.5);
  EXPECT_TRUE(replayed.options->beep);
  EXPECT_EQ(replayed.start->minute, 4);
  ASSERT_TRUE(replayed.startDate);
  EXPECT_EQ(replayed.startDate->day, 31);
  EXPECT_TRUE(replayed.ended);
  // A last line cut short by a crash is left out, and only it.
  const std::string cut = f.journal.text + "answer 2 1 9";
  replayJournal(cut, unreadable);
  EXPECT_EQ(unreadable, 1);
}

}  // namespace
}  // namespace zerath::classroom

namespace zerath::classroom {
namespace {

using test_support::RoomFixture;

TEST(ClassRoomTrainer, RemovingFreesTheSeatAndTheNameAndTellsThePhone) {
  RoomFixture f;
  const std::string ann = f.join("Ann"), bob = f.join("Bob");
  f.room.openTest(1, 1, 10);
  ASSERT_EQ(f.answer(ann, "9").status, 200);
  EXPECT_EQ(f.room.notAnswered(), std::vector<std::string>{"Bob"});
  // The number is Ann's place in the record, not her seat: Bob stays number 2 after she has gone.
  f.room.remove(1);
  EXPECT_EQ(f.room.joined(), 1);
  EXPECT_EQ(f.room.names(), std::vector<std::string>{"Bob"});
  EXPECT_TRUE(f.room.answersTo(1).empty());  // the strip shows only who is in the room
  EXPECT_EQ(f.answer(ann, "8").status, 401);
  const std::string told = f.room.stateJson(ann);
  EXPECT_NE(told.find("\"joined\":false"), std::string::npos);
  EXPECT_NE(told.find("taken you out of the room"), std::string::npos) << told;
  // The name is free for someone else, who is another participant.
  const std::string newAnn = f.join("ann");
  ASSERT_FALSE(newAnn.empty());
  // The newcomer starts with no answers, although the removed Ann had given one under the same
  // name.
  EXPECT_EQ(f.room.seats().back().answers, 0);
  // The journal keeps the answer, marked: a replay gives the same room.
  std::string why;
  ASSERT_TRUE(f.room.flush(why));
  // The second ann is written as number 3. The number 1 is not used again, so the old answer
  // cannot pass to her in a replay.
  EXPECT_NE(f.journal.text.find("answer 1 1 9\nremove 1\njoin 3 ann\n"), std::string::npos)
      << f.journal.text;
  int unreadable = -1;
  const SessionRecord replayed = replayJournal(f.journal.text, unreadable);
  EXPECT_EQ(unreadable, 0);
  // Index 0, the removed Ann, Bob and the new ann: removal marks a person and leaves the entry in
  // place.
  ASSERT_EQ(replayed.people.size(), 4u);
  EXPECT_TRUE(replayed.people[1].removed);
  EXPECT_EQ(replayed.people[1].answers.at(1), 9);
  EXPECT_FALSE(replayed.people[3].removed);
}

TEST(ClassRoomTrainer, AHandedBackNameGoesToTheNextDeviceWithItsAnswers) {
  RoomFixture f;
  const std::string ann = f.join("Ann");
  f.room.openTest(1, 1, 10);
  ASSERT_EQ(f.answer(ann, "9").status, 200);
  int status = 0;
  f.join("Ann", &status);
  EXPECT_EQ(status, 409);  // not before the trainer hands it back
  // Frees the name for one join but keeps the person: the token stops working at once, while the
  // seat and the answers wait for the next device.
  f.room.handBack(1);
  EXPECT_TRUE(f.room.seats().front().handedBack);
  EXPECT_EQ(f.answer(ann, "8").status, 401);  // the old device no longer answers
  EXPECT_NE(f.room.stateJson(ann).find("handed to another device"), std::string::npos);
  // The name matches in capitals too, and the state below still shows it as it was first written.
  const std::string phone = f.join("ANN", &status);
  ASSERT_EQ(status, 200);
  EXPECT_NE(phone, ann);
  EXPECT_EQ(f.room.joined(), 1);
  const std::string state = f.room.stateJson(phone);
  EXPECT_NE(state.find("\"name\":\"Ann\""), std::string::npos) << state;
  EXPECT_NE(state.find("\"answer\":\"9\""), std::string::npos) << state;
  EXPECT_EQ(f.answer(phone, "7").status, 200);
  // The new device's answer replaces the 9 in the same entry, so no second person was made.
  EXPECT_EQ(f.room.record().people[1].answers.at(1), 7);
  f.join("Ann", &status);
  EXPECT_EQ(status, 409);  // taken again
}

TEST(ClassRoomTrainer, TheLastClosedTestReopensUntilTheNextStarts) {
  RoomFixture f;
  const std::string ann = f.join("Ann");
  // No test has been closed yet, so there is nothing to reopen.
  EXPECT_FALSE(f.room.reopenTest());
  f.room.openTest(1, 1, 10);
  f.room.closeTest();
  EXPECT_EQ(f.answer(ann, "9").status, 409);
  ASSERT_TRUE(f.room.reopenTest());
  const std::string state = f.room.stateJson(ann);
  EXPECT_NE(state.find("Test 1: your estimate"), std::string::npos);
  EXPECT_NE(state.find("opened the answers of test 1 again"), std::string::npos) << state;
  EXPECT_EQ(f.answer(ann, "9").status, 200);
  f.room.closeTest();
  f.room.startContinuous(2, {5});
  // The start of a continuous test ends the chance to reopen test 1, just as a new single test
  // would by this test's name.
  EXPECT_FALSE(f.room.reopenTest());
}

TEST(ClassRoomTrainer, AfterAContinuousTestEachPhoneHasItsMarks) {
  RoomFixture f;
  const std::string ann = f.join("Ann"), bob = f.join("Bob");
  f.room.startContinuous(1, {10, 20});
  f.room.reachMark(1);
  f.answer(ann, "12");
  f.answer(bob, "8");
  f.room.reachMark(2);
  f.answer(ann, "20");
  f.room.endContinuous(2);
  ASSERT_EQ(f.room.lastMarks().size(), 2u);
  // Marks are counted from 1 in reachMark, but lastMarks is a vector from 0: element 0 holds mark
  // 1 with Ann's 12 and Bob's 8.
  EXPECT_EQ(f.room.lastMarks()[0].answers, (std::vector<double>{12, 8}));
  EXPECT_EQ(f.room.lastMarks()[1].truth, 20);
  EXPECT_NE(
      f.room.stateJson(ann).find("\"marks\":[\"00:30:00: the rate was 10.0, you said 12 (+20 %)\","
                                 "\"01:30:00: the rate was 20.0, you said 20 (0 %)\"]"),
      std::string::npos)
      << f.room.stateJson(ann);
  const std::string bobs = f.room.stateJson(bob);
  EXPECT_NE(bobs.find("01:30:00: the rate was 20.0, you gave no answer"), std::string::npos);
  EXPECT_NE(bobs.find("1 minute had no answer"), std::string::npos);
  // The two marks used the entries 1 and 2, so the next test is number 3.
  f.room.openTest(3, 3, 5);  // the next test clears them
  EXPECT_EQ(f.room.stateJson(ann).find("\"marks\""), std::string::npos);
}

TEST(ClassRoomTrainer, EachPhoneIsToldItsPlaceAtTheEnd) {
  RoomFixture f;
  const std::string ann = f.join("Ann"), bob = f.join("Bob"), cy = f.join("Cy"),
                    dan = f.join("Dan");
  // Ann and Bob give the same answers throughout and share place 1. Cy has 1 of 3, less than half,
  // so he gets no place and is not counted in the "of 2" either.
  for (int t = 1; t <= 3; ++t) {
    f.room.openTest(t, t, 10);
    f.answer(ann, "11");
    f.answer(bob, "11");
    if (t == 1) f.answer(cy, "10");
    f.room.closeTest();
  }
  // Only Ann's token is handed to the end, and her state is the one checked for results being
  // ready.
  f.room.end({{ann, "A"}});
  EXPECT_NE(f.room.stateJson(ann).find("you are placed 1 of 2; your results are ready"),
            std::string::npos)
      << f.room.stateJson(ann);
  EXPECT_NE(f.room.stateJson(bob).find("you are placed 1 of 2"), std::string::npos);
  EXPECT_NE(f.room.stateJson(cy).find("with 1 of 3 answers (fewer than half) you have no place"),
            std::string::npos)
      << f.room.stateJson(cy);
  EXPECT_NE(f.room.stateJson(dan).find("you gave no answers"), std::string::npos);
}

}  // namespace
}  // namespace zerath::classroom
