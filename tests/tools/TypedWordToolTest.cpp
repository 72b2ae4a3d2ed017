// Words with a capital Á, which the stored order keeps apart from á: found by search
// and by lookup as the user types them, in either case.
#include "ToolFixture.h"

namespace tudien {

namespace {

// One dictionary per test, made by Dict and filled with thirteen entries mixing all-capital,
// capitalized and small forms, with bánh beside BÁNH MÌ and Bánh chưng.
class TypedWordToolTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    Folder = Dict();
    Import(Folder,
           "BÁNH MÌ\tbread\n"
           "Bánh chưng\tsquare cake\n"
           "bánh\tcake\n"
           "BÁN\tsell\n"
           "BÁNG\tbutt\n"
           "BÁC\tuncle\n"
           "BÁ\tcount\n"
           "ÁN\tcase\n"
           "ÁNH\tlight\n"
           "TÁNH\tnature\n"
           "MÁ\tcheek\n"
           "Bạch Đằng giang phú\tode\n"
           "biền ngẫu\tparallel prose\n");
  }

  std::string Folder;
};

}  // namespace

// Small and capital patterns give the same list, in the dictionary's stored order; a pattern
// without * must match the whole word (BÁN does not give BÁNG), and ? needs one letter, so ?Á*
// leaves out ÁN and ÁNH, which have nothing before Á.
TEST_F(TypedWordToolTest, SearchFindsWordsWithACapitalAcute) {
  const struct {
    const char* Pattern;
    const char* Words;
  } cases[] = {
      {"BÁNH*", "BÁNH MÌ\nbánh\nBánh chưng\n"},
      {"bánh*", "BÁNH MÌ\nbánh\nBánh chưng\n"},
      {"BÁNH MÌ", "BÁNH MÌ\n"},
      {"bánh mì", "BÁNH MÌ\n"},
      {"BÁN", "BÁN\n"},
      {"BÁNG", "BÁNG\n"},
      {"BÁC", "BÁC\n"},
      {"BÁ", "BÁ\n"},
      {"bá", "BÁ\n"},
      {"ÁN", "ÁN\n"},
      {"án*", "ÁN\nÁNH\n"},
      {"ÁNH", "ÁNH\n"},
      {"TÁNH", "TÁNH\n"},
      {"MÁ", "MÁ\n"},
      {"?Á*", "BÁ\nBÁC\nBÁN\nBÁNG\nBÁNH MÌ\nbánh\nBánh chưng\nMÁ\nTÁNH\n"},
  };
  for (const auto& c : cases) {
    const TRun r = Run({"search", Folder, c.Pattern});
    EXPECT_EQ(r.Status, 0) << c.Pattern << ": " << r.Err;
    EXPECT_EQ(r.Out, c.Words) << c.Pattern;
  }
}

// Without --exact each word prints one line: an entry equal but for case wins, and when none is
// equal, as for "bánh c", the first entry that begins with the word is printed.
TEST_F(TypedWordToolTest, LookupPrefersAWordEqualButForCaseToANearOne) {
  const struct {
    const char* Word;
    const char* Line;
  } cases[] = {
      {"bánh mì", "BÁNH MÌ\tbread\n"},
      {"BÁNH MÌ", "BÁNH MÌ\tbread\n"},
      {"bá", "BÁ\tcount\n"},
      {"bánh", "bánh\tcake\n"},
      {"án", "ÁN\tcase\n"},
      {"bánh c", "Bánh chưng\tsquare cake\n"},  // the first that begins with it
  };
  for (const auto& c : cases) {
    const TRun r = Run({"lookup", Folder, c.Word});
    EXPECT_EQ(r.Status, 0) << c.Word << ": " << r.Err;
    EXPECT_EQ(r.Out, c.Line) << c.Word;
  }
}

// BÁNH is added so that bánh has two equal entries, and both must print; a prefix such as "bánh m"
// is no match, and one missed word makes the status 1 while the found words still print, the
// missed one quoted in stderr.
TEST_F(TypedWordToolTest, ExactLookupPrintsOnlyEqualEntriesAndFailsOnAMiss) {
  Import(Folder, "BÁNH\tcapital cake\n");
  const struct {
    std::vector<std::string> Words;
    const char* Out;
    int Status;
    std::vector<std::string> Missed;
  } cases[] = {
      {{"bánh"}, "BÁNH\tcapital cake\nbánh\tcake\n", 0, {}},  // both, in the dictionary's order
      {{"BÁNH MÌ"}, "BÁNH MÌ\tbread\n", 0, {}},
      {{"bánh mì"}, "BÁNH MÌ\tbread\n", 0, {}},
      {{"bien"}, "", 1, {"\"bien\""}},
      {{"bánh m"}, "", 1, {"\"bánh m\""}},
      {{"bien", "MÁ", "bánh chưnG"}, "MÁ\tcheek\nBánh chưng\tsquare cake\n", 1, {"\"bien\""}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"lookup", "--exact", Folder};
    args.insert(args.end(), c.Words.begin(), c.Words.end());
    const TRun r = Run(args);
    EXPECT_EQ(r.Status, c.Status) << c.Words.front();
    EXPECT_EQ(r.Out, c.Out) << c.Words.front();
    for (const std::string& missed : c.Missed) EXPECT_NE(r.Err.find(missed), std::string::npos) << r.Err;
    // With nothing missed, stderr must stay entirely empty.
    if (c.Missed.empty()) {
      EXPECT_EQ(r.Err, "");
    }
  }
  const TRun fromStdin = Run({"lookup", "--exact", Folder, "-"}, "ÁNH\nnone\n");
  EXPECT_EQ(fromStdin.Status, 1);
  EXPECT_EQ(fromStdin.Out, "ÁNH\tlight\n");
  const TRun help = Run({"lookup", "--help"});
  EXPECT_NE(help.Out.find("--exact"), std::string::npos);
  // An unknown option is a usage error, status 2, not a miss.
  EXPECT_EQ(Run({"lookup", "--fuzzy", Folder, "x"}).Status, 2);
}

}  // namespace tudien
