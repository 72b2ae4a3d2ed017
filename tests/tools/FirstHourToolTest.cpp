// What a new user of tudien-tool meets first: the settings it reads, punctuation the
// one-byte code cannot hold, decomposed text and byte-order marks, and its progress.
#include <gtest/gtest.h>

#include <filesystem>

#include "ToolFixture.h"

namespace tudien {
namespace {

using FirstHourTool = ToolTest;

// The tool reads the program's tudien.ini beside it, or the file --settings names, so a
// text as long as the program may store can be imported and exported again.
TEST_F(FirstHourTool, ReadsTheProgramsSettings) {
  std::string folder = Dict();
  const std::string longText(1'500'000, 'a');  // past the default buffer of 1,193,448
  Write(Root + "/long.tsv", "dài\t" + longText + "\n");
  std::string err = Import(folder, Read(Root + "/long.tsv"));
  EXPECT_NE(err.find("longer than the buffer size 1193448"), std::string::npos) << err;

  const std::string ini = Root + "/other.ini";
  Write(ini, "[Tho]\nBufferSize=2000000\n");
  TRun withFile = Run({"--settings", ini, "import", "--quiet", folder, Root + "/long.tsv"});
  EXPECT_EQ(withFile.Status, 0) << withFile.Err;
  EXPECT_EQ(Run({"export", "--settings=" + ini, folder}).Out, "dài\t" + longText + "\n");
  TRun without = Run({"export", folder});
  EXPECT_EQ(without.Status, 1);
  EXPECT_NE(without.Err.find("longer than the buffer size"), std::string::npos);

  // A copy of the tool with the program's settings beside it needs no option.
  const std::string copy = Root + "/bin";
  std::filesystem::create_directory(copy);
  std::filesystem::copy_file(TUDIEN_TOOL, copy + "/tudien-tool");
  std::filesystem::copy_file(ini, copy + "/tudien.ini");
  std::string cmd = Quote(copy + "/tudien-tool") + " export " + Quote(folder) + " >" + Quote(Root + "/out");
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(Read(Root + "/out"), "dài\t" + longText + "\n");
}

// @ ^ ` { | } ~ are capitals in the one-byte code: a definition holding one is kept as
// rich text, a word holding one is skipped with its reason.
TEST_F(FirstHourTool, AsciiPunctuationIsNeverAVietnameseCapital) {
  std::string folder = Dict();
  std::string err = Import(folder,
                           "mail\twrite to a@b.com {now} | ~ ^ `x`\n"
                           "a@b.com\tword with an at sign\n"
                           "Ỵ\tthe capital itself\n");
  EXPECT_NE(err.find(":2: word cannot be written in the one-byte VNI code"), std::string::npos) << err;
  TRun out = Run({"export", folder});
  EXPECT_EQ(out.Out, "mail\twrite to a@b.com {now} | ~ ^ `x`\nỴ\tthe capital itself\n");
  EXPECT_NE(Run({"export", "--rich", folder}).Out.find("mail\t{\\\\rtf"), std::string::npos);
  TRun lookup = Run({"lookup", folder, "a@b"});
  EXPECT_EQ(lookup.Status, 1);
}

// Text from older code pages comes decomposed, and editors put a byte-order mark first.
TEST_F(FirstHourTool, DecomposedTextAndAByteOrderMark) {
  std::string folder = Dict();
  Import(folder, "\xEF\xBB\xBFtie\xCC\x82\xCC\x81ng Vie\xCC\xA3\xCC\x82t\tngo\xCC\x82n ngu\xCC\x9B\xCC\x83\nba\t3\n");
  EXPECT_EQ(Run({"export", folder}).Out, "ba\t3\ntiếng Việt\tngôn ngữ\n");
  EXPECT_EQ(Run({"lookup", folder, "tie\xCC\x82\xCC\x81ng"}).Out, "tiếng Việt\tngôn ngữ\n");
}

// Into a file or a pipe the import prints its summary alone.
TEST_F(FirstHourTool, ProgressOnlyOnATerminal) {
  std::string folder = Dict();
  std::string tsv;
  for (int i = 0; i < 5000; ++i) tsv += "w" + std::to_string(10000 + i) + "\tx\n";
  Write(Root + "/in.tsv", tsv);
  TRun r = Run({"import", folder, Root + "/in.tsv"});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Err, "imported 5000 entries\n");
}

// Both programs print the project's one version number, without a window system.
TEST_F(FirstHourTool, VersionOfBothPrograms) {
  TRun tool = Run({"--version"});
  EXPECT_EQ(tool.Status, 0);
  EXPECT_EQ(tool.Out, std::string("tudien-tool ") + TUDIEN_VERSION + "\n");
  const std::string program = std::filesystem::path(TUDIEN_TOOL).parent_path() / "tudien";
  std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=none " + Quote(program) + " --version >" +
                    Quote(Root + "/out");
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(Read(Root + "/out"), std::string("tudien ") + TUDIEN_VERSION + "\n");
}

}  // namespace
}  // namespace tudien
