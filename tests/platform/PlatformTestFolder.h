/*
 * Gives one test a fresh folder under the system temp directory, with mkdtemp filling in the six
 * X's of the pattern, and removes the folder and everything in it when the object goes out of
 * scope. File joins a name to the folder, and Write and Read move raw bytes in and out with no
 * line-end translation.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tudien::test {

// A folder of its own for one test, removed afterwards.
class TScratchFolder {
 public:
  TScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tudien-platform-XXXXXX").string();
    Path = mkdtemp(pattern.data());
  }
  ~TScratchFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(Path, ec);
  }
  std::string File(const std::string& name) const { return Path + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(File(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string Path;
};

}  // namespace tudien::test
