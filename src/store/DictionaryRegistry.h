// One TDictionary per dictionary folder in a process. Every part of the program that
// reads or changes a dictionary asks here, so two of them never hold two sets of
// descriptors on the same files: a change never waits on a lock that this process holds
// itself, and a change made through one part is seen by every other at once.
//
// Objects are made unopened and open at their first use. An object that nobody but the
// registry holds, or that has not been used for a while, can be released: its files and
// buffer go, and it opens again at its next use, still aware of what another process
// changed meanwhile. Objects stay registered for the life of the process, so that what
// belongs to one dictionary for a run (the password given) stays with it.
//
// Thread-safe; the objects it hands out are not (see TDictionary).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "store/Dictionary.h"

namespace tudien {

class TDictionaryRegistry {
 public:
  // The process's registry.
  static TDictionaryRegistry& Instance();

  // The object of the folder (its canonical path), made unopened on the first ask; open
  // objects that nobody else holds are released meanwhile. A
  // later ask brings the object to the options asked for: the settings as read now, the
  // handler when one is given, and ReadWrite when asked for (a ReadOnly ask leaves an
  // object that writes as it is). Changing the options closes the files.
  std::shared_ptr<TDictionary> Get(const std::string& folder, const TDictionaryOptions& options);
  // The object of the folder, or nullptr when none was asked for.
  std::shared_ptr<TDictionary> Find(const std::string& folder) const;

  // Releases every open object that nobody else holds, and every open object not used
  // since the last call (holders open it again at their next call): called every few
  // minutes, it lets go of what has not been used for that long. How many it released.
  int ReleaseIdle();
  // Forgets every object that nobody else holds: for tests that make folders and throw
  // them away.
  void Prune();

  std::size_t Size() const;
  std::size_t OpenCount() const;

  // The folder as the registry keys it: absolute, links and dots resolved as far as it
  // exists, with a closing '/'.
  static std::string CanonicalFolder(const std::string& folder);

 private:
  mutable std::mutex FMutex;
  struct TEntry {
    std::shared_ptr<TDictionary> Object;
    std::uint64_t SeenUses = 0;  // its use count at the last ReleaseIdle
  };
  std::map<std::string, TEntry> FObjects;
};

}  // namespace tudien
