/*
 * Checks how a class session's answers become text: one person's block of rows, the ranked
 * summary, and the files that hold both. The expected strings are compared byte for byte, so
 * column widths, rounding and the CRLF line ends are all part of what is tested. The plain tests
 * build a record in memory, while the folder tests store that record, or rebuild the results from
 * a journal, in a fresh temporary folder. The journal test must close its journal before it
 * damages the end of the file and rebuilds from it.
 */
#include "class/room/session_results.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "class/host/session_folder.h"
#include "class/room/journal.h"

namespace zerath::classroom {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the CRLF ends as stored, so the result can be compared with personBlock
// directly. A file that cannot be opened reads as an empty string.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Default options as the program holds them after the radiant's conversion.
Options defaults() {
  Options o;
  // The offsets of -500 and 500 from the point 320, 240 come back in the block's parameter line a
  // tenth as large, as -rp -50 50.
  o.radx = 320 - 500;
  o.rady = 240 + 500;
  return o;
}

SessionRecord threeTests() {
  SessionRecord r;
  r.options = defaults();
  r.start = TimeOfDay{9, 4, 7, 0};
  r.startDate = Date{2026, 3, 9};
  // The fourth truth has no answer from anyone, which lets the tests tell entries that were shown
  // from entries that count. Bob's one answer equals its truth, so his error is exactly zero.
  r.truths = {{1, 12.345}, {2, 3.21}, {3, 41.87}, {4, 8}};
  r.people = {Person{"trainer", {}}, Person{"Ann", {{1, 10}, {2, 4}, {3, 35}}},
              Person{"Bob", {{2, 3.21}}}, Person{"Cy", {}}};
  return r;
}

TEST(ClassResults, APersonsBlockHoldsTheirRowsInTheProgramsLayout) {
  const SessionRecord r = threeTests();
  // The first row is 10 / 12.345 - 1 = -19.0%. The last line is the root of the mean square: the
  // errors -19.0, 24.6 and -16.4 have squares averaging about 412, whose root is 20.3%.
  EXPECT_EQ(personBlock(r, r.people[1]),
            "date      : 2026/3/9  9:4:7\r\n"
            "parameters: -s 1 -r 2.0 -v 50 -rp -50 50 -pt 3 -st 300\r\n"
            "----------+-----------+-----------\r\n"
            "simulated | estimated | rel. error\r\n"
            "----------+-----------+-----------\r\n"
            "   12.3   |   10.0    |   -19.0%\r\n"
            "    3.2   |    4.0    |    24.6%\r\n"
            "   41.9   |   35.0    |   -16.4%\r\n"
            "----------+-----------+-----------\r\n"
            "mean error        :  -3.6%\r\n"
            "mean squared error:  20.3%\r\n"
            "\r\n");
}

TEST(ClassResults, TheStandingsRankThoseWithHalfTheAnswersAndShareTies) {
  SessionRecord r = threeTests();
  r.people.push_back(Person{"Eve", r.people[1].answers});  // Ann's answers exactly
  r.people.push_back(Person{"Fay", {{1, 12.345}, {2, 3.21}}});
  r.people.push_back(Person{"Gil", {{1, 1}, {2, 1}, {3, 1}}, true});  // removed: no answers count
  // Entry 4 has no answer from anyone: three tests count, two answers earn a place.
  EXPECT_EQ(answeredEntries(r), 3);
  std::vector<PersonResult> people;
  // summaryText sees only the figures handed to it, so removed people are left out here, before
  // the ranking.
  for (const Person& p : r.people)
    if (!p.removed) people.push_back(personFigures(p, r));
  // Bob's error is 0.0%, yet one answer of three is short of half, so he stands unplaced below Ann
  // and Eve. Equal figures share place 2.
  EXPECT_EQ(summaryText(people, answeredEntries(r)),
            "Ranked by mean squared error: those who answered at least half of the 3 tests and "
            "marks (2 or more); the others after them.\r\n"
            "place | participant              | answers | mean error | mean squared error\r\n"
            "    1 | Fay                      |       2 |       0.0% |               0.0%\r\n"
            "    2 | Ann                      |       3 |      -3.6% |              20.3%\r\n"
            "    2 | Eve                      |       3 |      -3.6% |              20.3%\r\n"
            "    - | Bob                      |       1 |       0.0% |               0.0%\r\n"
            "    - | Cy                       |       0 |          - |                  -\r\n"
            "    - | trainer                  |       0 |          - |                  -\r\n");
  // Exactly half is enough, as 1 of 2 shows, and an odd count rounds up, so 3 entries need 2
  // answers. With no entries at all, zero answers earn no place.
  struct Case {
    int answers, entries;
    bool place;
  } cases[] = {{1, 1, true}, {1, 2, true}, {1, 3, false}, {2, 3, true}, {0, 0, false}};
  for (const Case& c : cases) EXPECT_EQ(earnsPlace(c.answers, c.entries), c.place);
}

class ClassFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("zerath-class-test-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier process with the same number would otherwise add its files to
    // this test.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
};

TEST_F(ClassFolder, StoresAFilePerParticipantWithAnswersAndTheSummary) {
  const SessionRecord r = threeTests();
  std::vector<PersonResult> stored;
  std::string why;
  ASSERT_TRUE(storeSessionResults(r, folder.string(), stored, why)) << why;
  EXPECT_EQ(readFile(folder / "Ann.txt"), personBlock(r, r.people[1]));
  EXPECT_TRUE(fs::exists(folder / "Bob.txt"));
  EXPECT_FALSE(fs::exists(folder / "Cy.txt"));       // no answers, no block
  EXPECT_FALSE(fs::exists(folder / "trainer.txt"));  // nor for the trainer
  // Someone without answers gets no file but still has a line in the summary.
  EXPECT_NE(readFile(folder / "summary.txt").find("Cy "), std::string::npos);
}

TEST_F(ClassFolder, ARemovedParticipantHasNoFileAndNoLine) {
  SessionRecord r = threeTests();
  r.people[1].removed = true;
  std::vector<PersonResult> stored;
  std::string why;
  ASSERT_TRUE(storeSessionResults(r, folder.string(), stored, why)) << why;
  EXPECT_FALSE(fs::exists(folder / "Ann.txt"));
  EXPECT_EQ(readFile(folder / "summary.txt").find("Ann"), std::string::npos);
  EXPECT_TRUE(fs::exists(folder / "Bob.txt"));
}

TEST_F(ClassFolder, RebuildsFromTheJournalOnceAndOnlyOnce) {
  {
    // The inner block ends the journal's life before the test appends to the same file through a
    // stream of its own.
    FileJournal journal;
    std::string why;
    ASSERT_TRUE(journal.open((folder / kJournalFile).string(), why)) << why;
    for (const std::string& line :
         {optionsLine(defaults()), startLine({2026, 3, 9}, {9, 4, 7, 0}), joinLine(0, "trainer"),
          joinLine(1, "Ann"), entryLine(1, 12.345), answerLine(1, 1, 11), answerLine(1, 1, 10)})
      journal.append(line);
    ASSERT_TRUE(journal.flush(why)) << why;
  }
  // The crash cut the last line short.
  std::ofstream(folder / kJournalFile, std::ios::app) << "answer 1 1 9";
  std::string out;
  ASSERT_EQ(rebuildFolder(folder.string(), out), 0) << out;
  const std::string block = readFile(folder / "Ann.txt");
  EXPECT_NE(block.find("   12.3   |   10.0    |   -19.0%\r\n"), std::string::npos) << block;
  EXPECT_NE(out.find("1 line(s) of the journal could not be read"), std::string::npos);
  // A second rebuild returns 1 and leaves the stored block as it was, so repeating the command
  // does not add the rows twice.
  EXPECT_EQ(rebuildFolder(folder.string(), out), 1);
  EXPECT_EQ(readFile(folder / "Ann.txt"), block);
}

TEST(ClassFolderName, IsDatedToTheMinute) {
  // Month, day, hour and minute are padded to two digits, 7:05 giving 0705, unlike the date line
  // in a person's block.
  EXPECT_EQ(defaultFolderName(Date{2026, 3, 9}, TimeOfDay{7, 5, 0, 0}),
            "zerath-class-2026-03-09-0705");
}

}  // namespace
}  // namespace zerath::classroom
