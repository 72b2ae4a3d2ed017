/*
 * Each counted operation first calls Fails, which raises the shared counter and decides from the
 * FailAt settings whether this call fails. A failing call returns that operation's failure value
 * without touching the disk, and any other call goes through to the POSIX layer. Close and a torn
 * Write still reach the real layer when they fail. Locks, stamps and Unmap pass straight through
 * uncounted, so they never shift which operation is the one that fails.
 */
#include "platform/FailingFileSystem.h"

namespace tudien {

namespace {
TFileSystem& Real() { return PosixFileSystem(); }
}  // namespace

// With FailAt(3), calls 1 and 2 pass and call 3 fails. Later calls pass again, or with sticky set
// calls 4, 5 and on fail too. An FFailAt of 0 or below never fails, and FFailures counts only the
// calls that were made to fail.
bool TFailingFileSystem::Fails() {
  ++FCount;
  bool fail = FFailAt > 0 && (FCount == FFailAt || (FSticky && FCount > FFailAt));
  if (fail) ++FFailures;
  return fail;
}

TFileHandle TFailingFileSystem::OpenExisting(const std::string& path) {
  return Fails() ? InvalidHandle : Real().OpenExisting(path);
}

TFileHandle TFailingFileSystem::OpenRead(const std::string& path) {
  return Fails() ? InvalidHandle : Real().OpenRead(path);
}

TFileHandle TFailingFileSystem::Create(const std::string& path) {
  return Fails() ? InvalidHandle : Real().Create(path);
}

TFileHandle TFailingFileSystem::CreateNew(const std::string& path) {
  return Fails() ? InvalidHandle : Real().CreateNew(path);
}

TFileHandle TFailingFileSystem::CreateTemp(const std::string& folder, std::string_view prefix, std::string_view suffix,
                                           std::string& path) {
  return Fails() ? InvalidHandle : Real().CreateTemp(folder, prefix, suffix, path);
}

bool TFailingFileSystem::Close(TFileHandle h) {
  // A failed close still lets the descriptor go, as POSIX close does.
  bool fail = Fails();
  // The real close runs whether or not this one is made to fail, and the result is false when
  // either of the two fails.
  bool ok = Real().Close(h);
  return ok && !fail;
}

std::int64_t TFailingFileSystem::Read(TFileHandle h, std::int64_t offset, void* buffer, std::size_t count) {
  return Fails() ? -1 : Real().Read(h, offset, buffer, count);
}

bool TFailingFileSystem::Write(TFileHandle h, std::int64_t offset, const void* buffer, std::size_t count) {
  if (!Fails()) return Real().Write(h, offset, buffer, count);
  // A torn failure really writes count/2 bytes at the same offset and still reports failure: a
  // 7-byte write leaves 3. A one-byte write writes nothing, since its half would be zero bytes.
  if (FTorn && count > 1) Real().Write(h, offset, buffer, count / 2);
  return false;
}

std::int64_t TFailingFileSystem::Size(TFileHandle h) { return Fails() ? -1 : Real().Size(h); }

bool TFailingFileSystem::Sync(TFileHandle h) { return Fails() ? false : Real().Sync(h); }

bool TFailingFileSystem::Truncate(TFileHandle h, std::int64_t size) {
  return Fails() ? false : Real().Truncate(h, size);
}

bool TFailingFileSystem::TryLock(TFileHandle h) { return Real().TryLock(h); }
void TFailingFileSystem::Unlock(TFileHandle h) { Real().Unlock(h); }
std::optional<TFileStamp> TFailingFileSystem::Stamp(TFileHandle h) { return Real().Stamp(h); }
std::optional<TFileStamp> TFailingFileSystem::Stamp(const std::string& path) { return Real().Stamp(path); }

const char* TFailingFileSystem::Map(TFileHandle h, std::int64_t length) {
  return Fails() ? nullptr : Real().Map(h, length);
}

void TFailingFileSystem::Unmap(const char* view, std::int64_t length) { Real().Unmap(view, length); }

bool TFailingFileSystem::Rename(const std::string& from, const std::string& to) {
  return Fails() ? false : Real().Rename(from, to);
}

bool TFailingFileSystem::SyncFolder(const std::string& folder) { return Fails() ? false : Real().SyncFolder(folder); }

bool TFailingFileSystem::Remove(const std::string& path) { return Fails() ? false : Real().Remove(path); }

bool TFailingFileSystem::MakeFolder(const std::string& path) { return Fails() ? false : Real().MakeFolder(path); }

bool TFailingFileSystem::Exists(const std::string& path) { return Fails() ? false : Real().Exists(path); }

std::optional<std::vector<std::string>> TFailingFileSystem::List(const std::string& folder) {
  if (Fails()) return std::nullopt;
  return Real().List(folder);
}

}  // namespace tudien
