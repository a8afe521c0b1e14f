/*
 * Runs the tool once as a child process with its standard streams redirected to files, and reads
 * those files back only after the child has ended.
 */
#include "tool_process.h"

#include <gtest/gtest.h>

#include <fstream>

#include "robust_support.h"
#include "support/child_process.h"

namespace zerath::robust {

namespace fs = std::filesystem;

ToolResult runHeadless(const std::vector<std::string>& args, const fs::path& dir, const Stdin& in,
                       const std::string& stdoutPath) {
  const fs::path inFile = dir / ".stdin", outFile = dir / ".stdout", errFile = dir / ".stderr";
  test_support::ChildStreams streams;
  if (in.kind == Stdin::Text) std::ofstream(inFile, std::ios::binary) << in.value;
  // For Closed, streams.in stays unset. Text is complete on disk by now, because the temporary
  // ofstream above closed at the end of its statement.
  if (in.kind != Stdin::Closed) streams.in = in.kind == Stdin::Path ? in.value : inFile.string();
  streams.out = stdoutPath.empty() ? outFile.string() : stdoutPath;
  streams.err = errFile.string();

  std::vector<std::string> words = {ZERATH_HEADLESS_BIN};
  words.insert(words.end(), args.begin(), args.end());
  ToolResult r;
  r.status = test_support::waitChild(test_support::startChild(words, dir, streams));
  // ADD_FAILURE marks the test failed but does not stop it, so the caller still gets a result,
  // with out and err empty.
  if (r.status < 0) {
    ADD_FAILURE() << "cannot run " << ZERATH_HEADLESS_BIN;
    return r;
  }
  if (stdoutPath.empty()) r.out = readFile(outFile);
  r.err = readFile(errFile);
  return r;
}

}  // namespace zerath::robust
