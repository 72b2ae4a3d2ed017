#include "platform/PrivateFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/Layout.h"

namespace tudien {
namespace {

std::string& ConfiguredFolder() {
  static std::string folder;
  return folder;
}

std::string SharedTemporaryFolder() { return "/tmp/tudien-atoms-" + std::to_string(::getuid()); }

bool Missing(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

}  // namespace

std::string RuntimeFolder() {
  if (!ConfiguredFolder().empty()) return ConfiguredFolder();
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return std::string(runtime) + "/tudien-atoms";
  if (PassedOverRuntimeFolder().empty()) return SharedTemporaryFolder();
  // Under the user's home nobody else can make the folder before us.
  const std::string cache = UserFolder("XDG_CACHE_HOME", ".cache");
  return cache.empty() ? SharedTemporaryFolder() : cache + "tudien-atoms";
}

void SetRuntimeFolder(std::string folder) { ConfiguredFolder() = std::move(folder); }

std::string PassedOverRuntimeFolder() {
  if (!ConfiguredFolder().empty()) return {};
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return {};
  const std::string shared = SharedTemporaryFolder();
  return Missing(shared) || IsPrivateFolder(shared) ? std::string() : shared;
}

bool IsPrivateFolder(const std::string& folder) {
  struct stat st {};
  if (folder.empty() || ::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return st.st_uid == ::getuid() && (st.st_mode & 0077) == 0;
}

bool MakePrivateFolder(const std::string& folder) {
  // An existing folder is never chmod-ed into shape: one that somebody else could have
  // entered may already hold what they planted.
  if (folder.empty()) return false;
  if (::mkdir(folder.c_str(), 0700) != 0 && errno == ENOENT) {
    // ~/.cache may not exist yet.
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
      ::mkdir(folder.substr(0, slash).c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
  }
  return IsPrivateFolder(folder);
}

}  // namespace tudien
