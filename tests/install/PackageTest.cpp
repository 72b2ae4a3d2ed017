// cpack -G DEB makes tudien_<version>_<arch>.deb from the build: its files are where the
// system layout puts them, owned by root with the usual modes, its dependencies come
// from the binaries, and lintian finds no error in it.
#include "InstallFixture.h"

namespace tudien {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SanitizerBuild = true;
#else
constexpr bool SanitizerBuild = false;
#endif

struct TEntry {
  std::string Mode;
  std::string Owner;
};

TEST_F(InstallTest, DebianPackageHoldsTheLayoutAndPassesLintian) {
  for (const char* program : {"dpkg-deb", "dpkg-shlibdeps", "file", "lintian"})
    if (!HaveProgram(program)) GTEST_SKIP() << program << " is not installed (apt install dpkg-dev file lintian)";

  // Made from what the build has, as `cpack` in the build folder does, under a strict umask
  // that must not reach the package's modes.
  const TRun cpack = RunCommand("cd " + Quote(TUDIEN_BUILD_DIR) + " && umask 077 && " + Quote(TUDIEN_CPACK) +
                                " -G DEB -B " + Quote(Root.string()));
  ASSERT_EQ(cpack.Status, 0) << cpack.Out;
  const TRun arch = RunCommand("dpkg --print-architecture");
  ASSERT_EQ(arch.Status, 0);
  const fs::path deb =
      Root / ("tudien_" TUDIEN_VERSION "_" + arch.Out.substr(0, arch.Out.find_first_of("\n")) + ".deb");
  ASSERT_TRUE(fs::exists(deb)) << cpack.Out;

  // "drwxr-xr-x root/root 0 2026-01-01 00:00 ./usr/bin/"
  const TRun contents = RunCommand("dpkg-deb -c " + Quote(deb.string()));
  ASSERT_EQ(contents.Status, 0) << contents.Out;
  std::map<std::string, TEntry> entries;
  std::istringstream lines(contents.Out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string mode, owner, size, date, time, path;
    fields >> mode >> owner >> size >> date >> time;
    std::getline(fields >> std::ws, path);
    ASSERT_EQ(path.rfind("./", 0), 0u) << line;
    path = path.substr(2);
    if (!path.empty() && path.back() == '/') path.pop_back();
    if (!path.empty()) entries[path] = {mode, owner};
  }
  for (const std::string& file : ExpectedLayout()) EXPECT_TRUE(entries.count(file)) << file << " is not in the package";
  for (const auto& [path, entry] : entries) {
    EXPECT_TRUE(path == "usr" || path.rfind("usr/", 0) == 0) << path << " lands outside /usr";
    EXPECT_EQ(entry.Owner, "root/root") << path;
    const bool program = entry.Mode[0] == 'd' || IsInstalledProgram(path);
    EXPECT_EQ(entry.Mode.substr(1), program ? "rwxr-xr-x" : "rw-r--r--") << path;
  }

  // Unpacked: stripped programs, and no file that names the folders it was built from.
  const fs::path unpacked = Root / "unpacked";
  const TRun extract = RunCommand("dpkg-deb -x " + Quote(deb.string()) + " " + Quote(unpacked.string()));
  ASSERT_EQ(extract.Status, 0) << extract.Out;
  for (const char* program : InstalledPrograms) {
    const TRun type = RunCommand("file -b " + Quote((unpacked / program).string()));
    EXPECT_NE(type.Out.find(", stripped"), std::string::npos) << program << ": " << type.Out;
  }
  for (const auto& e : fs::recursive_directory_iterator(unpacked)) {
    if (!e.is_regular_file()) continue;
    const std::string bytes = ReadAll(e.path());
    // A sanitizer build's programs name their sources for its reports, wherever they are
    // installed; no package ships one.
    if (SanitizerBuild && bytes.starts_with("\x7f" "ELF")) continue;
    EXPECT_EQ(bytes.find(TUDIEN_BUILD_DIR), std::string::npos) << e.path();
    EXPECT_EQ(bytes.find(TUDIEN_SOURCE_DIR), std::string::npos) << e.path();
  }

  const TRun depends = RunCommand("dpkg-deb -f " + Quote(deb.string()) + " Depends");
  EXPECT_NE(depends.Out.find("fonts-dejavu-core"), std::string::npos) << depends.Out;
  EXPECT_NE(depends.Out.find("libqt6widgets6"), std::string::npos) << "not computed from the binaries: " << depends.Out;
  EXPECT_NE(depends.Out.find("libc6"), std::string::npos) << depends.Out;

  const TRun lintian = RunCommand("lintian --tag-display-limit 0 " + Quote(deb.string()));
  std::cout << "lintian:\n" << lintian.Out;
  std::istringstream report(lintian.Out);
  for (std::string line; std::getline(report, line);) EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
  EXPECT_EQ(lintian.Status, 0) << "lintian failed or found errors";
}

}  // namespace
}  // namespace tudien
