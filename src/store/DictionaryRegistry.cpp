/*
 * Keeps one shared TDictionary per canonical folder key in a map guarded by FMutex. Get makes an
 * object or brings it to the options asked for, and Find only looks one up. ReleaseIdle and Prune
 * let files or whole entries go. Since the map holds its own shared_ptr, a use_count of 1 means
 * nobody outside the registry holds the object. ReleaseIdle judges idleness across two calls by
 * comparing each object's UseCount with the count it stored the previous time.
 */
#include "store/DictionaryRegistry.h"

#include <filesystem>
#include <system_error>

namespace tudien {

TDictionaryRegistry& TDictionaryRegistry::Instance() {
  // Never destroyed: at exit its objects would close their files through a file system
  // layer that may already be gone, and the system closes them anyway.
  static TDictionaryRegistry* registry = new TDictionaryRegistry;
  return *registry;
}

// When absolute or weakly_canonical fails, the key falls back to the lexically normal form of the
// path as given; trailing slashes go and one is added, so "/a/b//" and "/a/b" share the key
// "/a/b/".
std::string TDictionaryRegistry::CanonicalFolder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(folder, ec);
  if (!ec) path = std::filesystem::weakly_canonical(path, ec);
  std::string key = (ec ? std::filesystem::path(folder).lexically_normal() : path).string();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key + '/';
}

std::shared_ptr<TDictionary> TDictionaryRegistry::Get(const std::string& folder, const TDictionaryOptions& options) {
  // The key is made before the lock is taken, so the file system calls of canonicalising never run
  // under FMutex.
  const std::string key = CanonicalFolder(folder);
  std::lock_guard lock(FMutex);
  // Objects that nobody holds any more give their files back: a process that went
  // through fifty dictionaries keeps the descriptors of those it still uses.
  for (auto& [other, entry] : FObjects)
    if (entry.Object.use_count() == 1 && entry.Object->IsOpen() && other != key) entry.Object->Release();
  std::shared_ptr<TDictionary>& slot = FObjects[key].Object;
  if (!slot) {
    slot = std::make_shared<TDictionary>(key, options);
    return slot;
  }
  TDictionaryOptions wanted = options;
  // A ReadOnly ask never turns a ReadWrite object into a ReadOnly one.
  if (slot->Mode() == TOpenMode::ReadWrite) wanted.Mode = TOpenMode::ReadWrite;
  const bool same = wanted.Mode == slot->Mode() && wanted.Settings.BufferSize == slot->Settings().BufferSize &&
                    wanted.Settings.Formated == slot->Settings().Formated;
  if (!same) {
    // SetOptions replaces every option and closes the files, so the current handler is carried
    // over when the ask gives none.
    if (!wanted.LockWait) wanted.LockWait = slot->LockWaitHandler();
    slot->SetOptions(std::move(wanted));
  } else if (options.LockWait) {
    // With equal options only the handler changes, and the open files stay open.
    slot->SetLockWaitHandler(options.LockWait);
  }
  return slot;
}

std::shared_ptr<TDictionary> TDictionaryRegistry::Find(const std::string& folder) const {
  const std::string key = CanonicalFolder(folder);
  std::lock_guard lock(FMutex);
  auto it = FObjects.find(key);
  return it == FObjects.end() ? nullptr : it->second.Object;
}

int TDictionaryRegistry::ReleaseIdle() {
  std::lock_guard lock(FMutex);
  int released = 0;
  for (auto& [key, entry] : FObjects) {
    TDictionary& object = *entry.Object;
    // SeenUses starts at 0, so an object used 5 times before the first call counts as busy then,
    // and is released at the next call if its count is still 5.
    const bool idle = entry.Object.use_count() == 1 || object.UseCount() == entry.SeenUses;
    if (object.IsOpen() && idle) {
      object.Release();
      ++released;
    }
    // The count is recorded for every entry, open or not, so the next call measures only uses made
    // after this one.
    entry.SeenUses = object.UseCount();
  }
  return released;
}

void TDictionaryRegistry::Prune() {
  std::lock_guard lock(FMutex);
  std::erase_if(FObjects, [](const auto& entry) { return entry.second.Object.use_count() == 1; });
}

std::size_t TDictionaryRegistry::Size() const {
  std::lock_guard lock(FMutex);
  return FObjects.size();
}

std::size_t TDictionaryRegistry::OpenCount() const {
  std::lock_guard lock(FMutex);
  std::size_t open = 0;
  for (const auto& [key, entry] : FObjects) open += entry.Object->IsOpen() ? 1 : 0;
  return open;
}

}  // namespace tudien
