// tudien-tool search: words and texts, strictly and loosely, through the index and by
// the scan, after another program's import, and with a cache folder it cannot write.
#include <algorithm>
#include <fstream>
#include <iterator>

#include "ToolFixture.h"
#include "store/StoreConstants.h"

namespace tudien {

namespace {

class SearchToolTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    setenv("XDG_CACHE_HOME", (Root + "/cache").c_str(), 1);
    Folder = Dict();
    Import(Folder,
           "tiếng Việt\tNgôn ngữ của người Việt, tiếng mẹ đẻ\n"
           "tia\tmột đường sáng hẹp: tieng viet khong dau\n"
           "tiền\tcủa cải, đồng tiền; photosynthesis\n"
           "Thơ\tlời có vần, như thơ Đường\n"
           "zebra\ta striped horse; no photo here\n");
  }
  void TearDown() override {
    unsetenv("XDG_CACHE_HOME");
    ToolTest::TearDown();
  }

  // The words printed, checking the run went well and said nothing.
  // The settings file is the test's own, since the index writes its key there.
  std::string Search(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"search"};
    if (std::find(args.begin(), args.end(), "--settings") == args.end())
      all.insert(all.end(), {"--settings", Settings()});
    all.insert(all.end(), args.begin(), args.end());
    TRun r = Run(all);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    return r.Out;
  }

  std::string Settings() const { return Root + "/tudien.ini"; }

  std::string Folder;
};

}  // namespace

TEST_F(SearchToolTest, WordsAndTextsStrictAndLoose) {
  struct TCase {
    std::vector<std::string> Options;
    std::string Pattern, Words;
  };
  const std::vector<TCase> cases = {
      {{}, "ti*", "tia\ntiếng Việt\ntiền\n"},
      {{}, "TI?", "tia\n"},
      {{"--loose"}, "tie*", "tiếng Việt\ntiền\n"},
      {{"--loose"}, "tieng viet", "tiếng Việt\n"},
      {{}, "tieng viet", ""},
      {{"--data"}, "người việt", "tiếng Việt\n"},
      {{"--data"}, "tieng viet", "tia\n"},
      {{"--data", "--loose"}, "tieng viet", "tia\n"},
      {{"--data", "--loose"}, "tieng", "tia\ntiếng Việt\n"},
      {{"--data", "--loose"}, "DUONG", "Thơ\ntia\n"},
      {{"--data"}, "photo*syn", "tiền\n"},
      {{"--data"}, "photo", "tiền\nzebra\n"},
      {{"--data"}, "h?re", "zebra\n"},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> args = c.Options;
    args.push_back(Folder);
    args.push_back(c.Pattern);
    EXPECT_EQ(Search(args), c.Words) << c.Pattern;
  }
}

TEST_F(SearchToolTest, AnImportFromOutsideIsFoundByTheNextSearch) {
  EXPECT_EQ(Search({"--data", Folder, "kumquat"}), "");
  Import(Folder, "quất\ta small citrus, the kumquat\n");
  EXPECT_EQ(Search({"--data", Folder, "kumquat"}), "quất\n");
  EXPECT_EQ(Search({"--data", "--loose", Folder, "citrus"}), "quất\n");
}

TEST_F(SearchToolTest, AnUnwritableCacheFolderSearchesByTheScanWithOneNotice) {
  const std::string indexed = Search({"--data", Folder, "photo"});
  Write(Root + "/plain-file", "x");
  setenv("XDG_CACHE_HOME", (Root + "/plain-file").c_str(), 1);
  TRun r = Run({"search", "--settings", Settings(), "--data", Folder, "photo"});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out, indexed);
  EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
  EXPECT_NE(r.Err.find(Root + "/plain-file/tudien"), std::string::npos) << r.Err;
}

