/*
 * Checks, mostly by tables of cases, what becomes of a participant's name: whether it is accepted
 * and in what form, which names count as the same, and how it turns into a results file and a
 * download header. cleanName and checkName judge the raw text, nameKey gives the form in which two
 * names are compared, and a join to the room shows these rules at work. File names are made unique
 * against a set of taken names that grows with each call, so the order of those cases matters.
 */
#include "class/room/names.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "class/room/download_name.h"
#include "class/room/session_files.h"
#include "room_fixture.h"

namespace zerath::classroom {
namespace {

using test_support::RoomFixture;

// The limit of 24 counts characters, not bytes: twelve x, an é and eleven y are 24 characters in
// 25 bytes and pass, while 25 plain letters fail. Blanks and tabs at the ends are trimmed, but a
// control character inside refuses the whole name instead of being dropped.
TEST(ClassNames, CheckedTrimmedAndComposed) {
  struct Case {
    std::string raw;
    std::optional<std::string> clean;
  } cases[] = {
      {"Ann", "Ann"},
      {"  Ann Lee \t", "Ann Lee"},
      {"José", "José"},
      {"Jose\xcc\x81", "Jos\xc3\xa9"},  // e and a combining accent: composed
      {"דוד כהן", "דוד כהן"},
      {"مريم", "مريم"},
      {"Ζωή Σμίθ", "Ζωή Σμίθ"},
      {"\xe2\x9d\xa4\xef\xb8\x8f", "\xe2\x9d\xa4\xef\xb8\x8f"},  // an emoji with its selector
      {std::string(24, 'x'), std::string(24, 'x')},
      {std::string(12, 'x') + "\xc3\xa9" + std::string(11, 'y'),
       std::string(12, 'x') + "\xc3\xa9" + std::string(11, 'y')},
      {std::string(25, 'x'), std::nullopt},
      {"", std::nullopt},
      {"A\nB", std::nullopt},
      {"A\x7f", std::nullopt},
      {"\xc3", std::nullopt},          // cut UTF-8
      {"\xc0\xaf", std::nullopt},      // over-long slash
      {"\xed\xa0\x80", std::nullopt},  // surrogate
      {"a\xc2\x85", std::nullopt},     // C1 control
  };
  for (const Case& c : cases) EXPECT_EQ(cleanName(c.raw), c.clean) << c.raw;
}

// These characters would let a name look like another one, or reorder the text around it. They are
// refused even at the end, where an ordinary blank would be trimmed: the ideographic space after
// Ann is an error, not padding.
TEST(ClassNames, InvisibleTurningAndBlankNamesAreRefusedWithTheReason) {
  struct Case {
    const char* raw;
    // Searching for one word leaves the rest of the sentence free to change.
    const char* reason;  // a word of the sentence
  } cases[] = {
      {"Ann\u200b", "invisible"},       // zero-width space
      {"An\u200dn", "invisible"},       // zero-width joiner
      {"\ufeffAnn", "invisible"},       // zero-width no-break space
      {"trainer\u00a0", "invisible"},   // no-break space
      {"Ann\u2003Lee", "invisible"},    // em space
      {"Ann\u3000", "invisible"},       // ideographic space
      {"Ann\u00ad", "invisible"},       // soft hyphen
      {"\u3164", "invisible"},          // Hangul filler
      {"\u2800", "invisible"},          // braille blank
      {"\u202eevil", "direction"},      // right-to-left override
      {"a\u2067b\u2069", "direction"},  // isolate
      {"Ann\u200f", "direction"},       // right-to-left mark
      {"   ", "blanks"},
      {" \t ", "blanks"},
  };
  for (const Case& c : cases) {
    const NameCheck check = checkName(c.raw);
    EXPECT_FALSE(check.name) << c.raw;
    EXPECT_NE(check.why.find(c.reason), std::string::npos) << c.raw << ": " << check.why;
    EXPECT_EQ(check.why.back(), '.') << check.why;
  }
}

// Keys are for comparing, not for showing. STRASSE and straße meet because ß folds to ss, and the
// final ς of σίσυφος folds to the same letter as σ. A run of blanks counts as one.
TEST(ClassNames, NamesThatReadTheSameAreOneName) {
  const std::pair<const char*, const char*> same[] = {
      {"Ann", "aNN"},
      {"émile", "Émile"},
      {"E\xcc\x81mile", "\xc3\xa9mile"},  // decomposed and composed
      {"STRASSE", "straße"},              // full folding, not only one letter each
      {"ΣΊΣΥΦΟΣ", "σίσυφος"},
      {"ДМИТРИЙ", "дмитрий"},
      {"Ann Lee", "Ann  Lee"},
      {"\uff21nn", "Ann"},  // a full-width A
  };
  for (const auto& [a, b] : same) EXPECT_EQ(nameKey(a), nameKey(b)) << a << " / " << b;
  EXPECT_NE(nameKey("Ann"), nameKey("Anna"));
  // Folding joins forms of one letter, not letters that look alike, so these two names can sit in
  // the same room.
  EXPECT_NE(nameKey("Еva"), nameKey("Eva"));  // a Cyrillic E is another letter
}

TEST(ClassNames, TheRoomRefusesTheSecondOfTwoNamesThatReadTheSame) {
  RoomFixture f;
  int status = 0;
  f.join("Ann", &status);
  ASSERT_EQ(status, 200);
  f.join("Émile", &status);
  ASSERT_EQ(status, 200);
  for (const char* other : {"ann", "Ann\u200b", "émile", "E\xcc\x81MILE"}) {
    f.join(other, &status);
    EXPECT_NE(status, 200) << other;
  }
  // The zero-width space is refused for itself, with the sentence.
  std::string token;
  // Called directly to get at the reply's body, since the sentence matters here as well as the
  // status.
  Reply r = applyRequest(f.room, RequestKind::Join, token, "Ann\u200b");
  EXPECT_EQ(r.status, 400);
  EXPECT_NE(r.body.find("invisible"), std::string::npos) << r.body;
  f.join("trainer\u00a0", &status);
  EXPECT_EQ(status, 400);
  EXPECT_EQ(f.room.joined(), 2);
  // The list counts from 0, so this is the second to join. The room keeps the name as it was
  // written, not its key.
  EXPECT_EQ(f.room.names()[1], "\xc3\x89mile");
}

// One set serves all the cases, so each result depends on those before it. Ann takes Ann.txt, ann
// differs by case alone and becomes ann-2.txt, and then Ann-2 collides with that and becomes
// Ann-2-2.txt. Windows reserves device names such as CON in any case and with any extension, so
// the underscore goes after the part before the first dot: con.txt gives con_.txt.txt. COM10 is no
// device and stays.
TEST(ClassNames, ResultsFileNamesAreSafeUniqueAndNoDevice) {
  std::set<std::string> taken;
  // The session's own files are entered first, so a participant called summary or Journal gets a
  // number instead of overwriting them.
  takeFileName("journal.txt", taken);
  takeFileName("summary.txt", taken);
  const std::pair<const char*, const char*> cases[] = {
      {"Ann", "Ann.txt"},
      {"ann", "ann-2.txt"},
      {"../etc/passwd", "_._etc_passwd.txt"},
      {".hidden", "_hidden.txt"},
      {"a\\b:c", "a_b_c.txt"},
      {"summary", "summary-2.txt"},
      {"Journal", "Journal-2.txt"},
      {"Ann-2", "Ann-2-2.txt"},
      {"CON", "CON_.txt"},
      {"con.txt", "con_.txt.txt"},
      {"nul", "nul_.txt"},
      {"Com1", "Com1_.txt"},
      {"LPT9.a.b", "LPT9_.a.b.txt"},
      {"COM10", "COM10.txt"},
      {"console", "console.txt"},
      {"émile", "émile.txt"},
      {"Émile", "Émile-2.txt"},
  };
  for (const auto& [name, file] : cases) EXPECT_EQ(resultsFileName(name, taken), file) << name;
}

TEST(ClassNames, AFolderKeepsItsOwnFilesAndEveryFileItHolds) {
  // The process id keeps test runs at the same time out of each other's folder.
  const auto folder =
      std::filesystem::temp_directory_path() / ("zerath-names-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the folder is listed.
  std::ofstream(folder / "Bob.txt") << "someone's notes\n";
  // The set holds journal.txt and summary.txt although neither is in the folder yet, as well as
  // the Bob.txt found there, which blocks bob too.
  std::set<std::string> taken = takenFileNames(folder.string());
  EXPECT_EQ(resultsFileName("journal", taken), "journal-2.txt");
  EXPECT_EQ(resultsFileName("SUMMARY", taken), "SUMMARY-2.txt");
  EXPECT_EQ(resultsFileName("bob", taken), "bob-2.txt");
  std::filesystem::remove_all(folder);
}

// The plain file name replaces each non-ASCII character, not each byte, by one underscore: É is
// two bytes but gives _mile. A name with no ASCII letter left becomes results.txt. The second form
// keeps the real name as percent-encoded UTF-8, É as %C3%89, with a quote already replaced in
// both.
TEST(ClassNames, TheDownloadKeepsTheNameBesideAnAsciiOne) {
  const std::pair<const char*, const char*> cases[] = {
      {"Ann", "attachment; filename=\"Ann.txt\"; filename*=UTF-8''Ann.txt"},
      {"\xc3\x89mile Zo\xc3\xab",
       "attachment; filename=\"_mile Zo_.txt\"; filename*=UTF-8''%C3%89mile%20Zo%C3%AB.txt"},
      {"\xd7\x93\xd7\x95\xd7\x93",
       "attachment; filename=\"results.txt\"; filename*=UTF-8''%D7%93%D7%95%D7%93.txt"},
      {"a\"b;c%", "attachment; filename=\"a_b;c%.txt\"; filename*=UTF-8''a_b%3Bc%25.txt"},
      {"CON", "attachment; filename=\"CON_.txt\"; filename*=UTF-8''CON_.txt"},
  };
  // No set of taken names is passed, so a download never gets a number such as -2.
  for (const auto& [name, header] : cases) EXPECT_EQ(resultsDisposition(name), header) << name;
}

}  // namespace
}  // namespace zerath::classroom
