// The base forms of an inflected word, for suggestions when no entry is the typed word:
// "dogs" gives "dog", "went" gives "go". Regular forms come from hunspell's stemming with
// the installed hunspell dictionaries, irregular ones from WordNet's exception lists
// ("went go"). With neither installed there are none, and nothing says so.
#pragma once

#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tudien::search {

class TWordForms {
 public:
  // Nothing loaded: no base forms until something is added.
  TWordForms();
  ~TWordForms();
  TWordForms(const TWordForms&) = delete;
  TWordForms& operator=(const TWordForms&) = delete;

  // The forms of the system's installed lists, one set for the process, loaded once on
  // a thread of its own (hunspell's dictionaries take seconds and megabytes).
  // InstalledIfLoaded starts the loading and gives nullptr until it is done, for a window
  // that must not wait; Installed waits for it. Both may be called from any thread.
  // `sample`, called once on the calling thread as the loading starts, gives words of
  // the dictionaries in use (UTF-8): only the hunspell dictionaries that know some of
  // them are loaded, since each takes seconds and tens of megabytes. Without it, all.
  static std::shared_ptr<const TWordForms> InstalledIfLoaded(
      const std::function<std::vector<std::string>()>& sample = {});
  static const TWordForms& Installed();

  // Every hunspell dictionary (NAME.aff beside NAME.dic) of the folder; the number loaded.
  // With a sample of words, only those whose word list holds enough of them: a
  // dictionary of another language costs its memory for nothing.
  int AddHunspellFolder(const std::string& folder, const std::vector<std::string>& sample = {});
  // Whether the hunspell word list (.dic) holds enough of the sample's words.
  static bool WordListKnows(const std::string& dicPath, const std::vector<std::string>& sample);
  // One hunspell dictionary by the path of its .aff and .dic files; false when it fails.
  bool AddHunspell(const std::string& affPath, const std::string& dicPath);
  // WordNet's noun.exc, verb.exc, adj.exc and adv.exc in the folder, those that exist.
  int AddExceptionFolder(const std::string& folder);
  // Lines "inflected base..." in UTF-8, words joined by '_'. The file is outside input:
  // long lines, lines with control bytes and lines of one word are passed over, and
  // reading stops after MaxExceptionBytes.
  void AddExceptions(std::istream& lines);
  // More than any real list holds (WordNet's largest is under 100 kB, all four under 1 MB).
  static constexpr std::size_t MaxExceptionBytes = 1u << 20;

  bool Available() const;

  // The base forms of a word (UTF-8), without the word itself, each once: the irregular
  // ones first, in their lists' order, then hunspell's.
  std::vector<std::string> BaseForms(std::string_view word) const;

 private:
  struct THunspell;
  std::vector<std::unique_ptr<THunspell>> FHunspells;
  // By inflected form (small letters), sorted; the bases joined by '\n'.
  struct TException {
    std::string Word;
    std::string Bases;
  };
  std::vector<TException> FExceptions;
};

}  // namespace tudien::search