TEST_F(SearchToolTest, WrongUse) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"search"}, {"search", Folder}, {"search", "--fast", Folder, "x"}, {"search", Folder, ""}}) {
    TRun r = Run(args);
    EXPECT_EQ(r.Status, 2) << args.size();
    EXPECT_NE(r.Err, "");
  }
  TRun missing = Run({"search", "--settings", Settings(), "--data", Root + "/nothing", "x"});
  EXPECT_EQ(missing.Status, 1);
  TRun help = Run({"search", "--settings", Settings(), "--help"});
  EXPECT_EQ(help.Status, 0);
  EXPECT_NE(help.Out.find("--loose"), std::string::npos);
}

// Plain text reads as the program shows it: as it stands, unless the dictionary's
// "Formated" setting makes it marked text, whose first byte on each line is a mark. A
// word that begins a line is found in the one and not in the other, by the scan and
// through the index alike.
TEST_F(SearchToolTest, PlainTextsReadAsTheDictionarysSettingShowsThem) {
  Import(Folder, "wallaby\tkangaroo 29\n");
  const std::string marked = Root + "/marked.ini";
  Write(marked, "[Tho]\nFormated=1\n");
  // Each reading's first search builds its index, the next one asks it.
  for (int run = 0; run < 2; ++run) EXPECT_EQ(Search({"--data", Folder, "kangaroo"}), "wallaby\n");
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(Search({"--settings", marked, "--data", Folder, "kangaroo"}), "");
    EXPECT_EQ(Search({"--settings", marked, "--data", Folder, "angaroo"}), "wallaby\n");
  }
}

}  // namespace tudien

