// `cmake --install --component system` into a staging folder (DESTDIR) puts every file of
// the package's layout under /usr, with the modes, contents and sizes the desktop expects.
#include <sys/stat.h>

#include <fstream>

#include "InstallFixture.h"

namespace tudien {
namespace {

class SystemInstallTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // mkdtemp replaces the XXXXXX in place inside pattern's own buffer, so on success pattern
    // holds the name of the folder it created; a null result means no folder was made.
    std::string pattern = (fs::temp_directory_path() / "tudien-stage-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // Stage and Install are heap objects behind static pointers so they can start null and be
    // filled once for the whole suite; TearDownTestSuite deletes both.
    Stage = new fs::path(pattern);
    // A strict umask must not leak into the modes of the folders it makes.
    Install = new TRun(RunCommand("umask 077 && DESTDIR=" + Quote(Stage->string()) + " " + Quote(TUDIEN_CMAKE) +
                                  " --install " + Quote(TUDIEN_BUILD_DIR) + " --component system --prefix /usr"));
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing during teardown.
    fs::remove_all(*Stage, ec);
    delete Stage;
    delete Install;
  }
  // Checking the shared install's status per test makes each test fail with the install's output,
  // rather than on a missing file.
  void SetUp() override { ASSERT_EQ(Install->Status, 0) << Install->Out; }

  // Every file and link of the staging folder, relative to it.
  static std::set<std::string> Staged() {
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(*Stage))
      if (!e.is_directory() || e.is_symlink()) files.insert(fs::relative(e.path(), *Stage).string());
    return files;
  }

  static fs::path* Stage;
  static TRun* Install;
};

fs::path* SystemInstallTest::Stage = nullptr;
TRun* SystemInstallTest::Install = nullptr;

TEST_F(SystemInstallTest, EveryFileOfTheLayoutIsThereAndNothingOutsideUsr) {
  const std::set<std::string> staged = Staged();
  for (const std::string& file : ExpectedLayout()) {
    EXPECT_TRUE(staged.count(file)) << file << " is missing";
    std::error_code ec;
    // A dictionary's files may be empty; nothing else of the layout may.
    if (file.find("/+Poetry/") == std::string::npos) {
      EXPECT_GT(fs::file_size(*Stage / file, ec), 0u) << file;
    }
  }
  // rfind with position 0 can only match at the start, so this is a prefix test for "usr/".
  for (const std::string& file : staged) EXPECT_EQ(file.rfind("usr/", 0), 0u) << file << " lands outside /usr";
}

TEST_F(SystemInstallTest, ProgramsAreExecutableAndEverythingElseOnlyReadable) {
  for (const auto& e : fs::recursive_directory_iterator(*Stage)) {
    struct stat st;
    // lstat reads the entry itself rather than what a link points to.
    ASSERT_EQ(lstat(e.path().c_str(), &st), 0);
    const std::string file = fs::relative(e.path(), *Stage).string();
    // Folders need the execute bit to be entered, so they are held to 0755 like the programs.
    const bool program = S_ISDIR(st.st_mode) || IsInstalledProgram(file);
    // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file type.
    // Under the install's umask 077, a mode taken from the umask would give 0700 or 0600 and fail
    // here.
    EXPECT_EQ(st.st_mode & 07777, program ? 0755u : 0644u) << file;
  }
}

