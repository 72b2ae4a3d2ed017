// The closing lines of import and export count in words, one in the singular.
#include "ToolFixture.h"

namespace tudien {

TEST_F(ToolTest, ExportCountsTheEntriesLeftOutInWords) {
  const struct {
    const char* Tsv;
    const char* Summary;
  } cases[] = {
      {"an\tmột\n", ": 1 entry could not be read in full and was left out\n"},
      {"an\tmột\nba\thai\n", ": 2 entries could not be read in full and were left out\n"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Summary);
    // Each case gets its own dictionary, suffixed "+da" then "+db", so the entries of one case
    // never reach the next.
    const std::string folder = Dict("+d" + std::string(1, static_cast<char>('a' + n++)));
    Import(folder, c.Tsv);
    std::filesystem::resize_file(folder + "/qddat.dic", 121);  // every text outside its file
    const std::string out = folder + "-out";
    std::filesystem::create_directory(out);
    // The plain export and the dictd export into a folder must both fail and end with the same
    // summary.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export", folder}, {"export", "--format", "dictd", folder, out}}) {
      const TRun r = Run(args);
      EXPECT_EQ(r.Status, 1);
      // Searching back from size-2 passes over the final newline and finds the one before the last
      // line: for "x\ny\n", rfind('\n', 2) is 1, which gives "y\n"; with a single line, npos+1
      // wraps to 0 and the whole text is kept.
      const std::string last = r.Err.substr(r.Err.rfind('\n', r.Err.size() - 2) + 1);
      EXPECT_EQ(last, "tudien-tool: " + folder + c.Summary) << r.Err;
    }
  }
}

TEST_F(ToolTest, ImportCountsInWords) {
  const struct {
    const char* Tsv;
    const char* Summary;
  } cases[] = {
      {"an\tone\n", "imported 1 entry\n"},
      {"an\tone\nba\ttwo\n", "imported 2 entries\n"},
      {"an\tone\nno tab\n", "imported 1 entry, skipped 1 line\n"},
      {"an\tone\nno tab\nnor here\n", "imported 1 entry, skipped 2 lines\n"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Summary);
    // Fresh dictionaries are suffixed "+ia" through "+id", one for each case.
    const std::string folder = Dict("+i" + std::string(1, static_cast<char>('a' + n++)));
    Write(Root + "/in.tsv", c.Tsv);
    const TRun r = Run({"import", folder, Root + "/in.tsv"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    // The summary is only checked as the ending, since the skipped lines may be named before it.
    EXPECT_TRUE(r.Err.ends_with(c.Summary)) << r.Err;
  }
}

}  // namespace tudien
