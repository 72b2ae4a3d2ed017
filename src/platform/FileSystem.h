// The file layer: every file operation of the store goes through one TFileSystem, so that
// tests can put a double in its place that fails where they choose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tudien {

using TFileHandle = int;
inline constexpr TFileHandle InvalidHandle = -1;

class TFileSystem {
 public:
  virtual ~TFileSystem() = default;

  // An existing file for reading and writing; nothing is created. InvalidHandle on failure.
  virtual TFileHandle OpenExisting(const std::string& path) = 0;
  // An existing file for reading only.
  virtual TFileHandle OpenRead(const std::string& path) = 0;
  // A new, empty file for reading and writing, replacing any file of that name.
  virtual TFileHandle Create(const std::string& path) = 0;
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
