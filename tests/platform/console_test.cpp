#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/posix/posix_console.h"

namespace zerath {
namespace {

// A console reading from a pipe that holds the given input (then its end)
// and writing into a second pipe.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
  }
  void TearDown() override {
    for (int fd : {in[0], in[1], out[0], out[1]})
      if (fd >= 0) close(fd);
  }
  void feed(const std::string& text) {
    ASSERT_EQ(::write(in[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(in[1]);
    in[1] = -1;
  }
  std::string written() {
    close(out[1]);
    out[1] = -1;
    std::string all;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
      all.append(buffer, static_cast<size_t>(n));
    return all;
  }
  int in[2]{-1, -1}, out[2]{-1, -1};
};

TEST_F(ConsoleTest, ReadLineSplitsLinesWithoutTheirEnds) {
  feed("results.txt\r\n\nlast without end");
  PosixConsole console(in[0], out[1]);
  EXPECT_EQ(console.readLine(), "results.txt");
  EXPECT_EQ(console.readLine(), "");
  EXPECT_EQ(console.readLine(), "last without end");
  EXPECT_EQ(console.readLine(), std::nullopt);
  EXPECT_EQ(console.readLine(), std::nullopt);
}

TEST_F(ConsoleTest, WaitKeyTakesOneByteAndReturnsAtEndOfInput) {
  feed("xname\n");
  PosixConsole console(in[0], out[1]);
  console.waitKey();
  EXPECT_EQ(console.readLine(), "name");
  console.waitKey();  // end of input: returns instead of hanging
  console.waitKey();
  EXPECT_EQ(console.readLine(), std::nullopt);
}

// An Enter (and more) typed into the terminal before the question is thrown
// away; what is typed after it is the answer.  A pipe's input is a prepared
// answer and stays.
TEST_F(ConsoleTest, TypeAheadIsDiscardedOnATerminalOnly) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  auto typeInto = [&](const std::string& text) {
    ASSERT_EQ(::write(master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  };
  // A whole line waits once the terminal says it can be read.
  auto lineWaits = [&](int timeoutMillis) {
    pollfd p{slave, POLLIN, 0};
    return ::poll(&p, 1, timeoutMillis) == 1;
  };
  PosixConsole console(slave, out[1]);
  typeInto("\rstray\r");
  ASSERT_TRUE(lineWaits(10000));
  console.discardTypeAhead();
  EXPECT_FALSE(lineWaits(0));
  typeInto("name.txt\r");
  EXPECT_EQ(console.readLine(), "name.txt");
  ::close(master);
  ::close(slave);

  feed("prepared.txt\n");
  PosixConsole piped(in[0], out[1]);
  piped.discardTypeAhead();
  EXPECT_EQ(piped.readLine(), "prepared.txt");
}

TEST_F(ConsoleTest, WritesTextAsItIsAndClearsNoPipe) {
  PosixConsole console(in[0], out[1]);
  console.clear();
  console.write("Filename: ");
  console.writeLine("done");
  EXPECT_EQ(written(), "Filename: done\n");
}

}  // namespace
}  // namespace zerath
