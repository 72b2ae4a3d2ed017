// tudien-tool lookup --shelf: every dictionary of a shelf asked for each word, the answers
// grouped under the dictionaries' names in the shelf's order.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "ToolFixture.h"
#include "platform/IniFile.h"
#include "store/StoreConstants.h"

namespace tudien {
namespace {

class ShelfTool : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    Shelf = Root + "/shelf";
    std::filesystem::create_directory(Shelf);
    Make("+Anh Viet", "Anh Viet", "dog\tcon chó\ntiếng\tlanguage\nDot\tchấm\n");
    Make("+Viet Viet", "Viet Viet", "tiếng\tâm thanh\ntiền\tmoney\n");
    Make("+Words", "Words", "horse\tngựa\n");
  }
  void Make(const std::string& folder, const std::string& name, const std::string& tsv) {
    ASSERT_EQ(Run({"create", Shelf + "/" + folder, name}).Status, 0);
    Import(Shelf + "/" + folder, tsv);
  }
  std::string Shelf;
};

TEST_F(ShelfTool, EachWordAnsweredByEveryDictionaryThatHasIt) {
  struct TCase {
    std::vector<std::string> Args;
    int Status;
    std::string Out;
    std::string Err;  // a part of stderr, or empty for none at all
  } cases[] = {
      {{"tiếng"}, 0, "[Anh Viet]\ntiếng\tlanguage\n[Viet Viet]\ntiếng\tâm thanh\n", ""},
      // Equal but for capitals counts as equal; no loose match then.
      {{"dot", "horse"}, 0, "[Anh Viet]\nDot\tchấm\n[Words]\nhorse\tngựa\n", ""},
      // No equal entry: the words that begin so, typed without tones.
      {{"tien"}, 0, "[Anh Viet]\ntiếng\tlanguage\n[Viet Viet]\ntiền\tmoney\ntiếng\tâm thanh\n", ""},
      {{"--exact", "tien"}, 1, "", "\"tien\": no dictionary of the shelf has an entry of that word"},
      {{"--exact", "dog", "cat"}, 1, "[Anh Viet]\ndog\tcon chó\n", "\"cat\": no dictionary"},
      {{"zebra"}, 1, "", "\"zebra\": no dictionary of the shelf has that word or one like it"},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> args = {"lookup"};
    std::size_t word = 0;
    if (c.Args[0] == "--exact") {
      args.push_back("--exact");
      word = 1;
    }
    args.push_back("--shelf");
    args.push_back(Shelf);
    args.insert(args.end(), c.Args.begin() + static_cast<std::ptrdiff_t>(word), c.Args.end());
    const TRun r = Run(args);
    SCOPED_TRACE(c.Args.back());
    EXPECT_EQ(r.Status, c.Status) << r.Err;
    EXPECT_EQ(r.Out, c.Out);
    if (c.Err.empty())
      EXPECT_EQ(r.Err, "");
    else
      EXPECT_NE(r.Err.find(c.Err), std::string::npos) << r.Err;
  }
}

TEST_F(ShelfTool, WordsFromStdinAndTheOldOutputUnchanged) {
  const TRun r = Run({"lookup", "--shelf", Shelf, "-"}, "horse\n\ndog\n");
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, "[Words]\nhorse\tngựa\n[Anh Viet]\ndog\tcon chó\n");
  EXPECT_EQ(Run({"lookup", Shelf + "/+Anh Viet", "ti", "tien"}).Out, "tiếng\tlanguage\nDot\tchấm\n");
}

TEST_F(ShelfTool, ALockedDictionaryIsLeftOutAndNamed) {
  // The password as the store keeps it, written by the store itself.
  {
    TDictionary dict(Shelf + "/+Viet Viet/");
    ASSERT_TRUE(dict.WritePassword("secret"));
  }
  const TRun r = Run({"lookup", "--shelf", Shelf, "tiếng", "tiền"});
  EXPECT_EQ(r.Out, "[Anh Viet]\ntiếng\tlanguage\n[Anh Viet]\ntiếng\tlanguage\n");
  EXPECT_EQ(r.Err, "tudien-tool: Viet Viet: has a password; left out\n");
  EXPECT_EQ(r.Status, 0);
}

// 200 dictionaries and a descriptor limit far below 7 for each: every one still answers,
// since only a few stay open at once. A settings file grown to megabytes beside them is
// read once, and its overlong value ignored.
TEST_F(ShelfTool, ABigShelfAnswersWithinAFewDescriptors) {
  std::string expected = "[Words]\nhorse\tngựa\n";
  for (int i = 0; i < 200; ++i) {
    const std::string name = std::string("Words ") + char('a' + i / 26) + char('a' + i % 26);
    std::filesystem::copy(Shelf + "/+Words", Shelf + "/+" + name);
    expected += "[" + name + "]\nhorse\tngựa\n";
  }
  std::string order;
  while (order.size() < 3 * TIniFile::MaxValueBytes) order += "+Nothing here/";
  Write(Root + "/tudien.ini", "[Options]\nGroupOrder=" + order + "\n[Words]\nBufferSize=20000\n");
  const std::string command = "ulimit -n 64 || exit 77; " + Quote(TUDIEN_TOOL) + " --settings " +
                              Quote(Root + "/tudien.ini") + " lookup --shelf " + Quote(Shelf) + " horse >" +
                              Quote(Root + "/out") + " 2>" + Quote(Root + "/err");
  const int status = std::system(("bash -c " + Quote(command)).c_str());
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "the limit cannot be set here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << Read(Root + "/err");
  EXPECT_EQ(Read(Root + "/err"), "");
  const std::string out = Read(Root + "/out");
  // The shelf's order: the collation puts "Words" before "Words aa".
  EXPECT_EQ(out, expected);
}

// A text that cannot be read is named with its dictionary: several answer at once.
TEST_F(ShelfTool, ADamagedTextIsNamedWithItsDictionary) {
  {
    std::fstream data(Shelf + "/+Words/qddat.dic", std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(data)), {});
    for (std::size_t at = DataHeaderSize; at < bytes.size(); ++at) bytes[at] = static_cast<char>(~bytes[at]);
    data.seekp(0);
    data.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const TRun r = Run({"lookup", "--shelf", Shelf, "horse"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Out, "[Words]\n");
  EXPECT_EQ(r.Err.rfind("tudien-tool: Words: entry 0: the text ", 0), 0u) << r.Err;
}

// A dictionary whose folder holds its name only in part answers under the name it was
// made with.
TEST_F(ShelfTool, ADictionaryAnswersUnderTheNameItWasMadeWith) {
  Make("+TiengViet", "Tiếng Việt", "horse\tcon ngựa\n");
  const TRun r = Run({"lookup", "--shelf", Shelf, "horse"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find("[Tiếng Việt]\nhorse\tcon ngựa\n"), std::string::npos) << r.Out;
}

TEST_F(ShelfTool, WrongUsage) {
  EXPECT_EQ(Run({"lookup", "--shelf"}).Status, 2);
  EXPECT_EQ(Run({"lookup", "--shelf", Shelf}).Status, 2);
  const TRun empty = Run({"lookup", "--shelf", Root + "/nothing", "dog"});
  EXPECT_EQ(empty.Status, 1);
  EXPECT_NE(empty.Err.find("no dictionary on that shelf"), std::string::npos) << empty.Err;
}

}  // namespace
}  // namespace tudien
