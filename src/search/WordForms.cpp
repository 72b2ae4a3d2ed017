/*
 * Finds the base forms of an inflected word from two sources: WordNet-style exception lists, kept
 * as a sorted vector from lower-case inflected word to its bases joined by '\n', and hunspell
 * spellers that stem the word. One process-wide set is built on a detached thread and published
 * under a mutex. InstalledIfLoaded starts that build and returns null until it is done, while
 * Installed waits on the condition variable. BaseForms first looks the word up in the exception
 * lists with a binary search, then asks each speller in turn, dropping repeats and the word
 * itself.
 */
#include "search/WordForms.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#if TUDIEN_HAVE_HUNSPELL
#include <hunspell.h>
#endif

namespace tudien::search {
namespace {

// Longer lines are no words and their bases; WordNet's longest is under 100 bytes.
constexpr std::size_t MaxExceptionLine = 256;
// A word passed to the stemmer; longer text is no inflected word.
constexpr std::size_t MaxStemmedWord = 100;

constexpr const char* SystemHunspellFolder = "/usr/share/hunspell";
constexpr const char* SystemWordNetFolder = "/usr/share/wordnet";

// Only the bytes A to Z change, so the bytes of multi-byte UTF-8 letters pass through untouched:
// "Went" becomes "went", but a capital outside ASCII keeps its case.
std::string AsciiLower(std::string_view word) {
  std::string lower(word);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

}  // namespace

// Owns one hunspell handle and destroys it with itself; without hunspell it is an empty type and
// no speller is ever added.
struct TWordForms::THunspell {
#if TUDIEN_HAVE_HUNSPELL
  Hunhandle* Handle = nullptr;
  ~THunspell() {
    if (Handle) Hunspell_destroy(Handle);
  }
#endif
};

TWordForms::TWordForms() = default;
TWordForms::~TWordForms() = default;

namespace {

struct TInstalled {
  std::mutex Mutex;
  std::condition_variable Loaded;
  bool Started = false;
  std::shared_ptr<const TWordForms> Forms;
};

TInstalled& InstalledState() {
  // Deliberately never freed, so a detached loader that finishes during or after static
  // destruction still finds a live mutex and condition variable.
  static TInstalled* state = new TInstalled;  // never destroyed: the loader may outlive main
  return *state;
}

// Runs on the detached thread: the lists are read without the lock, then published under it.
void LoadInstalled(const std::vector<std::string>& sample) {
  std::shared_ptr<TWordForms> forms;
  try {
    forms = std::make_shared<TWordForms>();
    forms->AddExceptionFolder(SystemWordNetFolder);
    forms->AddHunspellFolder(SystemHunspellFolder, sample);
  } catch (const std::bad_alloc&) {
    // No memory for the lists: no base forms this run rather than no program.
    forms.reset();
  }
  TInstalled& state = InstalledState();
  std::lock_guard lock(state.Mutex);
  // Forms is never left null here, even after bad_alloc, because Installed waits until it is
  // non-null.
  state.Forms = forms ? std::shared_ptr<const TWordForms>(std::move(forms)) : std::make_shared<const TWordForms>();
  state.Loaded.notify_all();
}

}  // namespace

std::shared_ptr<const TWordForms> TWordForms::InstalledIfLoaded(
    const std::function<std::vector<std::string>()>& sample) {
  TInstalled& state = InstalledState();
  std::unique_lock lock(state.Mutex);
  // Only the first call ever starts a loader; later calls just return whatever has been published
  // so far.
  if (!state.Started) {
    state.Started = true;
    // The sample is gathered while the lock is held, on the calling thread, and moved into the
    // thread.
    std::vector<std::string> words = sample ? sample() : std::vector<std::string>();
    try {
      // Formatting note aside, if no thread can be started, Forms is set to an empty set right
      // away so that Installed does not wait forever.
      std::thread(LoadInstalled, std::move(words)).detach();
    } catch (const std::system_error&) {
      // No thread to be had: none of the lists this run.
      state.Forms = std::make_shared<const TWordForms>();
    }
  }
  return state.Forms;
}

const TWordForms& TWordForms::Installed() {
  InstalledIfLoaded();
  TInstalled& state = InstalledState();
  std::unique_lock lock(state.Mutex);
  // The predicate also covers a spurious wakeup, and it covers a load that had already finished
  // before the wait began.
  state.Loaded.wait(lock, [&] { return state.Forms != nullptr; });
  return *state.Forms;  // kept by the state for the life of the process
}

bool TWordForms::WordListKnows(const std::string& dicPath, const std::vector<std::string>& sample) {
  std::set<std::string> wanted;
  for (const std::string& word : sample)
    if (!word.empty() && word.size() <= MaxStemmedWord) wanted.insert(AsciiLower(word));
  // With no usable sample word there is nothing to test against, so the list counts as known and
  // its dictionary is loaded.
  if (wanted.empty()) return true;
  // A few of the words, or one in fifty: names and loans turn up in any language's list.
  const std::size_t enough = std::max<std::size_t>(3, wanted.size() / 50);
  std::ifstream list(dicPath, std::ios::binary);
  std::string line;
  std::size_t found = 0;
  while (found < enough && std::getline(list, line)) {
    // A .dic line's word ends at '/', which starts its affix flags, or at a tab, space or CR.
    const std::size_t end = std::min(line.find_first_of("/\t \r"), line.size());
    // Erasing the word from the set means a word the list repeats is counted only once; the loop
    // stops as soon as enough words are found.
    if (wanted.erase(AsciiLower(std::string_view(line).substr(0, end))) > 0) ++found;
  }
  return found >= enough;
}

int TWordForms::AddHunspellFolder(const std::string& folder, const std::vector<std::string>& sample) {
  std::error_code error;
  std::set<std::filesystem::path> seen;  // Debian links one dictionary under several names
  std::vector<std::filesystem::path> affixes;
  // With the error_code overload, a missing or unreadable folder yields no entries and the
  // function returns 0. The sort makes the load order independent of the directory's order.
  for (const auto& item : std::filesystem::directory_iterator(folder, error))
    if (item.path().extension() == ".aff") affixes.push_back(item.path());
  std::sort(affixes.begin(), affixes.end());
  int loaded = 0;
  for (const std::filesystem::path& aff : affixes) {
    std::filesystem::path dic = aff;
    dic.replace_extension(".dic");
    const std::filesystem::path real = std::filesystem::canonical(dic, error);
    // Canonical paths catch a .dic reached through several links; a missing .dic sets the error
    // and is skipped.
    if (error || !seen.insert(real).second) continue;
    if (!sample.empty() && !WordListKnows(dic.string(), sample)) continue;
    loaded += AddHunspell(aff.string(), dic.string());
  }
  return loaded;
}

bool TWordForms::AddHunspell([[maybe_unused]] const std::string& affPath, [[maybe_unused]] const std::string& dicPath) {
#if TUDIEN_HAVE_HUNSPELL
  std::error_code error;
  if (!std::filesystem::is_regular_file(affPath, error) || !std::filesystem::is_regular_file(dicPath, error))
    return false;
  auto speller = std::make_unique<THunspell>();
  speller->Handle = Hunspell_create(affPath.c_str(), dicPath.c_str());
  if (!speller->Handle) return false;
  // Only dictionaries in UTF-8: the words come and go in it.
  const char* encoding = Hunspell_get_dic_encoding(speller->Handle);
  // On this return the unique_ptr still destroys the handle.
  if (!encoding || std::string_view(encoding) != "UTF-8") return false;
  FHunspells.push_back(std::move(speller));
  return true;
#else
  return false;
#endif
}

int TWordForms::AddExceptionFolder(const std::string& folder) {
  int added = 0;
  for (const char* name : {"noun.exc", "verb.exc", "adj.exc", "adv.exc"}) {
    const std::filesystem::path path = std::filesystem::path(folder) / name;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) continue;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > MaxExceptionBytes) continue;
    std::ifstream file(path, std::ios::binary);
    if (!file) continue;
    AddExceptions(file);
    ++added;
  }
  return added;
}

