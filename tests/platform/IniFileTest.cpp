/*
 * Checks TIniFile, which reads and writes sectioned key=value settings. Lookups ignore case,
 * missing or unusable values give the caller's default, integers parse in decimal or hex, and
 * edits keep every other line. Saves are expected to replace the file whole, leave no temporary
 * file, never follow planted links and keep the file's permissions. The shared reading from
 * TIniFile::Current is parsed again after any change and must agree with a full reading, even
 * around overlong lines.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include "PlatformTestFolder.h"
#include "platform/IniFile.h"

namespace tudien {
namespace {

using test::TScratchFolder;

TEST(IniFile, MissingFileGivesDefaults) {
  TScratchFolder dir;
  TIniFile ini(dir.File("none.ini"));
  EXPECT_EQ(ini.ReadString("Options", "Dictionary", "Poetry"), "Poetry");
  EXPECT_EQ(ini.ReadInteger("Options", "Splitter", 185), 185);
  EXPECT_FALSE(ini.SectionExists("Options"));
}

TEST(IniFile, SectionsAndKeysIgnoreCase) {
  TScratchFolder dir;
  // The file mixes \r\n and \n line ends and has spaces around "Tho". The value is expected back
  // trimmed.
  dir.Write("a.ini", "[Options]\r\nDictionary = Tho \r\n[Poetry]\nBufferSize=10000\n");
  TIniFile ini(dir.File("a.ini"));
  EXPECT_EQ(ini.ReadString("options", "DICTIONARY", ""), "Tho");
  EXPECT_EQ(ini.ReadInteger("POETRY", "buffersize", 0), 10000);
  EXPECT_TRUE(ini.ValueExists("poetry", "BufferSize"));
  EXPECT_FALSE(ini.ValueExists("Options", "BufferSize"));
}

// A value past the bound reads as missing and survives a write of another key whole.
TEST(IniFile, AnOverlongValueReadsAsMissingAndIsKept) {
  TScratchFolder dir;
  // One byte over MaxValueBytes is the smallest value that must read as missing.
  const std::string huge(TIniFile::MaxValueBytes + 1, 'x');
  dir.Write("a.ini", "[Options]\nGroupOrder=" + huge + "\nDictionary=Tho\n");
  TIniFile ini(dir.File("a.ini"));
  EXPECT_EQ(ini.ReadString("Options", "GroupOrder", "none"), "none");
  EXPECT_EQ(ini.ReadString("Options", "Dictionary", ""), "Tho");
  ASSERT_TRUE(ini.WriteString("Options", "Dictionary", "Poetry"));
  // The rewrite must carry the overlong line over unchanged, byte for byte.
  EXPECT_NE(dir.Read("a.ini").find("GroupOrder=" + huge + "\n"), std::string::npos);
}

// The shared reading is parsed again whenever the file is replaced or rewritten.
TEST(IniFile, TheCurrentReadingFollowsEveryChange) {
  TScratchFolder dir;
  const std::string file = dir.File("a.ini");
  // A missing file still gives a reading, which answers with defaults.
  EXPECT_EQ(TIniFile::Current(file)->ReadInteger("A", "k", 0), 0);
  dir.Write("a.ini", "[A]\nk=1\n");
  const auto first = TIniFile::Current(file);
  EXPECT_EQ(first->ReadInteger("A", "k", 0), 1);
  // While the file is unchanged, Current hands back the same pointer, so callers share one parse.
  EXPECT_EQ(TIniFile::Current(file), first) << "unchanged: the same reading";
  // A write through a separate TIniFile object must still be seen by Current.
  TIniFile(file).WriteInteger("A", "k", 2);
  EXPECT_EQ(TIniFile::Current(file)->ReadInteger("A", "k", 0), 2);
  // Rewritten in place by another program.
  dir.Write("a.ini", "[A]\nk=30\n");
  EXPECT_EQ(TIniFile::Current(file)->ReadInteger("A", "k", 0), 30);
}

// The shared reading passes over an overlong line piece by piece, and reads the lines
// around it as the full reading does, whatever their length against its pieces.
TEST(IniFile, TheSharedReadingAgreesWithTheFullOne) {
  TScratchFolder dir;
  // "k=" plus 4093 bytes is 4095 bytes, or 4096 with its newline. The "l=" value is 12288 bytes,
  // three times 4096, so the lines sit at and beyond those lengths.
  const std::string edge(4095 - 2, 'e'), over(4096 * 3, 'o');
  // The file also has a \r\n ending, an empty line and a last line with no newline, and the huge
  // value is 5 bytes over the bound.
  dir.Write("a.ini", "[A]\nk=" + edge + "\nhuge=" + std::string(TIniFile::MaxValueBytes + 5, 'x') + "\nafter=1\r\n\n[B]\nl=" + over +
                         "\nlast=2");
  const std::string file = dir.File("a.ini");
  const TIniFile full(file);
  const auto shared = TIniFile::Current(file);
  for (const auto& [section, key] : std::vector<std::pair<std::string, std::string>>{
           {"A", "k"}, {"A", "huge"}, {"A", "after"}, {"B", "l"}, {"B", "last"}})
    EXPECT_EQ(shared->ReadString(section, key, "none"), full.ReadString(section, key, "none")) << key;
  EXPECT_EQ(shared->ReadString("A", "k", ""), edge);
  EXPECT_EQ(shared->ReadString("B", "last", ""), "2");
  EXPECT_EQ(shared->ReadString("A", "huge", "none"), "none");
}

TEST(IniFile, KeyIsLookedUpInItsOwnSectionOnly) {
  TScratchFolder dir;
  // The Top=1 line before any section header belongs to neither A nor B, and ReadSections lists
  // only the named sections.
  dir.Write("a.ini", "Top=1\n[A]\nTop=2\n[B]\nLeft=3\n");
  TIniFile ini(dir.File("a.ini"));
  EXPECT_EQ(ini.ReadInteger("A", "Top", 0), 2);
  EXPECT_EQ(ini.ReadInteger("B", "Top", 9), 9);
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(ini.ReadSection("B"), (std::vector<std::string>{"Left"}));
}

struct TIntegerCase {
  const char* Text;
  int Expected;
};

class IniInteger : public ::testing::TestWithParam<TIntegerCase> {};

TEST_P(IniInteger, ParsesOrFallsBack) {
  TScratchFolder dir;
  dir.Write("a.ini", std::string("[S]\nK=") + GetParam().Text + "\n");
  EXPECT_EQ(TIniFile(dir.File("a.ini")).ReadInteger("S", "K", 185), GetParam().Expected);
}

// Decimal, negative, 0x and $ hex forms parse. Text with trailing junk, empty text and anything
// outside the 32-bit range fall back to 185, while both int limits parse exactly. The lowest is
// written as -2147483647 - 1 because 2147483648 is not an int literal.
INSTANTIATE_TEST_SUITE_P(Values, IniInteger,
                         ::testing::Values(TIntegerCase{"42", 42}, TIntegerCase{"-7", -7}, TIntegerCase{"0x10", 16},
                                           TIntegerCase{"$ff", 255}, TIntegerCase{"abc", 185},
                                           TIntegerCase{"12abc", 185}, TIntegerCase{"", 185},
                                           TIntegerCase{"99999999999", 185}, TIntegerCase{"2147483647", 2147483647},
                                           TIntegerCase{"-2147483648", -2147483647 - 1}));

TEST(IniFile, WritesCreateFileAndSectionAndGoStraightToDisk) {
  TScratchFolder dir;
  {
    TIniFile ini(dir.File("new.ini"));
    EXPECT_TRUE(ini.WriteString("Options", "Dictionary", "Tho"));
    EXPECT_TRUE(ini.WriteInteger("Tho", "Top", 45));
  }
  TIniFile again(dir.File("new.ini"));
  EXPECT_EQ(again.ReadString("Options", "Dictionary", ""), "Tho");
  EXPECT_EQ(again.ReadInteger("Tho", "Top", 0), 45);
}

TEST(IniFile, WritingKeepsOtherLinesAndReplacesInPlace) {
  TScratchFolder dir;
  dir.Write("a.ini", "; settings\n[A]\nx=1\ny=2\n\n[B]\nz=3\n");
  TIniFile ini(dir.File("a.ini"));
  // Section "a" matches [A], and key "X" replaces "x" in its own place with the new spelling. The
  // new key w is added at the end of [A], before the blank line.
  ASSERT_TRUE(ini.WriteString("a", "X", "10"));
  ASSERT_TRUE(ini.WriteString("A", "w", "4"));
  EXPECT_EQ(dir.Read("a.ini"), "; settings\n[A]\nX=10\ny=2\nw=4\n\n[B]\nz=3\n");
  ASSERT_TRUE(ini.DeleteKey("A", "y"));
  ASSERT_TRUE(ini.EraseSection("B"));
  // Erasing [B] removes its header and keys, but the blank line before it stays.
  EXPECT_EQ(dir.Read("a.ini"), "; settings\n[A]\nX=10\nw=4\n\n");
}

TEST(IniFile, UnwritableFileReportsFalse) {
  TScratchFolder dir;
  // When the parent folders are missing, the write reports false.
  TIniFile ini(dir.File("no/such/folder/a.ini"));
  EXPECT_FALSE(ini.WriteString("A", "k", "v"));
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  // Names are sorted so that whole lists can be compared exactly.
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(IniFile, SavesLeaveNothingButTheFile) {
  TScratchFolder dir;
  TIniFile ini(dir.File("a.ini"));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(ini.WriteInteger("A", "k" + std::to_string(i), i));
  ASSERT_TRUE(ini.DeleteKey("A", "k0"));
  // After six saves, the only name left in the folder is a.ini.
  EXPECT_EQ(Names(dir.Path), (std::vector<std::string>{"a.ini"}));
  // A save that cannot take the file's place removes what it wrote.
  std::filesystem::create_directory(dir.File("b.ini"));
  TIniFile folder(dir.File("b.ini"));
  EXPECT_FALSE(folder.WriteString("A", "k", "v"));
  EXPECT_EQ(Names(dir.Path), (std::vector<std::string>{"a.ini", "b.ini"}));
}

TEST(IniFile, LinksPlantedAtTemporaryNamesAreNotFollowed) {
  TScratchFolder dir;
  dir.Write("victim", "untouched");
  // Each of the four links at a likely temporary or backup name points at victim.
  for (const char* name : {"a.ini.tmp", "a.ini~", "a.ini.new", "a.ini.bak"})
    ASSERT_EQ(::symlink(dir.File("victim").c_str(), dir.File(name).c_str()), 0);
  TIniFile ini(dir.File("a.ini"));
  ASSERT_TRUE(ini.WriteString("A", "k", "v"));
  EXPECT_EQ(dir.Read("victim"), "untouched");
  EXPECT_EQ(dir.Read("a.ini"), "[A]\nk=v\n");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("a.ini.tmp")));
  // The six names are victim, the four links and a.ini, so the links are untouched and no other
  // file was added.
  EXPECT_EQ(Names(dir.Path).size(), 6u);
}

TEST(IniFile, ALinkedFileIsWrittenThroughAndStaysALink) {
  TScratchFolder dir;
  std::filesystem::create_directory(dir.File("dotfiles"));
  dir.Write("dotfiles/tudien.ini", "[A]\nk=1\n");
  // The link's target is relative, so it resolves from the link's own folder.
  ASSERT_EQ(::symlink("dotfiles/tudien.ini", dir.File("tudien.ini").c_str()), 0);
  TIniFile ini(dir.File("tudien.ini"));
  EXPECT_EQ(ini.ReadInteger("A", "k", 0), 1);
  ASSERT_TRUE(ini.WriteInteger("A", "k", 2));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("tudien.ini")));
  EXPECT_EQ(dir.Read("dotfiles/tudien.ini"), "[A]\nk=2\n");
  // The save rewrote the target through the link and left no extra file beside it.
  EXPECT_EQ(Names(dir.File("dotfiles")), (std::vector<std::string>{"tudien.ini"}));
  // A link that points nowhere is replaced by the file rather than followed.
  ASSERT_EQ(::symlink("nowhere/x.ini", dir.File("dangling.ini").c_str()), 0);
  TIniFile dangling(dir.File("dangling.ini"));
  ASSERT_TRUE(dangling.WriteInteger("A", "k", 3));
  EXPECT_FALSE(std::filesystem::is_symlink(dir.File("dangling.ini")));
  EXPECT_EQ(dir.Read("dangling.ini"), "[A]\nk=3\n");
}

TEST(IniFile, SavesKeepTheFilesPermissions) {
  TScratchFolder dir;
  // Each round checks that a save keeps the mode exactly. The 07777 mask also covers the setuid,
  // setgid and sticky bits.
  for (mode_t mode : {0600, 0640, 0644}) {
    dir.Write("a.ini", "");
    ASSERT_EQ(::chmod(dir.File("a.ini").c_str(), mode), 0);
    TIniFile ini(dir.File("a.ini"));
    ASSERT_TRUE(ini.WriteString("A", "k", "v"));
    struct stat st {};
    ASSERT_EQ(::stat(dir.File("a.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
}

}  // namespace
}  // namespace tudien
