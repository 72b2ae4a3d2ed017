/*
 * Checks how ChooseLayout picks a portable or an installed layout, and how PrepareUserFolders sets
 * up the user's folders on a first start. LayoutTest points XDG_CONFIG_HOME, XDG_DATA_HOME and
 * HOME into a scratch folder. It builds a writable or read-only program folder, and optionally a
 * usr/share/tudien data folder holding a three-file sample and settings. The tests expect the
 * sample and settings copied once, whole or not at all, never through links, into owner-only
 * folders. A failing file system is installed to break each operation of the copy in turn.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "PlatformTestFolder.h"
#include "platform/FailingFileSystem.h"
#include "platform/FileSystem.h"
#include "platform/Layout.h"

namespace tudien {
namespace {

namespace fs = std::filesystem;

// The temporary stream writes and closes by the end of the statement, so the file is complete when
// the call returns.
void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Sets an environment variable (nullptr unsets it) for the life of the object.
class TEnvironment {
 public:
  // The old value is saved before the change, so the destructor can restore it exactly, including
  // when it was unset.
  TEnvironment(const char* name, const char* value) : FName(name) {
    if (const char* old = getenv(name)) FOld = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~TEnvironment() { FOld ? setenv(FName, FOld->c_str(), 1) : unsetenv(FName); }

 private:
  const char* FName;
  std::optional<std::string> FOld;
};

// The user's folders of each test point into its scratch folder.
class LayoutTest : public ::testing::Test {
 protected:
  // Scratch is declared before Config, Data and Home, so it already exists when its paths are used
  // here.
  LayoutTest()
      : Config("XDG_CONFIG_HOME", Scratch.File("config").c_str()),
        Data("XDG_DATA_HOME", Scratch.File("data").c_str()),
        Home("HOME", Scratch.File("home").c_str()) {}
  ~LayoutTest() override {
    // Open again what a test closed, so that the scratch folder can be removed.
    for (const std::string& folder : Closed) chmod(folder.c_str(), 0755);
  }

  // A folder that the test's process may not write: no write bits for anybody.
  std::string ReadOnlyFolder(const std::string& name) {
    const std::string folder = Scratch.File(name);
    fs::create_directories(folder);
    // Mode 0555 removes every write bit. The folder is recorded so the destructor reopens it.
    chmod(folder.c_str(), 0555);
    Closed.push_back(folder);
    return folder;
  }
  std::string WritableFolder(const std::string& name) {
    const std::string folder = Scratch.File(name);
    fs::create_directories(folder);
    chmod(folder.c_str(), 0755);
    return folder;
  }

  // The shipped data in usr/share/tudien: a sample of three files and its settings.
  std::string MakeDataFolder() {
    // The path ends in "/" to match the form of TLayout.DataFolder.
    const std::string data = Scratch.File("usr/share/tudien/");
    fs::create_directories(data + "+Poetry");
    for (const auto& [name, bytes] : SampleFiles) WriteFile(data + "+Poetry/" + name, bytes);
    WriteFile(data + "tudien.ini", ShippedSettings);
    return data;
  }
  std::string UserSettings() const { return Scratch.File("config/tudien/tudien.ini"); }
  std::string UserShelf() const { return Scratch.File("data/tudien/"); }
  std::map<std::string, std::string> UserSample() const {
    std::map<std::string, std::string> files;
    // A missing sample folder gives an empty map, so the comparisons treat "absent" as empty.
    if (!fs::is_directory(UserShelf() + "+Poetry")) return files;
    for (const auto& e : fs::directory_iterator(UserShelf() + "+Poetry"))
      files[e.path().filename().string()] = ReadFile(e.path().string());
    return files;
  }
  // Names in a folder that begin with a dot: what a broken copy would leave.
  std::vector<std::string> Leftovers(const std::string& folder) const {
    std::vector<std::string> names;
    if (!fs::is_directory(folder)) return names;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().filename().string().starts_with(".")) names.push_back(e.path().filename().string());
    return names;
  }

  test::TScratchFolder Scratch;
  TEnvironment Config, Data, Home;
  std::vector<std::string> Closed;
  const std::map<std::string, std::string> SampleFiles{
      {"qdidx.dic", std::string("idx\0\1", 5)}, {"qddat.dic", std::string(100000, 'd')}, {"qduser.dic", ""}};
  const std::string ShippedSettings = "[Poetry]\nFormated=1\n";
};

TEST_F(LayoutTest, AWritableProgramFolderKeepsEverythingBesideThePrograms) {
  const std::string folder = WritableFolder("portable");
  ASSERT_TRUE(IsWritableFolder(folder));
  // The folder is passed without a trailing slash, and every path in the layout comes back with
  // one.
  const TLayout layout = ChooseLayout(folder);
  EXPECT_EQ(layout.Kind, TLayoutKind::Portable);
  EXPECT_EQ(layout.ProgramFolder, folder + "/");
  EXPECT_EQ(layout.ShelfFolder, folder + "/");
  EXPECT_EQ(layout.SettingsFile, folder + "/tudien.ini");
  EXPECT_EQ(layout.DataFolder, folder + "/");
  // Nothing is made in the user's folders.
  EXPECT_TRUE(PrepareUserFolders(layout));
  EXPECT_FALSE(fs::exists(Scratch.File("config")));
  EXPECT_FALSE(fs::exists(Scratch.File("data")));
}

TEST_F(LayoutTest, AReadOnlyProgramFolderUsesTheUsersFolders) {
  const std::string folder = ReadOnlyFolder("usr/bin");
  ASSERT_FALSE(IsWritableFolder(folder));
  // A trailing slash is given here, and the layout is expected to keep a single one.
  const TLayout layout = ChooseLayout(folder + "/");
  EXPECT_EQ(layout.Kind, TLayoutKind::Installed);
  EXPECT_EQ(layout.ProgramFolder, folder + "/");
  EXPECT_EQ(layout.SettingsFile, UserSettings());
  EXPECT_EQ(layout.ShelfFolder, UserShelf());
  // No shared data folder: the read-only copy holds its data itself.
  EXPECT_EQ(layout.DataFolder, folder + "/");
}

// Root could write into /usr/bin; an installed data folder beside it closes it to root.
TEST_F(LayoutTest, ASystemInstallIsClosedToRoot) {
  const std::string folder = WritableFolder("usr/bin");
  ASSERT_TRUE(IsWritableFolder(folder));
  MakeDataFolder();
  // Without root, the writable folder stays portable. As root, the data folder beside it makes the
  // layout installed.
  EXPECT_EQ(ChooseLayout(folder).Kind, geteuid() == 0 ? TLayoutKind::Installed : TLayoutKind::Portable);
}

TEST_F(LayoutTest, AFolderOfAnotherUserIsNotRootsToFill) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder away";
  const std::string folder = WritableFolder("theirs");
  // Handing the folder to uid and gid 65534 makes it another user's, so even root sees it as not
  // writable until mode 0757 grants others write.
  ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
  EXPECT_FALSE(IsWritableFolder(folder));
  chmod(folder.c_str(), 0757);
  EXPECT_TRUE(IsWritableFolder(folder));
}

TEST_F(LayoutTest, MissingOrNonFolderIsNotWritable) {
  Scratch.Write("file", "x");
  // Both a regular file and a missing path count as not writable.
  EXPECT_FALSE(IsWritableFolder(Scratch.File("file")));
  EXPECT_FALSE(IsWritableFolder(Scratch.File("missing")));
}

TEST_F(LayoutTest, TheDataFolderIsShareTudienBesideTheProgramsFolder) {
  const std::string data = MakeDataFolder();
  const std::string folder = ReadOnlyFolder("usr/bin");
  EXPECT_EQ(ChooseLayout(folder).DataFolder, data);
}

TEST_F(LayoutTest, OnlyAbsoluteXdgFoldersCount) {
  struct TCase {
    const char* Value;
    std::string Expected;
  };
  const std::string home = Scratch.File("home");
  // Absolute values are used with exactly one trailing slash. Relative, empty and unset values all
  // fall back to HOME/.config.
  const std::vector<TCase> cases{
      {"/somewhere/config", "/somewhere/config/"},
      {"/somewhere/config/", "/somewhere/config/"},
      {"relative/config", home + "/.config/"},
      {"", home + "/.config/"},
      {nullptr, home + "/.config/"},
  };
  for (const TCase& c : cases) {
    TEnvironment value("XDG_CONFIG_HOME", c.Value);
    EXPECT_EQ(UserFolder("XDG_CONFIG_HOME", ".config"), c.Expected) << (c.Value ? c.Value : "(unset)");
  }
  TEnvironment unset("XDG_DATA_HOME", nullptr);
  // With XDG_DATA_HOME unset, the shelf goes under HOME/.local/share/tudien/.
  EXPECT_EQ(ChooseLayout(ReadOnlyFolder("bin")).ShelfFolder, home + "/.local/share/tudien/");
}

TEST_F(LayoutTest, TheFirstStartCopiesTheSampleAndItsSettingsOnce) {
  MakeDataFolder();
  const TLayout layout = ChooseLayout(ReadOnlyFolder("usr/bin"));
  ASSERT_EQ(layout.Kind, TLayoutKind::Installed);
  ASSERT_TRUE(PrepareUserFolders(layout));
  EXPECT_EQ(UserSample(), SampleFiles);
  EXPECT_EQ(ReadFile(UserSettings()), ShippedSettings);
  for (const std::string& made : {Scratch.File("config"), Scratch.File("config/tudien"), UserShelf()})
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << made;
  EXPECT_TRUE(Leftovers(UserShelf()).empty());
  EXPECT_TRUE(Leftovers(Scratch.File("config/tudien")).empty());

  // The user's changes stay, and a sample the user deleted stays deleted.
  WriteFile(UserSettings(), "[Options]\nDictionary=Mine\n");
  // The sample is removed, and the test expects a later preparation neither to recopy it nor to
  // overwrite the changed settings.
  fs::remove_all(UserShelf() + "+Poetry");
  ASSERT_TRUE(PrepareUserFolders(layout));
  EXPECT_EQ(ReadFile(UserSettings()), "[Options]\nDictionary=Mine\n");
  EXPECT_FALSE(fs::exists(UserShelf() + "+Poetry"));
}

TEST_F(LayoutTest, AnExistingSampleIsTheUsersOwn) {
  MakeDataFolder();
  const TLayout layout = ChooseLayout(ReadOnlyFolder("usr/bin"));
  fs::create_directories(UserShelf() + "+Poetry");
  // An existing sample, even one holding a single file, is left as it is, but the missing settings
  // are still copied.
  WriteFile(UserShelf() + "+Poetry/qdidx.dic", "mine");
  ASSERT_TRUE(PrepareUserFolders(layout));
  EXPECT_EQ(UserSample(), (std::map<std::string, std::string>{{"qdidx.dic", "mine"}}));
  EXPECT_EQ(ReadFile(UserSettings()), ShippedSettings);
}

TEST_F(LayoutTest, NothingIsWrittenThroughLinksInTheUsersFolders) {
  MakeDataFolder();
  const TLayout layout = ChooseLayout(ReadOnlyFolder("usr/bin"));
  fs::create_directories(UserShelf());
  fs::create_directories(Scratch.File("elsewhere"));
  // The sample's place is a link to another folder. Preparation still reports success, but nothing
  // may be written through the link.
  fs::create_directory_symlink(Scratch.File("elsewhere"), UserShelf() + "+Poetry");
  ASSERT_TRUE(PrepareUserFolders(layout));
  EXPECT_TRUE(fs::is_empty(Scratch.File("elsewhere")));

  // A dangling link in the settings' place is not followed, and ends the first start.
  fs::remove(UserSettings());
  // A dangling link stands in the settings' place. Preparation still succeeds, the link target is
  // never created and no sample is copied.
  fs::create_symlink(Scratch.File("planted.ini"), UserSettings());
  fs::remove(UserShelf() + "+Poetry");
  EXPECT_TRUE(PrepareUserFolders(layout));
  EXPECT_FALSE(fs::exists(Scratch.File("planted.ini")));
  EXPECT_FALSE(fs::exists(UserShelf() + "+Poetry"));
}

// Whichever file operation fails, the sample is in place whole or not at all, the
// settings likewise, and no temporary file or folder is left.
TEST_F(LayoutTest, AFailedCopyLeavesNoHalfSample) {
  MakeDataFolder();
  const TLayout layout = ChooseLayout(ReadOnlyFolder("usr/bin"));
  TFailingFileSystem failing;
  SetFileSystem(&failing);
  ASSERT_TRUE(PrepareUserFolders(layout));
  // A clean run's operation count gives the range of n, so every operation of the preparation gets
  // its turn to fail.
  const std::int64_t operations = failing.Count();
  ASSERT_GT(operations, 10);
  for (std::int64_t n = 1; n <= operations; ++n) {
    fs::remove_all(Scratch.File("config"));
    fs::remove_all(Scratch.File("data"));
    // The count is reset each round so that FailAt(n) counts from the start of this run.
    failing.ResetCount();
    failing.FailAt(n);
    const bool done = PrepareUserFolders(layout);
    // Each run reaches its nth operation, so exactly one failure is expected.
    EXPECT_EQ(failing.Failures(), 1) << n;
    const auto sample = UserSample();
    const bool settings = fs::exists(UserSettings());
    EXPECT_TRUE(sample.empty() || sample == SampleFiles) << n;
    EXPECT_TRUE(!settings || ReadFile(UserSettings()) == ShippedSettings) << n;
    // Only a failure that loses nothing (closing the shipped file) may pass unreported.
    if (done) {
      // A run that reports success must have left both the whole sample and the settings in place.
      EXPECT_TRUE(sample == SampleFiles && settings) << n;
    }
    EXPECT_TRUE(Leftovers(UserShelf()).empty()) << n;
    EXPECT_TRUE(Leftovers(Scratch.File("config/tudien")).empty()) << n;
  }
  SetFileSystem(nullptr);
}

}  // namespace
}  // namespace tudien