void TWordForms::AddExceptions(std::istream& lines) {
  // Gathered by word, in the order the lists give them, then kept compactly.
  std::map<std::string, std::vector<std::string>> gathered;
  // The existing entries are unpacked into the map so that new lines merge with the old ones. The
  // map's sorted keys keep FExceptions sorted, which the lower_bound in BaseForms relies on.
  for (TException& e : FExceptions) {
    std::vector<std::string>& bases = gathered[std::move(e.Word)];
    for (std::size_t at = 0; at < e.Bases.size();) {
      const std::size_t end = std::min(e.Bases.find('\n', at), e.Bases.size());
      bases.push_back(e.Bases.substr(at, end - at));
      at = end + 1;
    }
  }
  FExceptions.clear();
  std::string line;
  char c;
  bool tooLong = false;
  auto take = [&] {
    // The CR is stripped only from a line that was not cut short; a cut line is dropped anyway.
    if (!tooLong && !line.empty() && line.back() == '\r') line.pop_back();
    const bool usable = !tooLong && std::none_of(line.begin(), line.end(), [](char b) {
      return static_cast<unsigned char>(b) < 0x20 || b == 0x7F;
    });
    std::vector<std::string> words;
    if (usable) {
      std::size_t at = 0;
      while (at < line.size()) {
        // Runs of spaces separate words, and '_' joins the words of one term: "went go" gives the
        // key "went" with the base "go".
        const std::size_t start = line.find_first_not_of(' ', at);
        if (start == std::string::npos) break;
        const std::size_t end = std::min(line.find(' ', start), line.size());
        std::string word = line.substr(start, end - start);
        std::replace(word.begin(), word.end(), '_', ' ');
        words.push_back(std::move(word));
        at = end;
      }
    }
    if (words.size() >= 2) {
      // Only the key is lower-cased. A base equal to the inflected word as written, or one already
      // listed, is skipped.
      std::vector<std::string>& bases = gathered[AsciiLower(words.front())];
      for (std::size_t i = 1; i < words.size(); ++i)
        if (words[i] != words.front() && std::find(bases.begin(), bases.end(), words[i]) == bases.end())
          bases.push_back(std::move(words[i]));
    }
    line.clear();
    tooLong = false;
  };
  std::size_t read = 0;
  // The byte count is kept per call, so each stream is cut off after MaxExceptionBytes. Bytes past
  // MaxExceptionLine are dropped, and the line is marked too long so that take discards it.
  while (read < MaxExceptionBytes && lines.get(c)) {
    ++read;
    if (c == '\n') {
      take();
    } else if (line.size() < MaxExceptionLine) {
      line += c;
    } else {
      tooLong = true;
    }
  }
  // Handles a last line that has no newline.
  if (!line.empty() || tooLong) take();
  FExceptions.reserve(gathered.size());
  for (auto& [word, bases] : gathered) {
    // A key can end up with no bases when every word on its lines equaled it, as in "go go"; such
    // keys are dropped here.
    if (bases.empty()) continue;
    TException e{word, {}};
    for (const std::string& base : bases) {
      if (!e.Bases.empty()) e.Bases += '\n';
      e.Bases += base;
    }
    e.Bases.shrink_to_fit();
    FExceptions.push_back(std::move(e));
  }
  FExceptions.shrink_to_fit();
}

