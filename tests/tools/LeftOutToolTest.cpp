// Export's closing line counts the entries it left out, one in the singular.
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
    const std::string folder = Dict("+d" + std::string(1, static_cast<char>('a' + n++)));
    Import(folder, c.Tsv);
    std::filesystem::resize_file(folder + "/qddat.dic", 121);  // every text outside its file
    const std::string out = folder + "-out";
    std::filesystem::create_directory(out);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export", folder}, {"export", "--format", "dictd", folder, out}}) {
      const TRun r = Run(args);
      EXPECT_EQ(r.Status, 1);
      const std::string last = r.Err.substr(r.Err.rfind('\n', r.Err.size() - 2) + 1);
      EXPECT_EQ(last, "tudien-tool: " + folder + c.Summary) << r.Err;
    }
  }
}

}  // namespace tudien
