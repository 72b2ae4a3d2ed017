/*
 * Gives each test its own folder under the system temp directory and removes it, with everything
 * in it, when the object goes out of scope.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace tudien::test {

// A folder of its own for one test, removed afterwards.
class TTempFolder {
 public:
  TTempFolder() {
    std::random_device rd;
    // Two random numbers make a name that other tests are unlikely to share.
    Path = std::filesystem::temp_directory_path() / ("tudien-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(Path);
  }
  ~TTempFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing in the destructor.
    std::filesystem::remove_all(Path, ec);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  // Replaces any earlier file of that name. Binary mode keeps CRLF bytes as written.
  void Write(const std::string& name, std::string_view bytes) const {
    std::ofstream f(Path / name, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  std::filesystem::path Path;
};

}  // namespace tudien::test
