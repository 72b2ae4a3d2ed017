/*
 * Tests MakePrivateFolder and IsPrivateFolder on paths prepared inside a scratch folder. A missing
 * path, which gets created, and a closed folder of the current user are expected to pass. Open,
 * sticky, linked or plain-file entries are expected to be refused and left unchanged. It also
 * checks that missing parents are created closed, that a folder of another user is refused when
 * run as root, and how RuntimeFolder derives its path from XDG_RUNTIME_DIR or the user id and can
 * be overridden. A last test checks that GlobalAddAtom writes nothing into a folder others can
 * enter.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "PlatformTestFolder.h"
#include "platform/GlobalAtom.h"
#include "platform/PrivateFolder.h"

namespace tudien {
namespace {

using test::TScratchFolder;

// lstat does not follow a symlink, so a link reports its own mode and not its target's; 0 stands
// for a path that does not exist.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// Name becomes the parameter's name in the test's full name; Private is the answer expected from
// both MakePrivateFolder and IsPrivateFolder.
struct TFolderCase {
  const char* Name;
  // Prepares "run" inside the scratch folder.
  std::function<void(const TScratchFolder&)> Make;
  bool Private;
};

class PrivateFolderCase : public ::testing::TestWithParam<TFolderCase> {};

TEST_P(PrivateFolderCase, OnlyAClosedFolderOfOursIsUsed) {
  TScratchFolder dir;
  GetParam().Make(dir);
  const std::string run = dir.File("run");
  // For the Missing case before is 0, so the unchanged-mode check below is skipped, since a folder
  // is created there.
  const mode_t before = ModeOf(run);
  EXPECT_EQ(MakePrivateFolder(run), GetParam().Private);
  EXPECT_EQ(IsPrivateFolder(run), GetParam().Private);
  // A refused folder is left as it was, never made private by force.
  if (before != 0) {
    EXPECT_EQ(ModeOf(run), before);
  }
}

// mkdir's mode is masked by the umask but chmod's is not, so modes such as 01777 keep every bit,
// the sticky one included; the helper returns void because ASSERT_EQ needs that.
void Folder(const TScratchFolder& dir, mode_t mode) {
  ASSERT_EQ(::mkdir(dir.File("run").c_str(), 0700), 0);
  ASSERT_EQ(::chmod(dir.File("run").c_str(), mode), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, PrivateFolderCase,
    ::testing::Values(TFolderCase{"Missing", [](const TScratchFolder&) {}, true},
                      TFolderCase{"Closed", [](const TScratchFolder& d) { Folder(d, 0700); }, true},
                      TFolderCase{"OpenToAll", [](const TScratchFolder& d) { Folder(d, 0755); }, false},
                      TFolderCase{"OpenToGroup", [](const TScratchFolder& d) { Folder(d, 0750); }, false},
                      TFolderCase{"EnterableByOthers", [](const TScratchFolder& d) { Folder(d, 0701); }, false},
                      TFolderCase{"WritableByAll", [](const TScratchFolder& d) { Folder(d, 01777); }, false},
                      TFolderCase{"LinkToAClosedFolder",
                                  [](const TScratchFolder& d) {
                                    // run is a symlink to a closed folder of ours and is expected
                                    // to be refused although its target would pass.
                                    ASSERT_EQ(::mkdir(d.File("real").c_str(), 0700), 0);
                                    ASSERT_EQ(::symlink(d.File("real").c_str(), d.File("run").c_str()), 0);
                                  },
                                  false},
                      TFolderCase{"AFile", [](const TScratchFolder& d) { d.Write("run", ""); }, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(PrivateFolder, NewFolderIsClosedToOthers) {
  TScratchFolder dir;
  ASSERT_TRUE(MakePrivateFolder(dir.File("run")));
  // Masking with 0777 drops the file-type bits, so the folder's permissions must be exactly 0700
  // whatever the umask.
  EXPECT_EQ(ModeOf(dir.File("run")) & 0777, 0700u);
  EXPECT_FALSE(MakePrivateFolder(""));
}

// ~/.cache, where the folder goes when the one in /tmp is not ours, may not exist yet.
TEST(PrivateFolder, MissingParentsAreMadeClosedToo) {
  TScratchFolder dir;
  // Neither home nor .cache exists beforehand, and the parent's mode is checked as well as the
  // leaf's.
  ASSERT_TRUE(MakePrivateFolder(dir.File("home/.cache/run")));
  EXPECT_EQ(ModeOf(dir.File("home/.cache")) & 0777, 0700u);
  EXPECT_TRUE(IsPrivateFolder(dir.File("home/.cache/run")));
}

TEST(PrivateFolder, AFolderOfAnotherUserIsRefused) {
  // Giving a folder to another user with chown needs root, so otherwise the test is skipped, not
  // failed.
  if (::getuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
  const passwd* nobody = ::getpwnam("nobody");
  if (!nobody) GTEST_SKIP() << "no user 'nobody'";
  TScratchFolder dir;
  ASSERT_EQ(::mkdir(dir.File("run").c_str(), 0700), 0);
  ASSERT_EQ(::chown(dir.File("run").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  EXPECT_FALSE(MakePrivateFolder(dir.File("run")));
}

TEST(PrivateFolder, RuntimeFolderFollowsTheEnvironmentUnlessSet) {
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  // The value is copied before setenv, because the pointer getenv returned may not stay valid once
  // the environment changes.
  const std::string old = saved ? saved : "";
  ::setenv("XDG_RUNTIME_DIR", "/run/user/4242", 1);
  EXPECT_EQ(RuntimeFolder(), "/run/user/4242/tudien-atoms");
  ::unsetenv("XDG_RUNTIME_DIR");
  // With the variable unset the folder falls back to /tmp with the numeric user id, e.g.
  // /tmp/tudien-atoms-1000 for uid 1000.
  EXPECT_EQ(RuntimeFolder(), "/tmp/tudien-atoms-" + std::to_string(::getuid()));
  SetRuntimeFolder("/somewhere/else");
  EXPECT_EQ(RuntimeFolder(), "/somewhere/else");
  EXPECT_EQ(AtomFolder(), "/somewhere/else");
  // An empty string brings back the derived folder, so later tests see the default again.
  SetRuntimeFolder("");
  if (saved) ::setenv("XDG_RUNTIME_DIR", old.c_str(), 1);
}

TEST(GlobalAtom, NoCountInAFolderOthersCanEnter) {
  TScratchFolder dir;
  // Mode 0755 lets others enter, so no atom may be added or found, and no file may be left behind.
  Folder(dir, 0755);
  SetAtomFolder(dir.File("run"));
  EXPECT_FALSE(GlobalAddAtom("OnlyInstancex"));
  EXPECT_FALSE(GlobalFindAtom("OnlyInstancex"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.File("run")));
  SetAtomFolder("");
}

}  // namespace
}  // namespace tudien