namespace tudien {

namespace {

std::string Repeated(const std::string& word, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += (i ? " " : "") + word;
  return out;
}

}  // namespace

// A word repeated many times, or a pattern of some 120 KB (what a shell passes on), costs the index
// no more than the scan, and it answers as the scan does.
TEST_F(SearchToolTest, RepeatedAndHugePatternsAnswerAsTheScan) {
  std::string tsv;
  const char* forms[] = {"the", "there", "other", "theory", "breathe", "lathe", "thee", "mother"};
  for (int i = 0; i < 200; ++i)
    tsv += "từ " + std::to_string(100 + i) + "\t" + forms[i % 8] + std::to_string(i % 30) + " and the rest " +
           forms[(i * 3) % 8] + "\n";
  tsv += "cụm\t" + Repeated("the", 70) + "\n";
  Import(Folder, tsv);
  std::string syllables;
  for (int i = 0; syllables.size() < 120 * 1024; ++i) syllables += "w" + std::to_string(i * 7919) + "x ";
  const std::vector<std::string> patterns = {Repeated("the", 25), Repeated("the", 63), Repeated("the", 120 * 1024 / 4),
                                             syllables, "the rest"};
  for (const std::string& pattern : patterns) {
    SCOPED_TRACE(pattern.substr(0, 40) + "... (" + std::to_string(pattern.size()) + " bytes)");
    setenv("XDG_CACHE_HOME", (Root + "/cache").c_str(), 1);
    const TRun indexed = Run({"search", "--settings", Settings(), "--data", Folder, pattern});
    EXPECT_EQ(indexed.Status, 0) << indexed.Err;
    EXPECT_EQ(indexed.Err, "");
    Write(Root + "/plain-file", "x");
    setenv("XDG_CACHE_HOME", (Root + "/plain-file").c_str(), 1);
    const TRun scanned = Run({"search", "--settings", Settings(), "--data", Folder, pattern});
    EXPECT_EQ(scanned.Status, 0) << scanned.Err;
    EXPECT_EQ(indexed.Out, scanned.Out);
  }
  setenv("XDG_CACHE_HOME", (Root + "/cache").c_str(), 1);
  EXPECT_EQ(Search({"--data", Folder, Repeated("the", 63)}), "cụm\n");
  const std::string common = Search({"--data", Folder, "the rest"});
  EXPECT_EQ(std::count(common.begin(), common.end(), '\n'), 200);
}

// A text that cannot be read may hold the pattern: the search names its entry and exits
// 1, as export does, by the index and by the scan, and prints what it found elsewhere;
// also when the texts were cut after the index was built.
TEST_F(SearchToolTest, AnUnreadableTextIsNamedAndTheSearchFails) {
  const std::string folder = Dict("+Cut");
  std::string tsv;
  for (int i = 0; i < 50; ++i)
    tsv += "wallaby" + std::to_string(100 + i) + "\tkangaroo number " + std::to_string(i) + "\n";
  Import(folder, tsv);
  EXPECT_EQ(Search({"--data", folder, "kangaroo"}).size(), 50 * 11u);  // the index is built
  std::filesystem::resize_file(folder + "/qddat.dic", std::filesystem::file_size(folder + "/qddat.dic") - 4);
  const struct {
    const char* Pattern;
    int Found;
  } patterns[] = {{"kangaroo", 49}, {"number 3", 11}};
  for (const auto& p : patterns)
    for (const char* cache : {"/cache", "/cache", "/plain-file"}) {
      SCOPED_TRACE(std::string(p.Pattern) + " " + cache);
      Write(Root + "/plain-file", "x");
      setenv("XDG_CACHE_HOME", (Root + cache).c_str(), 1);
      const TRun r = Run({"search", "--settings", Settings(), "--data", folder, p.Pattern});
      EXPECT_EQ(r.Status, 1);
      EXPECT_EQ(std::count(r.Out.begin(), r.Out.end(), '\n'), p.Found) << r.Out;
      EXPECT_EQ(r.Out.find("wallaby149"), std::string::npos);
      EXPECT_NE(r.Err.find("entry 49 (wallaby149): the text cannot be read in full; entry not searched\n"),
                std::string::npos)
          << r.Err;
      EXPECT_TRUE(r.Err.ends_with(folder + ": 1 entry could not be read in full and was not searched\n")) << r.Err;
    }
}

// Texts overwritten in place after the index was made (same offsets, same sizes): the
// index no longer vouches for them, and the search names them as the scan does.
TEST_F(SearchToolTest, TextsDamagedInPlaceAreNamedThroughTheIndexToo) {
  const std::string folder = Dict("+Flipped");
  std::string tsv;
  for (int i = 0; i < 50; ++i)
    tsv += "wallaby" + std::to_string(100 + i) + "\tkangaroo number " + std::to_string(i) + "\n";
  Import(folder, tsv);
  EXPECT_EQ(Search({"--data", folder, "kangaroo"}).size(), 50 * 11u);  // the index is built
  {
    std::fstream data(folder + "/qddat.dic", std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(data)), {});
    for (std::size_t at = DataHeaderSize; at < bytes.size(); at += 5) bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
    data.seekp(0);
    data.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  for (const char* cache : {"/cache", "/plain-file"}) {
    SCOPED_TRACE(cache);
    Write(Root + "/plain-file", "x");
    setenv("XDG_CACHE_HOME", (Root + cache).c_str(), 1);
    const TRun r = Run({"search", "--settings", Settings(), "--data", folder, "kangaroo"});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Out, "");
    EXPECT_TRUE(r.Err.ends_with(folder + ": 50 entries could not be read in full and were not searched\n")) << r.Err;
  }
}

// A process that checked the index vouches for it in the settings: the next one takes it
// as it stands while it and the dictionary stay unchanged, and checks it again after any
// change.
TEST_F(SearchToolTest, TheCheckedIndexIsSealedAndAChangeBreaksTheSeal) {
  EXPECT_EQ(Search({"--data", Folder, "horse"}), "zebra\n");
  const std::string settings = Read(Settings());
  const std::size_t at = settings.find("SearchIndexSeal=");
  ASSERT_NE(at, std::string::npos) << settings;
  EXPECT_EQ(Search({"--data", Folder, "photo"}), "tiền\nzebra\n");
  EXPECT_EQ(Read(Settings()), settings) << "nothing changed: the seal stands";
  Import(Folder, "ngựa\ta horse\n");
  EXPECT_EQ(Search({"--data", Folder, "horse"}), "ngựa\nzebra\n");
  EXPECT_NE(Read(Settings()), settings) << "sealed anew after the change";
}

}  // namespace tudien
