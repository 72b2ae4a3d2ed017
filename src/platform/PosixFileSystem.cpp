// The file layer over POSIX descriptors.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "platform/FileSystem.h"

namespace tudien {

namespace {

// Stateless TFileSystem whose handles are raw descriptors. The four path-opening methods go
// through OpenWith, so each handle they return is a regular file opened close-on-exec. Calls that
// a signal interrupts (EINTR) are retried.
class TPosixFileSystem final : public TFileSystem {
 public:
  TFileHandle OpenExisting(const std::string& path) override { return OpenWith(path, O_RDWR | O_NOFOLLOW); }
  TFileHandle OpenRead(const std::string& path) override { return OpenWith(path, O_RDONLY | O_NOFOLLOW); }
  // Unlike the other opens, this one has no O_NOFOLLOW: a symlink at path is followed, and the
  // file it points at is truncated.
  TFileHandle Create(const std::string& path) override { return OpenWith(path, O_RDWR | O_CREAT | O_TRUNC); }
  // O_EXCL fails with EEXIST whenever anything has the name, a dangling link included, so the
  // caller gets only a file it created itself.
  TFileHandle CreateNew(const std::string& path) override {
    return OpenWith(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW);
  }

  TFileHandle CreateTemp(const std::string& folder, std::string_view prefix, std::string_view suffix,
                         std::string& path) override {
    // Makes up to 100 random names, and only EEXIST leads to another try. Any other error returns
    // at once, with errno set. Path keeps the last name tried, even on failure.
    for (int attempt = 0; attempt < 100; ++attempt) {
      path = folder + TempName(prefix, suffix);
      TFileHandle h = CreateNew(path);
      if (h != InvalidHandle || errno != EEXIST) return h;
    }
    return InvalidHandle;
  }

  TFileHandle CreateUnnamed(const std::string& folder) override {
#ifdef O_TMPFILE
    // NameTemp links it through /proc; without /proc it could never be named.
    if (access("/proc/self/fd", X_OK) != 0) return InvalidHandle;
    int fd;
    do {
      // O_TMPFILE makes a file with no name in the folder. It is always a regular file, so it
      // skips OpenWith's type test. Its mode is 0666 less the umask.
      fd = open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? InvalidHandle : fd;
#else
    (void)folder;
    return InvalidHandle;
#endif
  }

  bool NameTemp(TFileHandle h, const std::string& folder, std::string_view prefix, std::string_view suffix,
                std::string& path) override {
    // Through /proc: linking by the descriptor itself (AT_EMPTY_PATH) needs a privilege.
    const std::string self = "/proc/self/fd/" + std::to_string(h);
    // Linking /proc/self/fd/N with AT_SYMLINK_FOLLOW names the open file itself. On EEXIST the
    // next random name is tried, and any other failure ends the attempt.
    for (int attempt = 0; attempt < 100; ++attempt) {
      path = folder + TempName(prefix, suffix);
      if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
      if (errno != EEXIST) return false;
    }
    return false;
  }

  // A negative handle is refused without calling close.
  bool Close(TFileHandle h) override { return h >= 0 && close(h) == 0; }

  // Returns fewer bytes than asked only at end of file. With 1000 bytes left and count 65536 it
  // returns 1000, and the next call returns 0. It returns -1 on an error or a negative offset.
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
      // A write of zero bytes would loop forever, so it counts as failure.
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

  // fdatasync flushes the data and the metadata needed to read it back, not times such as mtime.
  bool Sync(TFileHandle h) override {
    while (fdatasync(h) != 0) {
      if (errno != EINTR) return false;
    }
    return true;
  }

  bool Truncate(TFileHandle h, std::int64_t size) override {
    int r;
    do {
      r = ftruncate(h, static_cast<off_t>(size));
    } while (r != 0 && errno == EINTR);
    return r == 0;
  }

  // Non-blocking exclusive flock: false at once while another open of the file holds it.
  bool TryLock(TFileHandle h) override {
    int r;
    do {
      r = flock(h, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    return r == 0;
  }

  void Unlock(TFileHandle h) override { flock(h, LOCK_UN); }

  std::optional<TFileStamp> Stamp(TFileHandle h) override {
    struct stat st;
    if (fstat(h, &st) != 0) return std::nullopt;
    return StampOf(st);
  }

  // lstat: a symlink gives the link's own stamp, not its target's.
  std::optional<TFileStamp> Stamp(const std::string& path) override {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return std::nullopt;
    return StampOf(st);
  }

  // Maps bytes [0, length) read-only and shared. A length of zero or less gives null, since mmap
  // refuses an empty mapping.
  const char* Map(TFileHandle h, std::int64_t length) override {
    if (length <= 0) return nullptr;
    void* p = mmap(nullptr, static_cast<std::size_t>(length), PROT_READ, MAP_SHARED, h, 0);
    return p == MAP_FAILED ? nullptr : static_cast<const char*>(p);
  }

  void Unmap(const char* view, std::int64_t length) override {
    if (view && length > 0) munmap(const_cast<char*>(view), static_cast<std::size_t>(length));
  }

  // Replaces whatever already has the name `to`.
  bool Rename(const std::string& from, const std::string& to) override { return rename(from.c_str(), to.c_str()) == 0; }

  // Fsyncs the folder itself, so that a name just created or renamed in it survives a crash.
  bool SyncFolder(const std::string& folder) override {
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
  }

  bool Remove(const std::string& path) override { return unlink(path.c_str()) == 0; }
  bool MakeFolder(const std::string& path) override { return mkdir(path.c_str(), 0777) == 0; }
  // access follows links, so a dangling link reads as missing.
  bool Exists(const std::string& path) override { return access(path.c_str(), F_OK) == 0; }

  // Names come in readdir's order, unsorted, with every dot name except "." and "..".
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
  // Twelve letters from 36, about 4.7e18 names, drawn from a per-thread generator seeded with two
  // random_device values joined into 64 bits. The "- 1" leaves out the terminating NUL.
  static std::string TempName(std::string_view prefix, std::string_view suffix) {
    static const char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{(static_cast<std::uint64_t>(std::random_device{}()) << 32) ^
                                        std::random_device{}()};
    std::string name(prefix);
    for (int i = 0; i < 12; ++i) name.push_back(Letters[random() % (sizeof Letters - 1)]);
    return name += suffix;
  }

  // Mtime becomes nanoseconds: tv_sec 10 with tv_nsec 5 gives 10000000005.
  static TFileStamp StampOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  }

  // Opened without blocking, so that a FIFO or a device cannot hang us before the type
  // test below refuses it; blocking mode is restored for the file that passes.
  static TFileHandle OpenWith(const std::string& path, int flags) {
    int fd;
    do {
      // The mode 0666, less the umask, matters only when the flags include O_CREAT.
      fd = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return InvalidHandle;
    // A folder opens read-only without complaint; it is not a file.
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      errno = EINVAL;
      return InvalidHandle;
    }
    int fl = fcntl(fd, F_GETFL);
    // If F_GETFL fails, the descriptor is returned still non-blocking.
    if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
  }
};

}  // namespace

// One instance, built on the first call and shared by every caller.
TFileSystem& PosixFileSystem() {
  static TPosixFileSystem fs;
  return fs;
}

}  // namespace tudien
