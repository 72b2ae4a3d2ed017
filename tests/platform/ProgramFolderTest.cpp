/*
 * Tests that the program folder defaults to the executable's folder with its trailing slash and
 * that the settings file defaults to the executable path plus .ini. Both can be overridden and
 * reset with an empty string, and FolderOf and NameOf split a path at its last slash.
 */
#include <gtest/gtest.h>

#include "platform/ProgramFolder.h"

namespace tudien {
namespace {

TEST(ProgramFolder, DefaultsToTheExecutablesFolder) {
  SetProgramFolder("");
  std::string exe = ExecutablePath();
  ASSERT_FALSE(exe.empty());
  // rfind('/') + 1 keeps the slash, e.g. /opt/bin/tests gives /opt/bin/.
  EXPECT_EQ(ProgramFolder(), exe.substr(0, exe.rfind('/') + 1));
  EXPECT_EQ(SettingsFileName(), exe + ".ini");  // the test program has no extension
}

TEST(ProgramFolder, CanBeSetAndRestored) {
  SetProgramFolder("/tmp/dicts");
  EXPECT_EQ(ProgramFolder(), "/tmp/dicts/");
  SetSettingsFileName("/tmp/x.ini");
  EXPECT_EQ(SettingsFileName(), "/tmp/x.ini");
  SetProgramFolder("");
  SetSettingsFileName("");
  EXPECT_NE(ProgramFolder(), "/tmp/dicts/");
  EXPECT_NE(SettingsFileName(), "/tmp/x.ini");
}

TEST(ProgramFolder, PathParts) {
  EXPECT_EQ(FolderOf("/a/b/c.zip"), "/a/b/");
  EXPECT_EQ(NameOf("/a/b/c.zip"), "c.zip");
  EXPECT_EQ(FolderOf("c.zip"), "");
  EXPECT_EQ(NameOf("c.zip"), "c.zip");
}

}  // namespace
}  // namespace tudien
