// tudien-tool and the full tool: the commands that only read start without the markup
// parser and SQLite, and import and search run by the full tool, found beside
// tudien-tool or where the system layout puts it, with tudien-tool's settings.
#include <gtest/gtest.h>

#include <filesystem>

#include "ToolFixture.h"

namespace tudien {
namespace {

namespace fs = std::filesystem;

class FullTool : public ToolTest {
 protected:
  // The shared libraries that a run of the tool loads, as the dynamic loader names them,
  // and its exit status.
  std::pair<std::string, int> LoadedBy(const std::string& args) {
    const std::string err = Root + "/loader";
    const int status =
        std::system(("LD_DEBUG=files " + Quote(TUDIEN_TOOL) + " " + args + " >/dev/null 2>" + Quote(err)).c_str());
    return {Read(err), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
  }

  std::string DictWithEntries() {
    std::string folder = Dict();
    Import(folder, "chó\tcon vật {mèo}\nmèo\tcon vật nuôi\n");
    return folder;
  }
};

TEST_F(FullTool, CommandsThatOnlyReadOrSearchLoadNeitherTheMarkupParserNorSqlite) {
  const std::string folder = DictWithEntries();
  fs::create_directory(Root + "/sd");
  fs::create_directory(Root + "/dd");
  Write(Root + "/words", "mèo\n");
  Write(Root + "/more.tsv", "gà\tcon vật\n");
  struct TCase {
    std::string Args;
    bool Heavy;  // import needs them
  } cases[] = {
      {"lookup " + Quote(folder) + " chó", false},
      {"lookup --exact " + Quote(folder) + " - <" + Quote(Root + "/words"), false},
      {"lookup --shelf " + Quote(Root) + " cho", false},
      {"export " + Quote(folder), false},
      {"export --rich " + Quote(folder), false},
      {"export --format stardict " + Quote(folder) + " " + Quote(Root + "/sd"), false},
      {"export --format dictd " + Quote(folder) + " " + Quote(Root + "/dd"), false},
      {"check " + Quote(folder), false},
      // SQLite is linked into tudien-tool where its static library is installed.
      {"search --data " + Quote(folder) + " 'vật'", false},
      {"import --quiet " + Quote(folder) + " " + Quote(Root + "/more.tsv"), true},
  };
  for (const TCase& c : cases) {
    const auto [loaded, status] = LoadedBy(c.Args);
    EXPECT_EQ(status, 0) << c.Args << ":\n" << loaded;
    // The loader said what it loads: the C library at least.
    ASSERT_NE(loaded.find("libc.so"), std::string::npos) << c.Args << ":\n" << loaded;
    for (const char* library : {"libxml2", "libicu"})
      EXPECT_EQ(loaded.find(library) != std::string::npos, c.Heavy) << c.Args << " and " << library;
    if (!c.Heavy && fs::exists("/usr/lib/x86_64-linux-gnu/libsqlite3.a")) {
      EXPECT_EQ(loaded.find("libsqlite3"), std::string::npos) << c.Args;
    }
  }
  EXPECT_FALSE(fs::is_empty(Root + "/sd"));
  EXPECT_FALSE(fs::is_empty(Root + "/dd"));
}

// The full tool in the system layout's place, /usr/lib/tudien/ for /usr/bin/tudien-tool,
// reads the settings of tudien-tool's folder, not its own.
TEST_F(FullTool, FoundInTheSystemPlaceWithTudienToolsSettings) {
  const std::string bin = Root + "/usr/bin", lib = Root + "/usr/lib/tudien";
  fs::create_directories(bin);
  fs::create_directories(lib);
  fs::copy_file(TUDIEN_TOOL, bin + "/tudien-tool");
  fs::copy_file(TUDIEN_FULL_TOOL, lib + "/" + fs::path(TUDIEN_FULL_TOOL).filename().string());
  Write(bin + "/tudien.ini", "[Tho]\nBufferSize=300\n");
  const std::string folder = Dict();
  Write(Root + "/in.tsv", "ngắn\tvừa\ndài\t" + std::string(400, 'a') + "\n");
  const std::string tool = Quote(bin + "/tudien-tool");
  const std::string cmd =
      tool + " import --quiet " + Quote(folder) + " " + Quote(Root + "/in.tsv") + " 2>" + Quote(Root + "/err");
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_NE(Read(Root + "/err").find("longer than the buffer size 300"), std::string::npos) << Read(Root + "/err");
  const std::string search = tool + " search " + Quote(folder) + " 'ng*' >" + Quote(Root + "/out");
  EXPECT_EQ(std::system(search.c_str()), 0);
  EXPECT_EQ(Read(Root + "/out"), "ngắn\n");
}

// A copy of tudien-tool alone still reads and searches; import says what it misses and
// changes nothing.
TEST_F(FullTool, MissingFullToolIsNamedAndTheDictionaryIsLeftAlone) {
  const std::string folder = DictWithEntries();
  const std::string bin = Root + "/bin";
  fs::create_directory(bin);
  fs::copy_file(TUDIEN_TOOL, bin + "/tudien-tool");
  Write(Root + "/more.tsv", "gà\tcon vật\n");
  const std::string tool = Quote(bin + "/tudien-tool");
  for (const std::string& args : {"import " + Quote(folder) + " " + Quote(Root + "/more.tsv")}) {
    const int status =
        std::system((tool + " " + args + " >" + Quote(Root + "/out") + " 2>" + Quote(Root + "/err")).c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1) << args;
    EXPECT_EQ(Read(Root + "/out"), "") << args;
    const std::string name = fs::path(TUDIEN_FULL_TOOL).filename().string();
    EXPECT_NE(Read(Root + "/err").find("needs " + name + ", which is not beside tudien-tool"), std::string::npos)
        << Read(Root + "/err");
  }
  EXPECT_EQ(std::system((tool + " export " + Quote(folder) + " >" + Quote(Root + "/out")).c_str()), 0);
  EXPECT_EQ(Read(Root + "/out"), "chó\tcon vật {mèo}\nmèo\tcon vật nuôi\n");
  const std::string settings = " --settings " + Quote(Root + "/search.ini");
  const std::string cache = "XDG_CACHE_HOME=" + Quote(Root + "/cache") + " ";
  EXPECT_EQ(std::system((cache + tool + settings + " search " + Quote(folder) + " '*' >" + Quote(Root + "/out")).c_str()), 0);
  EXPECT_EQ(Read(Root + "/out"), "chó\nmèo\n");
  EXPECT_EQ(std::system((cache + tool + settings + " search --data " + Quote(folder) + " 'nuôi' >" + Quote(Root + "/out")).c_str()), 0);
  EXPECT_EQ(Read(Root + "/out"), "mèo\n");
}

}  // namespace
}  // namespace tudien
