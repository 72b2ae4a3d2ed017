// A dictionary file of another program, read as a stream of entries. Readers check every
// length and offset against the file: a bad entry is skipped and reported with its
// place, a bad file fails with a message, and nothing is trusted.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tudien::formats {

// One field of an entry, typed as StarDict types them: 'm' plain text, 't' phonetic,
// 'h' HTML, 'g' Pango markup, 'x' XDXF, 'r' 'W' 'P' resources. TSV texts are 'm',
// dictd texts DictdTextType.
struct TSourceField {
  char Type = 'm';
  std::string Data;
};

// Plain text whose {word} marks are references to other entries, as dictd databases
// write them; no StarDict type, which are letters.
inline constexpr char DictdTextType = '{';

struct TSourceEntry {
  std::string Word;  // UTF-8, as the file has it
  std::vector<TSourceField> Fields;
  std::string SynonymOf;  // set for a synonym: the headword it stands for; no fields
  std::string Place;      // for messages: "wn.index:1234" or "dict.idx: entry 17"
  // Equal for entries whose fields are the same bytes of the file (many index entries
  // may point at one text); empty when the reader cannot tell.
  std::string DataKey;
};

struct TReadProblem {
  std::string Place;
  std::string What;
};

class TSourceReader {
 public:
  virtual ~TSourceReader() = default;
  // The next entry; false at the end, or on a fault that ends the file (Error() says).
  virtual bool Next(TSourceEntry& entry) = 0;
  // Empty unless reading stopped on a fault.
  const std::string& Error() const { return FError; }
  // The name the file gives its dictionary, or an empty text.
  virtual std::string SuggestedName() const = 0;
  // Entries the file announces, for progress; 0 when unknown.
  virtual std::size_t ExpectedCount() const = 0;
  // Called for each entry skipped as unreadable.
  std::function<void(const TReadProblem&)> OnProblem;

 protected:
  void Problem(std::string place, std::string what) {
    if (OnProblem) OnProblem({std::move(place), std::move(what)});
  }
  bool Fail(std::string message) {
    FError = std::move(message);
    return false;
  }

 private:
  std::string FError;
};

}  // namespace tudien::formats
