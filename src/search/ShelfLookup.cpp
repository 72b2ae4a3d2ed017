#include "search/ShelfLookup.h"

#include <algorithm>
#include <new>
#include <numeric>

#include <sys/resource.h>

#include <cerrno>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "search/LooseIndex.h"
#include "search/SearchScan.h"
#include "store/DictionaryRegistry.h"
#include "vietnamese/LooseForm.h"

namespace tudien::search {

namespace {

// An open dictionary holds this many descriptors.
constexpr std::size_t DescriptorsPerDictionary = 7;

// Half of what the descriptor limit leaves beside a reserve for the rest of the process
// (settings, the search index, the window's connections), in dictionaries.
std::size_t OpenBudgetOfLimit() {
  constexpr std::size_t Reserve = 40;
  constexpr std::size_t Most = 64;
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return Most;
  const std::size_t soft = static_cast<std::size_t>(limit.rlim_cur);
  const std::size_t room = soft > Reserve ? soft - Reserve : 0;
  return std::clamp<std::size_t>(room / (2 * DescriptorsPerDictionary), 1, Most);
}

bool OutOfDescriptors(const TDictionary& dict) {
  const int error = dict.LastError().Errno;
  return error == EMFILE || error == ENFILE;
}

}  // namespace

TShelfLookup::TShelfLookup(std::vector<TShelfMember> members, TOpenMode mode)
    : FMembers(std::move(members)), FMode(mode), FStates(FMembers.size()), FOpenBudget(OpenBudgetOfLimit()) {}

TShelfLookup::~TShelfLookup() = default;

TDictionary* TShelfLookup::DictionaryOf(std::size_t i) {
  TState& state = FStates[i];
  if (!state.Dictionary) {
    const std::string& folder = FMembers[i].Folder;
    state.Dictionary = TDictionaryRegistry::Instance().Get(
        folder, {.Settings = TDictionarySettings::Read(SettingsSectionOf(folder)), .Mode = FMode});
  }
  // Made apart: with no memory for it, the next question makes it again.
  if (!state.Handed)
    state.Handed = std::shared_ptr<TDictionary>(state.Dictionary.get(), [keep = state.Dictionary](TDictionary*) {});
  state.LastAsked = ++FAsked;
  TDictionary& dict = *state.Dictionary;
  if (!dict.IsOpen()) ReleaseOpen(FOpenBudget > 0 ? FOpenBudget - 1 : 0, i);
  // Another process may have added, changed or removed entries since the last question.
  if (dict.FollowChanges()) return &dict;
  if (!OutOfDescriptors(dict)) return nullptr;
  // The rest of the process took more than its share: this lookup gives back all it can.
  ReleaseOpen(0, i);
  return dict.FollowChanges() ? &dict : nullptr;
}

void TShelfLookup::ReleaseOpen(std::size_t keep, std::size_t except) {
  std::vector<std::size_t> open;
  for (std::size_t j = 0; j < FStates.size(); ++j) {
    const TState& state = FStates[j];
    // Held by the registry and this lookup only (answers hold Handed): a window that
    // shows it keeps it open.
    if (j != except && state.Dictionary && state.Dictionary->IsOpen() && state.Dictionary.use_count() <= 3)
      open.push_back(j);
  }
  if (open.size() <= keep) return;
  std::sort(open.begin(), open.end(), [&](std::size_t a, std::size_t b) { return FStates[a].LastAsked < FStates[b].LastAsked; });
  for (std::size_t k = 0; k + keep < open.size(); ++k) FStates[open[k]].Dictionary->Release();
}

void TShelfLookup::Trim() { ReleaseOpen(FOpenBudget, FStates.size()); }

std::size_t TShelfLookup::OpenCount() const {
  std::size_t open = 0;
  for (const TState& state : FStates) open += state.Dictionary && state.Dictionary->IsOpen();
  return open;
}

bool TShelfLookup::LooseReady(std::size_t i) {
  TDictionary* dict = DictionaryOf(i);
  if (!dict) return false;
  const TState& state = FStates[i];
  return state.HasLoose && state.BuiltAtChange == dict->ChangeCount() && state.BuiltCount == dict->EntryCount();
}

bool TShelfLookup::BuildLoose(std::size_t i) {
  try {
    return BuildLooseOf(i);
  } catch (const std::bad_alloc&) {
    FStates[i].HasLoose = false;
    FStates[i].LooseOrder = {};
    return false;
  }
}

bool TShelfLookup::BuildLooseOf(std::size_t i) {
  TDictionary* dict = DictionaryOf(i);
  if (!dict) return false;
  TState& state = FStates[i];
  state.HasLoose = false;
  state.LooseOrder.clear();
  const int count = std::max(dict->EntryCount(), 0);
  {
    TLooseWords words;
    words.Starts.reserve(static_cast<std::size_t>(count) + 1);
    words.AddEntries(*dict, 0, count);
    std::vector<std::uint32_t> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return words.At(a) < words.At(b); });
    state.LooseOrder = std::move(order);
  }
  state.HasLoose = true;
  state.BuiltAtChange = dict->ChangeCount();
  state.BuiltCount = count;
