// The file layer: every file operation of the store goes through one TFileSystem, so that
// tests can put a double in its place that fails where they choose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tudien {

using TFileHandle = int;
inline constexpr TFileHandle InvalidHandle = -1;

// What tells one version of a file from another: a file replaced by rename has another
// inode, an append another size, a write in place another modification time.
struct TFileStamp {
  std::uint64_t Device = 0, Inode = 0;
  std::int64_t Size = 0, ModifiedNs = 0;
  bool operator==(const TFileStamp&) const = default;
};

class TFileSystem {
 public:
  virtual ~TFileSystem() = default;

  // An existing regular file for reading and writing; nothing is created, a symbolic
  // link is not followed, and opening never blocks (a FIFO is refused, not waited on).
  // InvalidHandle on failure, with errno telling why.
  virtual TFileHandle OpenExisting(const std::string& path) = 0;
  // The same for reading only.
  virtual TFileHandle OpenRead(const std::string& path) = 0;
  // A new, empty file for reading and writing, replacing any file of that name. For
  // paths the user chose; files inside a dictionary folder use CreateNew or CreateTemp.
  virtual TFileHandle Create(const std::string& path) = 0;
  // A file that did not exist before: fails on any existing name, a link included.
  virtual TFileHandle CreateNew(const std::string& path) = 0;
  // A new file in the folder under a name nobody can guess beforehand, made from
  // prefix, random letters and suffix; path gets its name.
  virtual TFileHandle CreateTemp(const std::string& folder, std::string_view prefix, std::string_view suffix,
                                 std::string& path) = 0;
  // A new file in the folder without a name, of which nothing stays if the process dies
  // before NameTemp names it; InvalidHandle where the system cannot make one, and the
  // caller then uses CreateTemp.
  virtual TFileHandle CreateUnnamed(const std::string& /*folder*/) { return InvalidHandle; }
  // Gives a file of CreateUnnamed a name in its folder as CreateTemp makes one; path
  // gets it. False with errno on failure.
  virtual bool NameTemp(TFileHandle /*h*/, const std::string& /*folder*/, std::string_view /*prefix*/,
                        std::string_view /*suffix*/, std::string& /*path*/) {
    return false;
  }
  virtual bool Close(TFileHandle h) = 0;

  // Reads and writes take their position: the layer has no file pointer to seek.
  // Read returns the bytes read (fewer at the end of the file), or -1 on failure.
  virtual std::int64_t Read(TFileHandle h, std::int64_t offset, void* buffer, std::size_t count) = 0;
  // True only when every byte was written.
  virtual bool Write(TFileHandle h, std::int64_t offset, const void* buffer, std::size_t count) = 0;
  // -1 on failure.
  virtual std::int64_t Size(TFileHandle h) = 0;
  // The written data is on the disk when this returns true.
  virtual bool Sync(TFileHandle h) = 0;
  virtual bool Truncate(TFileHandle h, std::int64_t size) = 0;

  // An exclusive advisory lock on the open file, shared by nobody: true when taken now,
  // false at once when another holder has it. It lasts until Unlock or Close.
  virtual bool TryLock(TFileHandle h) = 0;
  virtual void Unlock(TFileHandle h) = 0;
  // The file behind a handle, and behind a name (a link itself, not its target).
  virtual std::optional<TFileStamp> Stamp(TFileHandle h) = 0;
  virtual std::optional<TFileStamp> Stamp(const std::string& path) = 0;

  // A read-only view of the file's first `length` bytes (length > 0), or nullptr; reads
  // through it see later writes to those bytes. Unmap takes what Map gave.
  virtual const char* Map(TFileHandle h, std::int64_t length) = 0;
  virtual void Unmap(const char* view, std::int64_t length) = 0;

  // Replaces `to` atomically when it exists.
  virtual bool Rename(const std::string& from, const std::string& to) = 0;
  // Makes the folder's entries (a rename, a new file) durable.
  virtual bool SyncFolder(const std::string& folder) = 0;
  virtual bool Remove(const std::string& path) = 0;
  virtual bool MakeFolder(const std::string& path) = 0;
  virtual bool Exists(const std::string& path) = 0;
  // Names in the folder, without "." and "..", in the order the system gives them.
  virtual std::optional<std::vector<std::string>> List(const std::string& folder) = 0;
};

// The layer in force: the POSIX one unless a test has set another.
TFileSystem& FileSystem();
// nullptr restores the POSIX layer. The caller keeps ownership.
void SetFileSystem(TFileSystem* fs);
TFileSystem& PosixFileSystem();

}  // namespace tudien
