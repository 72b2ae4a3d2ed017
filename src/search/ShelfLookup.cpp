#include "search/ShelfLookup.h"

#include "search/SearchScan.h"
#include "store/DictionaryRegistry.h"
#include "vietnamese/LooseForm.h"

namespace tudien::search {

TShelfLookup::TShelfLookup(std::vector<TShelfMember> members, TOpenMode mode)
    : FMembers(std::move(members)), FMode(mode), FStates(FMembers.size()) {}

TShelfLookup::~TShelfLookup() = default;

TDictionary* TShelfLookup::DictionaryOf(std::size_t i) {
  TState& state = FStates[i];
  if (!state.Dictionary) {
    const std::string& folder = FMembers[i].Folder;
    state.Dictionary = TDictionaryRegistry::Instance().Get(
        folder, {.Settings = TDictionarySettings::Read(SettingsSectionOf(folder)), .Mode = FMode});
  }
  return state.Dictionary->EnsureOpen() ? state.Dictionary.get() : nullptr;
}

bool TShelfLookup::LooseReady(std::size_t i) {
  TDictionary* dict = DictionaryOf(i);
  if (!dict) return false;
  const TState& state = FStates[i];
  return state.Loose && state.BuiltAtChange == dict->ChangeCount() && state.BuiltCount == dict->EntryCount();
}

void TShelfLookup::BuildLoose(std::size_t i) {
  TDictionary* dict = DictionaryOf(i);
  if (!dict) return;
  TState& state = FStates[i];
  state.Loose.reset();
  TLooseWords words;
  const int count = dict->EntryCount();
  words.Starts.reserve(static_cast<std::size_t>(std::max(count, 0)) + 1);
  words.AddEntries(*dict, 0, count);
  state.Loose = std::make_unique<TLooseIndex>(words);
  state.BuiltAtChange = dict->ChangeCount();
  state.BuiltCount = count;
}

std::size_t TShelfLookup::LooseMemoryBytes() const {
  std::size_t bytes = 0;
  for (const TState& state : FStates)
    if (state.Loose) bytes += state.Loose->MemoryBytes();
  return bytes;
}

bool TShelfLookup::LooseMatches(std::size_t i, std::string_view looseKey, std::size_t limit,
                                std::vector<int>& entries) {
  TDictionary& dict = *FStates[i].Dictionary;
  for (int attempt = 0; attempt < 2; ++attempt) {
    FStates[i].Loose->Suggest(looseKey, entries, limit);
    // Another process may have changed the words since the index was built: every match
    // must still be one, else the index is built again.
    bool current = true;
    for (std::size_t k = 0; current && k < entries.size(); ++k) {
      const char* word = dict.ReadWord(entries[k]);
      current = word && LooseFormOfVniWord(word).starts_with(looseKey);
    }
    if (current) return true;
    BuildLoose(i);
    if (!FStates[i].Loose) return false;
  }
  entries.clear();
  return false;
}

TShelfResult TShelfLookup::LookUp(std::string_view word, const TShelfLookupOptions& options) {
  TShelfResult result;
  if (word.empty()) return result;
  const std::string looseKey = options.ExactOnly ? std::string() : LooseFormOfVniWord(word);
  for (std::size_t i = 0; i < FMembers.size(); ++i) {
    const TShelfMember& member = FMembers[i];
    TDictionary* dict = DictionaryOf(i);
    if (!dict) {
      result.Unreadable.push_back(member.Name);
      continue;
    }
    if (dict->HasPassword() && !dict->Unlocked()) {
      result.SkippedLocked.push_back(member.Name);
      continue;
    }
    if (dict->EntryCount() <= 0) continue;
    TShelfAnswer answer{.Folder = member.Folder, .Name = member.Name, .Exact = true, .Entries = {},
                        .Dictionary = FStates[i].Dictionary};
    bool found = false;
    const int nearest = dict->FindWord(word, found);
    if (found)
      answer.Entries.push_back(nearest);
    else
      answer.Entries = EntriesEqualButForCase(*dict, word);
    if (answer.Entries.empty() && !looseKey.empty()) {
      answer.Exact = false;
      if (!LooseReady(i)) {
        if (!options.BuildLoose) {
          result.LooseNotReady.push_back(member.Name);
          continue;
        }
        BuildLoose(i);
      }
      if (FStates[i].Loose) LooseMatches(i, looseKey, options.LooseLimit, answer.Entries);
    }
    if (!answer.Entries.empty()) result.Answers.push_back(std::move(answer));
  }
  return result;
}

}  // namespace tudien::search