TEST_F(SystemInstallTest, EachIconIsDrawnAtTheSizeOfItsFolder) {
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const std::string png = ReadAll(*Stage / "usr/share/icons/hicolor" / name / "apps/tudien.png");
    // 24 bytes cover the 8-byte signature, the IHDR chunk's length and type, and its width and
    // height fields.
    ASSERT_GE(png.size(), 24u) << name;
    // Bytes 1 to 3 of the PNG signature are the letters "PNG"; byte 0 is not checked.
    ASSERT_EQ(png.substr(1, 3), "PNG") << name;
    // Reads a big-endian 32-bit value. IHDR is the first chunk, so the width is at offset 16 and
    // the height at 20; for the 16x16 icon, bytes 00 00 00 10 at offset 16 give 16.
    auto at = [&](size_t i) {
      return (unsigned(uint8_t(png[i])) << 24) | (unsigned(uint8_t(png[i + 1])) << 16) |
             (unsigned(uint8_t(png[i + 2])) << 8) | unsigned(uint8_t(png[i + 3]));
    };
    EXPECT_EQ(at(16), unsigned(size)) << name << " width";
    EXPECT_EQ(at(20), unsigned(size)) << name << " height";
  }
}

TEST_F(SystemInstallTest, DesktopEntryStartsTheProgramFromThePathWithTheThemesIcon) {
  const fs::path entry = *Stage / "usr/share/applications/tudien.desktop";
  const std::string text = ReadAll(entry);
  // The newlines on both sides make the key match a whole line, so "Exec=tudien %f" or
  // "TryExec=tudien" would not count.
  EXPECT_NE(text.find("\nExec=tudien\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nIcon=tudien\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nKeywords="), std::string::npos) << text;
  EXPECT_NE(text.find("\nCategories="), std::string::npos) << text;
  EXPECT_EQ(text.find("Path="), std::string::npos) << text;
  // Any '@' at all fails, as the template's unreplaced placeholders are marked with it.
  EXPECT_EQ(text.find('@'), std::string::npos) << "a placeholder is left:\n" << text;
  // The checks above have already run and still count when the validator is absent and the test is
  // skipped.
  if (!HaveProgram("desktop-file-validate")) GTEST_SKIP() << "desktop-file-validate is not installed";
  const TRun check = RunCommand("desktop-file-validate " + Quote(entry.string()));
  EXPECT_EQ(check.Status, 0) << check.Out;
  // The validator also prints hints and warnings, so empty output demands none at all, not only a
  // zero status.
  EXPECT_EQ(check.Out, "");
}

TEST_F(SystemInstallTest, MetainfoIsValidAndNamesTheScreenshot) {
  const fs::path metainfo = *Stage / "usr/share/metainfo/io.github.tudien.tudien.metainfo.xml";
  const std::string text = ReadAll(metainfo);
  EXPECT_NE(text.find("/docs/screenshot.png</image>"), std::string::npos);
  // TUDIEN_VERSION is a string literal, joined to its neighbours by adjacent-literal
  // concatenation.
  EXPECT_NE(text.find("<release version=\"" TUDIEN_VERSION "\""), std::string::npos);
  if (!HaveProgram("appstreamcli")) GTEST_SKIP() << "appstreamcli is not installed";
  const TRun check = RunCommand("appstreamcli validate --no-net " + Quote(metainfo.string()));
  EXPECT_EQ(check.Status, 0) << check.Out;
}

TEST_F(SystemInstallTest, NoInstalledFileNamesTheBuildOrSourceFolder) {
  for (const std::string& file : Staged()) {
    const std::string bytes = ReadAll(*Stage / file);
    // The magic is split into two literals because the escape \x7f would otherwise take the hex
    // digit E into the same character.
    if (bytes.rfind("\x7f"
                    "ELF",
                    0) == 0)
      continue;  // debugging information names sources
    EXPECT_EQ(bytes.find(TUDIEN_BUILD_DIR), std::string::npos) << file;
    EXPECT_EQ(bytes.find(TUDIEN_SOURCE_DIR), std::string::npos) << file;
  }
}

TEST_F(SystemInstallTest, ManualPagesAreCompressedPages) {
  for (const char* page : {"tudien.1.gz", "tudien-tool.1.gz"}) {
    const fs::path file = *Stage / "usr/share/man/man1" / page;
    // A zero status shows the file is valid gzip, and ".TH " in the output shows the content is a
    // roff page.
    const TRun text = RunCommand("gzip -dc " + Quote(file.string()));
    EXPECT_EQ(text.Status, 0) << page;
    EXPECT_NE(text.Out.find(".TH "), std::string::npos) << page;
  }
}