bool TWordForms::Available() const { return !FHunspells.empty() || !FExceptions.empty(); }

std::vector<std::string> TWordForms::BaseForms(std::string_view word) const {
  std::vector<std::string> bases;
  // Empty or overlong input gets no bases and is never passed to hunspell.
  if (word.empty() || word.size() > MaxStemmedWord) return bases;
  const std::string lower = AsciiLower(word);
  auto add = [&](std::string base) {
    if (base.empty() || base == word || base == lower) return;
    if (std::find(bases.begin(), bases.end(), base) == bases.end()) bases.push_back(std::move(base));
  };
  // Binary search over the sorted, lower-cased keys.
  const auto it = std::lower_bound(FExceptions.begin(), FExceptions.end(), lower,
                                   [](const TException& e, const std::string& w) { return e.Word < w; });
  if (it != FExceptions.end() && it->Word == lower)
    for (std::size_t at = 0; at < it->Bases.size();) {
      const std::size_t end = std::min(it->Bases.find('\n', at), it->Bases.size());
      add(it->Bases.substr(at, end - at));
      at = end + 1;
    }
#if TUDIEN_HAVE_HUNSPELL
  const std::string text(word);
  for (const auto& speller : FHunspells) {
    char** stems = nullptr;
    // Hunspell_stem allocates the list of stems, which is freed for each speller before the next
    // is asked.
    const int count = Hunspell_stem(speller->Handle, &stems, text.c_str());
    for (int i = 0; i < count; ++i) add(stems[i]);
    if (stems) Hunspell_free_list(speller->Handle, &stems, count);
  }
#endif
  return bases;
}

}  // namespace tudien::search
