// The file layer over POSIX descriptors.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/FileSystem.h"

namespace tudien {

namespace {

class TPosixFileSystem final : public TFileSystem {
 public:
  TFileHandle OpenExisting(const std::string& path) override { return OpenWith(path, O_RDWR); }
  TFileHandle OpenRead(const std::string& path) override { return OpenWith(path, O_RDONLY); }
  TFileHandle Create(const std::string& path) override { return OpenWith(path, O_RDWR | O_CREAT | O_TRUNC); }

  bool Close(TFileHandle h) override { return h >= 0 && close(h) == 0; }

  std::int64_t Read(TFileHandle h, std::int64_t offset, void* buffer, std::size_t count) override {
    if (offset < 0) return -1;
    std::size_t done = 0;
    char* p = static_cast<char*>(buffer);
    while (done < count) {
      ssize_t n = pread(h, p + done, count - done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
      if (n < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
  }

  bool Write(TFileHandle h, std::int64_t offset, const void* buffer, std::size_t count) override {
    if (offset < 0) return false;
    std::size_t done = 0;
    const char* p = static_cast<const char*>(buffer);
    while (done < count) {
      ssize_t n = pwrite(h, p + done, count - done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (n == 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  std::int64_t Size(TFileHandle h) override {
    struct stat st;
    if (fstat(h, &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
  }

  bool Sync(TFileHandle h) override {
    while (fdatasync(h) != 0) {
      if (errno != EINTR) return false;
    }
    return true;
  }

  const char* Map(TFileHandle h, std::int64_t length) override {
    if (length <= 0) return nullptr;
    void* p = mmap(nullptr, static_cast<std::size_t>(length), PROT_READ, MAP_SHARED, h, 0);
    return p == MAP_FAILED ? nullptr : static_cast<const char*>(p);
  }

  void Unmap(const char* view, std::int64_t length) override {
    if (view && length > 0) munmap(const_cast<char*>(view), static_cast<std::size_t>(length));
  }

  bool Rename(const std::string& from, const std::string& to) override { return rename(from.c_str(), to.c_str()) == 0; }

  bool SyncFolder(const std::string& folder) override {
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
  }

  bool Remove(const std::string& path) override { return unlink(path.c_str()) == 0; }
  bool MakeFolder(const std::string& path) override { return mkdir(path.c_str(), 0777) == 0; }
  bool Exists(const std::string& path) override { return access(path.c_str(), F_OK) == 0; }

  std::optional<std::vector<std::string>> List(const std::string& folder) override {
    DIR* d = opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return std::nullopt;
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(std::move(name));
    }
    closedir(d);
    return names;
  }

 private:
  static TFileHandle OpenWith(const std::string& path, int flags) {
    int fd;
    do {
      fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return InvalidHandle;
    // A folder opens read-only without complaint; it is not a file.
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      return InvalidHandle;
    }
    return fd;
  }
};

}  // namespace

TFileSystem& PosixFileSystem() {
  static TPosixFileSystem fs;
  return fs;
}

}  // namespace tudien