#if defined(__GLIBC__)
  malloc_trim(0);  // the words gathered for ordering are gone: give their pages back
#endif
  // Every word was read: the index's pages that that brought in go back with the files,
  // unless another part of the program holds the dictionary. The next lookup opens it
  // again and reads only what it needs.
  if (state.Dictionary.use_count() <= 3) dict->Release();
  return true;
}

std::size_t TShelfLookup::LooseMemoryBytes() const {
  std::size_t bytes = 0;
  for (const TState& state : FStates) bytes += state.LooseOrder.capacity() * sizeof(std::uint32_t);
  return bytes;
}

bool TShelfLookup::LooseMatches(std::size_t i, std::string_view looseKey, std::size_t limit,
                                std::vector<int>& entries) {
  TDictionary& dict = *FStates[i].Dictionary;
  const std::vector<std::uint32_t>& order = FStates[i].LooseOrder;
  std::string form;
  auto formOf = [&](std::uint32_t entry) -> const std::string& {
    form.clear();
    // A word that cannot be read counts as empty, as when the index was built.
    if (const char* word = dict.ReadWord(static_cast<int>(entry))) AppendLooseFormOfVniWord(form, word);
    return form;
  };
  entries.clear();
  auto at = std::lower_bound(order.begin(), order.end(), looseKey,
                             [&](std::uint32_t entry, std::string_view key) { return formOf(entry) < key; });
  // Those equal to the key come first, then the longer ones, in the order of their forms.
  for (; at != order.end() && entries.size() < limit; ++at) {
    if (!formOf(*at).starts_with(looseKey)) break;
    entries.push_back(static_cast<int>(*at));
  }
  return true;
}

TShelfResult TShelfLookup::LookUp(std::string_view word, const TShelfLookupOptions& options) {
  TShelfResult result;
  if (word.empty()) return result;
  const std::string looseKey = options.ExactOnly ? std::string() : LooseFormOfVniWord(word);
  for (std::size_t i = 0; i < FMembers.size(); ++i) {
    const TShelfMember& member = FMembers[i];
    const std::string& shown = member.Shown.empty() ? member.Name : member.Shown;
    TShelfAnswer answer;
    try {
      TDictionary* dict = DictionaryOf(i);
      if (!dict) {
        result.Unreadable.push_back(shown);
        continue;
      }
      if (dict->HasPassword() && !dict->Unlocked()) {
        // A slot that cannot be read says nothing of a password: the dictionary was not asked.
        (dict->ReadPassword() ? result.SkippedLocked : result.Unreadable).push_back(shown);
        continue;
      }
      if (dict->EntryCount() <= 0) continue;
      answer = TShelfAnswer{.Folder = member.Folder, .Name = member.Name, .Shown = shown, .Exact = true,
                            .Entries = {}, .Dictionary = FStates[i].Handed};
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
          BuildLooseOf(i);
        }
        if (FStates[i].HasLoose) LooseMatches(i, looseKey, options.LooseLimit, answer.Entries);
      }
      if (!answer.Entries.empty()) result.Answers.push_back(std::move(answer));
    } catch (const std::bad_alloc&) {
      // This dictionary could not be asked; the others still are. What it held for its
      // loose matches goes, and so do its files until it is asked again.
      FStates[i].HasLoose = false;
      FStates[i].LooseOrder = {};
      if (FStates[i].Dictionary && FStates[i].Dictionary.use_count() <= 3) FStates[i].Dictionary->Release();
      try {
        result.Unreadable.push_back(shown);
      } catch (const std::bad_alloc&) {
      }
    }
  }
  return result;
}

}  // namespace tudien::search
