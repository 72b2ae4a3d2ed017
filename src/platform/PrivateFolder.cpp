#include "platform/PrivateFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace tudien {
namespace {

std::string& ConfiguredFolder() {
  static std::string folder;
  return folder;
}

}  // namespace

std::string RuntimeFolder() {
  if (!ConfiguredFolder().empty()) return ConfiguredFolder();
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return std::string(runtime) + "/tudien-atoms";
  return "/tmp/tudien-atoms-" + std::to_string(::getuid());
}

void SetRuntimeFolder(std::string folder) { ConfiguredFolder() = std::move(folder); }

bool IsPrivateFolder(const std::string& folder) {
  struct stat st {};
  if (folder.empty() || ::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return st.st_uid == ::getuid() && (st.st_mode & 0077) == 0;
}

bool MakePrivateFolder(const std::string& folder) {
  // An existing folder is never chmod-ed into shape: one that somebody else could have
  // entered may already hold what they planted.
  if (!folder.empty()) ::mkdir(folder.c_str(), 0700);
  return IsPrivateFolder(folder);
}

}  // namespace tudien
