// The fixture of the tool's tests: tudien-tool run as a program on dictionaries in a
// temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "store/dictools.h"

namespace tudien {

// One run's result: the exit status, or -1 when the process did not exit normally (for instance
// when killed by a signal), and all it wrote to stdout and stderr.
struct TRun {
  int Status;
  std::string Out;
  std::string Err;
};

// Each test gets its own new folder Root; TearDown first closes any dictionary the test opened
// in-process, then removes the folder, ignoring errors.
class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "tudien-tool-XXXXXX").string();
    Root = mkdtemp(pattern.data());
  }
  void TearDown() override {
    CloseDictionary();
    std::error_code ec;
    std::filesystem::remove_all(Root, ec);
  }

  // Single-quotes a string for the shell, each ' becoming '\'' (close, escaped quote, reopen), so
  // it's turns into 'it'\''s'.
  static std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  }

  // Stdin is always redirected from a file, empty by default, so the tool never waits on a
  // terminal; the same three files are overwritten by each call, so runs cannot overlap.
  TRun Run(const std::vector<std::string>& args, const std::string& input = "") {
    std::string cmd = Quote(TUDIEN_TOOL);
    for (const std::string& a : args) cmd += " " + Quote(a);
    std::string in = Root + "/stdin", out = Root + "/stdout", err = Root + "/stderr";
    Write(in, input);
    cmd += " <" + Quote(in) + " >" + Quote(out) + " 2>" + Quote(err);
    int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(out), Read(err)};
  }

  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string Dict(const std::string& name = "+Tho") {
    std::string folder = Root + "/" + name;
    EXPECT_EQ(Run({"create", folder, "Thơ"}).Status, 0);
    return folder;
  }

  // The TSV goes through Root/in.tsv, overwritten each call; stderr is returned so callers can
  // look for the per-line reports.
  std::string Import(const std::string& folder, const std::string& tsv, int expected = 0) {
    Write(Root + "/in.tsv", tsv);
    TRun r = Run({"import", "--quiet", folder, Root + "/in.tsv"});
    EXPECT_EQ(r.Status, expected) << r.Err;
    return r.Err;
  }

  std::string Root;
};

}  // namespace tudien
