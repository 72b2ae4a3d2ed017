// The fixture of the install tests: commands run as programs, a scratch folder, and the
// system layout that the package puts under /usr.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tudien {

namespace fs = std::filesystem;

struct TRun {
  int Status;
  std::string Out;
};

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a shell command line; its stdout, and stderr after it, in Out.
inline TRun RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return {-1, ""};
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

inline bool HaveProgram(const std::string& name) {
  return RunCommand("command -v " + Quote(name) + " >/dev/null").Status == 0;
}

// Every long option (--name) a text names, without a value after '='.
inline std::set<std::string> LongOptions(const std::string& text) {
  static const std::regex option(R"((^|[^A-Za-z0-9-])(--[a-z][a-z0-9-]*))");
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
    found.insert((*it)[2]);
  return found;
}

// The programs of the system layout: the commands, and the full tool that tudien-tool runs.
inline const char* const InstalledPrograms[] = {"usr/bin/tudien", "usr/bin/tudien-tool",
                                                "usr/lib/tudien/tudien-tool-full"};

inline bool IsInstalledProgram(const std::string& path) {
  for (const char* program : InstalledPrograms)
    if (path == program) return true;
  return false;
}

// Every file the system layout installs, relative to the root folder.
inline std::set<std::string> ExpectedLayout() {
  std::set<std::string> files = {
      "usr/bin/tudien",
      "usr/bin/tudien-tool",
      "usr/lib/tudien/tudien-tool-full",
      "usr/share/tudien/tudien.ini",
      "usr/share/applications/tudien.desktop",
      "usr/share/icons/hicolor/scalable/apps/tudien.svg",
      "usr/share/metainfo/io.github.tudien.tudien.metainfo.xml",
      "usr/share/man/man1/tudien.1.gz",
      "usr/share/man/man1/tudien-tool.1.gz",
      "usr/share/bash-completion/completions/tudien-tool",
      "usr/share/doc/tudien/copyright",
      "usr/share/doc/tudien/changelog.gz",
  };
  for (const char* size : {"16", "22", "24", "32", "48", "64", "128", "256"})
    files.insert(std::string("usr/share/icons/hicolor/") + size + "x" + size + "/apps/tudien.png");
  for (const char* file :
       {"qdidx.dic", "qddat.dic", "qduser.dic", "qditem.dic", "qdanot.dic", "qdfree.dic", "qdattach.dic"})
    files.insert(std::string("usr/share/tudien/+Poetry/") + file);
  const fs::path data = fs::path(TUDIEN_SOURCE_DIR) / "data";
  for (const auto& e : fs::directory_iterator(data / "qdc"))
    if (e.path().extension() == ".qdc") files.insert("usr/share/tudien/qdc/" + e.path().filename().string());
  for (const auto& e : fs::directory_iterator(data / "help"))
    if (e.is_regular_file() && e.path().filename() != "CMakeLists.txt")
      files.insert("usr/share/tudien/help/" + e.path().filename().string());
  return files;
}

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tudien-install-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Root = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(Root, ec);
  }

  fs::path Root;
};

}  // namespace tudien
