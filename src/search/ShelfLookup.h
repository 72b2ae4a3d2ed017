// A lookup in several dictionaries at once: each dictionary of a group is asked for the
// entry equal to the word, else for its loose matches (the word typed without tones and
// marks), and a dictionary with nothing to say is left out. Qt-free, for the main window,
// its popup and tudien-tool alike.
//
// The dictionaries come from the registry, so a dictionary that the window shows is the
// same object here. Each keeps its loose index between lookups; it is built on first
// need, since a reader whose words are all found never pays for it. With many
// dictionaries held at once the index is only the entry numbers in the order of their
// loose forms, 4 bytes a word: a lookup reads the few words it compares from the store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/Dictionary.h"

namespace tudien::search {

struct TShelfMember {
  std::string Name;    // one-byte code, as the shelf lists it
  std::string Folder;  // the dictionary's folder (a path)
  std::string Shown;   // the name to show, when other than Name
};

struct TShelfAnswer {
  std::string Folder;  // as the member gave it
  std::string Name;
  std::string Shown;  // the name to show
  // True: Entries are those equal to the word (but for capitals); false: its loose matches.
  bool Exact = false;
  std::vector<int> Entries;
  std::shared_ptr<TDictionary> Dictionary;
};

struct TShelfResult {
  std::vector<TShelfAnswer> Answers;     // in the group's order
  // Names to show (Shown) of those with a password not given this run.
  std::vector<std::string> SkippedLocked;
  // Names to show of those that could not be asked: not opened, their password slot
  // not read, or no memory for their lookup.
  std::vector<std::string> Unreadable;
  // Names of those whose loose index is not built yet (LookUp without building).
  std::vector<std::string> LooseNotReady;
};

struct TShelfLookupOptions {
  bool ExactOnly = false;  // no loose matches
  // Build a missing loose index when it is needed; false leaves the dictionary out and
  // names it in LooseNotReady, for a caller that builds them at its own pace.
  bool BuildLoose = true;
  std::size_t LooseLimit = 10;
};

class TShelfLookup {
 public:
  // mode: ReadOnly for a reader of the dictionaries; an object that the registry holds for
  // writing already stays so.
  explicit TShelfLookup(std::vector<TShelfMember> members, TOpenMode mode = TOpenMode::ReadOnly);
  ~TShelfLookup();
  TShelfLookup(const TShelfLookup&) = delete;
  TShelfLookup& operator=(const TShelfLookup&) = delete;

  const std::vector<TShelfMember>& Members() const { return FMembers; }

  // `word` in the one-byte code, as the store keeps words.
  TShelfResult LookUp(std::string_view word, const TShelfLookupOptions& options = {});

  // Loose indexes: whether member i has a current one, and building it now.
  bool LooseReady(std::size_t i);
  // False when there was no memory for it: the dictionary then answers without loose
  // matches.
  bool BuildLoose(std::size_t i);
  std::size_t LooseMemoryBytes() const;
  // How many members this lookup keeps open between questions at most: a share of the
  // process's descriptor limit, so that a shelf of any size answers within it.
  std::size_t OpenBudget() const { return FOpenBudget; }
  std::size_t OpenCount() const;
  // Releases members past the budget that nobody else holds: for a caller that read
  // its answers' texts, which opened their dictionaries again. After each answer.
  void Trim();

 private:
  struct TState {
    std::shared_ptr<TDictionary> Dictionary;
    // What answers hand out: it keeps Dictionary alive through a count of its own, so
    // that Dictionary's count tells whether another part of the process holds it.
    std::shared_ptr<TDictionary> Handed;
    bool HasLoose = false;
    std::vector<std::uint32_t> LooseOrder;  // entries by (loose form, entry)
    // What the index was built from: a change through this process or a new entry count
    // makes it stale.
    std::uint64_t BuiltAtChange = 0;
    int BuiltCount = -1;
    std::uint64_t LastAsked = 0;  // for letting the longest unasked go first
  };
  TDictionary* DictionaryOf(std::size_t i);
  bool BuildLooseOf(std::size_t i);
  // Releases members that nobody else holds, the longest unasked first, until at most
  // `keep` of them stay open; member `except` stays.
  void ReleaseOpen(std::size_t keep, std::size_t except);
  bool LooseMatches(std::size_t i, std::string_view looseKey, std::size_t limit, std::vector<int>& entries);

  std::vector<TShelfMember> FMembers;
  TOpenMode FMode;
  std::vector<TState> FStates;
  std::size_t FOpenBudget;
  std::uint64_t FAsked = 0;
};

}  // namespace tudien::search