TEST_F(SystemInstallTest, InstalledToolReadsTheInstalledSample) {
  const std::string tool = Quote((*Stage / "usr/bin/tudien-tool").string());
  TRun version = RunCommand(tool + " --version");
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Out, "tudien-tool " TUDIEN_VERSION "\n");
  // Runs the installed tool against the installed sample dictionary, not the one in the build
  // folder.
  TRun check = RunCommand(tool + " check " + Quote((*Stage / "usr/share/tudien/+Poetry").string()));
  EXPECT_EQ(check.Status, 0) << check.Out;
  EXPECT_NE(ReadAll(*Stage / "usr/share/tudien/tudien.ini").find("[Poetry]"), std::string::npos);
}

// Import run by the full tool in /usr/lib/tudien, which the installed tudien-tool finds
// from /usr/bin; the search by tudien-tool itself.
TEST_F(SystemInstallTest, InstalledToolImportsAndSearches) {
  std::string pattern = (fs::temp_directory_path() / "tudien-installed-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  // The work folder lies outside Stage, so the files made here never count as installed.
  const fs::path work = pattern;
  const std::string tool = Quote((*Stage / "usr/bin/tudien-tool").string());
  const std::string folder = Quote((work / "+Thu").string());
  // The temporary stream is flushed and closed at the end of this statement, before the import
  // reads the file.
  std::ofstream(work / "in.tsv") << "chó\tcon vật\nmèo\tcon vật nuôi\n";
  EXPECT_EQ(RunCommand(tool + " create " + folder + " Thu").Status, 0);
  const TRun import = RunCommand(tool + " import --quiet " + folder + " " + Quote((work / "in.tsv").string()));
  EXPECT_EQ(import.Status, 0) << import.Out;
  const TRun search = RunCommand(tool + " search --data " + folder + " 'nuôi'");
  EXPECT_EQ(search.Status, 0) << search.Out;
  // Only "mèo"'s definition contains "nuôi", so the search prints exactly that one word.
  EXPECT_EQ(search.Out, "mèo\n");
  EXPECT_EQ(RunCommand(tool + " lookup " + folder + " chó").Out, "chó\tcon vật\n");
  std::error_code ec;
  // The EXPECTs above do not return, so this cleanup still runs after one of them fails.
  fs::remove_all(work, ec);
}

// A plain install is still the portable folder: the system layout's rules stay out of it.
TEST_F(InstallTest, PlainInstallIsThePortableFolderAlone) {
  const fs::path folder = Root / "portable";
  // Without --component every component is installed, so the missing bin and share folders show
  // that the system layout adds nothing under this prefix.
  const TRun install =
      RunCommand(Quote(TUDIEN_CMAKE) + " --install " + Quote(TUDIEN_BUILD_DIR) + " --prefix " + Quote(folder.string()));
  ASSERT_EQ(install.Status, 0) << install.Out;
  EXPECT_TRUE(fs::exists(folder / "tudien-tool"));
  EXPECT_TRUE(fs::exists(folder / "tudien-tool-full"));
  EXPECT_TRUE(fs::exists(folder / "+Poetry/qdidx.dic"));
  EXPECT_FALSE(fs::exists(folder / "bin"));
  EXPECT_FALSE(fs::exists(folder / "share"));
  // Its desktop entry comes from the same template as the package's.
  if (!HaveProgram("desktop-file-validate")) GTEST_SKIP() << "desktop-file-validate is not installed";
  const TRun check = RunCommand("desktop-file-validate " + Quote((folder / "tudien.desktop").string()));
  EXPECT_EQ(check.Status, 0) << check.Out;
  EXPECT_EQ(check.Out, "");
}

}  // namespace
}  // namespace tudien
