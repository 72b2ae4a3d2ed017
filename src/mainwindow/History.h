// The entries the window showed: the trail that Back and Forward walk, and the last
// lookups that Lookup > History lists and the settings keep. An entry is held by its
// dictionary's folder and its word, never by its row, so that another program's change
// of the dictionary finds the word again or says it is gone.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tudien {

struct THistoryEntry {
  std::string Folder;       // the dictionary's folder name on the shelf, without its mark
  std::string Word;         // in the one-byte code
  bool Everywhere = false;  // shown by the lookup in every dictionary
  bool operator==(const THistoryEntry&) const = default;
};

class THistory {
 public:
  static constexpr std::size_t MaxEntries = 100;

  // An entry shown. A new one goes after the current one, which drops what lay ahead of
  // it, and to the front of the lookups; the current one again changes nothing, so that
  // showing where Back or Forward went does not change the trail.
  void Note(const THistoryEntry& entry);

  bool CanGoBack() const { return FAt > 0; }
  bool CanGoForward() const { return FAt + 1 < FTrail.size(); }
  // The entry before (after) the current one, which becomes the current one.
  std::optional<THistoryEntry> Back();
  std::optional<THistoryEntry> Forward();
  // Back from what the window shows: where that is not the current entry (the first
  // entry of a dictionary just opened, which nobody chose), the current one; else the one
  // before it.
  bool CanGoBackFrom(const std::optional<THistoryEntry>& shown) const;
  std::optional<THistoryEntry> BackFrom(const std::optional<THistoryEntry>& shown);

  // The last lookups, the latest first, each once.
  const std::vector<THistoryEntry>& Lookups() const { return FLookups; }

  // The lookups as one line of the settings, and back; a line that is not one gives what
  // of it reads as entries.
  std::string SavedLookups() const;
  void RestoreLookups(std::string_view saved);

 private:
  std::vector<THistoryEntry> FTrail;
  std::size_t FAt = 0;  // the current entry in the trail, when it has one
  std::vector<THistoryEntry> FLookups;
};

}  // namespace tudien
