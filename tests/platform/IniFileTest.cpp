#include <gtest/gtest.h>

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
  dir.Write("a.ini", "[Options]\r\nDictionary = Tho \r\n[Poetry]\nBufferSize=10000\n");
  TIniFile ini(dir.File("a.ini"));
  EXPECT_EQ(ini.ReadString("options", "DICTIONARY", ""), "Tho");
  EXPECT_EQ(ini.ReadInteger("POETRY", "buffersize", 0), 10000);
  EXPECT_TRUE(ini.ValueExists("poetry", "BufferSize"));
  EXPECT_FALSE(ini.ValueExists("Options", "BufferSize"));
}

TEST(IniFile, KeyIsLookedUpInItsOwnSectionOnly) {
  TScratchFolder dir;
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
  ASSERT_TRUE(ini.WriteString("a", "X", "10"));
  ASSERT_TRUE(ini.WriteString("A", "w", "4"));
  EXPECT_EQ(dir.Read("a.ini"), "; settings\n[A]\nX=10\ny=2\nw=4\n\n[B]\nz=3\n");
  ASSERT_TRUE(ini.DeleteKey("A", "y"));
  ASSERT_TRUE(ini.EraseSection("B"));
  EXPECT_EQ(dir.Read("a.ini"), "; settings\n[A]\nX=10\nw=4\n\n");
}

TEST(IniFile, UnwritableFileReportsFalse) {
  TScratchFolder dir;
  TIniFile ini(dir.File("no/such/folder/a.ini"));
  EXPECT_FALSE(ini.WriteString("A", "k", "v"));
}

}  // namespace
}  // namespace tudien
