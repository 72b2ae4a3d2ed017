// A test double of the file layer that passes every operation to the POSIX layer and
// makes the Nth operation fail, or every operation from the Nth on.
#pragma once

#include <cstdint>
#include <string>

#include "platform/FileSystem.h"

namespace tudien {

class TFailingFileSystem final : public TFileSystem {
 public:
  // Operations are counted from 1; 0 means never fail.
  void FailAt(std::int64_t n, bool fromThenOn = false) {
    FFailAt = n;
    FSticky = fromThenOn;
  }
  // A failing write writes the first half of its bytes before it fails, like a write cut
  // short by a crash or a full disk.
  void SetTornWrites(bool torn) { FTorn = torn; }
  void ResetCount() {
    FCount = 0;
    FFailures = 0;
  }
  std::int64_t Count() const { return FCount; }
  std::int64_t Failures() const { return FFailures; }

  TFileHandle OpenExisting(const std::string& path) override;
  TFileHandle OpenRead(const std::string& path) override;
  TFileHandle Create(const std::string& path) override;
  TFileHandle CreateNew(const std::string& path) override;
  TFileHandle CreateTemp(const std::string& folder, std::string_view prefix, std::string_view suffix,
                         std::string& path) override;
  bool Close(TFileHandle h) override;
  std::int64_t Read(TFileHandle h, std::int64_t offset, void* buffer, std::size_t count) override;
  bool Write(TFileHandle h, std::int64_t offset, const void* buffer, std::size_t count) override;
  std::int64_t Size(TFileHandle h) override;
  bool Sync(TFileHandle h) override;
  bool Truncate(TFileHandle h, std::int64_t size) override;
  // Locks and stamps are not counted: they change no file.
  bool TryLock(TFileHandle h) override;
  void Unlock(TFileHandle h) override;
  std::optional<TFileStamp> Stamp(TFileHandle h) override;
  std::optional<TFileStamp> Stamp(const std::string& path) override;
  const char* Map(TFileHandle h, std::int64_t length) override;
  void Unmap(const char* view, std::int64_t length) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool SyncFolder(const std::string& folder) override;
  bool Remove(const std::string& path) override;
  bool MakeFolder(const std::string& path) override;
  bool Exists(const std::string& path) override;
  std::optional<std::vector<std::string>> List(const std::string& folder) override;

 private:
  // Counts one operation and tells whether it is to fail.
  bool Fails();

  std::int64_t FCount = 0;
  std::int64_t FFailAt = 0;
  std::int64_t FFailures = 0;
  bool FSticky = false;
  bool FTorn = false;
};

}  // namespace tudien
