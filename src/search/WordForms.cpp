#include "search/WordForms.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

#if TUDIEN_HAVE_HUNSPELL
#include <hunspell.h>
#endif

namespace tudien::search {
namespace {

// Longer lines are no words and their bases; WordNet's longest is under 100 bytes.
constexpr std::size_t MaxExceptionLine = 256;
// A word passed to the stemmer; longer text is no inflected word.
constexpr std::size_t MaxStemmedWord = 100;
// A list larger than this is not WordNet's (the largest is under 100 kB).
constexpr std::uintmax_t MaxExceptionFile = 16u << 20;

constexpr const char* SystemHunspellFolder = "/usr/share/hunspell";
constexpr const char* SystemWordNetFolder = "/usr/share/wordnet";

std::string AsciiLower(std::string_view word) {
  std::string lower(word);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

}  // namespace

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

TWordForms& TWordForms::Installed() {
  static TWordForms* forms = [] {
    auto* f = new TWordForms();
    f->AddExceptionFolder(SystemWordNetFolder);
    f->AddHunspellFolder(SystemHunspellFolder);
    return f;
  }();
  return *forms;
}

int TWordForms::AddHunspellFolder(const std::string& folder) {
  std::error_code error;
  std::set<std::filesystem::path> seen;  // Debian links one dictionary under several names
  std::vector<std::filesystem::path> affixes;
  for (const auto& item : std::filesystem::directory_iterator(folder, error))
    if (item.path().extension() == ".aff") affixes.push_back(item.path());
  std::sort(affixes.begin(), affixes.end());
  int loaded = 0;
  for (const std::filesystem::path& aff : affixes) {
    std::filesystem::path dic = aff;
    dic.replace_extension(".dic");
    const std::filesystem::path real = std::filesystem::canonical(dic, error);
    if (error || !seen.insert(real).second) continue;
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
    if (error || size > MaxExceptionFile) continue;
    std::ifstream file(path, std::ios::binary);
    if (!file) continue;
    AddExceptions(file);
    ++added;
  }
  return added;
}

void TWordForms::AddExceptions(std::istream& lines) {
  std::string line;
  char c;
  bool tooLong = false;
  auto take = [&] {
    if (!tooLong && !line.empty() && line.back() == '\r') line.pop_back();
    const bool usable = !tooLong && std::none_of(line.begin(), line.end(), [](char b) {
      return static_cast<unsigned char>(b) < 0x20 || b == 0x7F;
    });
    std::vector<std::string> words;
    if (usable) {
      std::size_t at = 0;
      while (at < line.size()) {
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
      std::vector<std::string>& bases = FExceptions[AsciiLower(words.front())];
      for (std::size_t i = 1; i < words.size(); ++i)
        if (words[i] != words.front() && std::find(bases.begin(), bases.end(), words[i]) == bases.end())
          bases.push_back(std::move(words[i]));
    }
    line.clear();
    tooLong = false;
  };
  while (lines.get(c)) {
    if (c == '\n') {
      take();
    } else if (line.size() < MaxExceptionLine) {
      line += c;
    } else {
      tooLong = true;
    }
  }
  if (!line.empty() || tooLong) take();
}

bool TWordForms::Available() const { return !FHunspells.empty() || !FExceptions.empty(); }

std::vector<std::string> TWordForms::BaseForms(std::string_view word) const {
  std::vector<std::string> bases;
  if (word.empty() || word.size() > MaxStemmedWord) return bases;
  const std::string lower = AsciiLower(word);
  auto add = [&](std::string base) {
    if (base.empty() || base == word || base == lower) return;
    if (std::find(bases.begin(), bases.end(), base) == bases.end()) bases.push_back(std::move(base));
  };
  if (const auto it = FExceptions.find(lower); it != FExceptions.end())
    for (const std::string& base : it->second) add(base);
#if TUDIEN_HAVE_HUNSPELL
  const std::string text(word);
  for (const auto& speller : FHunspells) {
    char** stems = nullptr;
    const int count = Hunspell_stem(speller->Handle, &stems, text.c_str());
    for (int i = 0; i < count; ++i) add(stems[i]);
    if (stems) Hunspell_free_list(speller->Handle, &stems, count);
  }
#endif
  return bases;
}

}  // namespace tudien::search
