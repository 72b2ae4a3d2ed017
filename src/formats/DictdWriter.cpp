#include "formats/DictdWriter.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "formats/DictzipWriter.h"
#include "formats/FormatTexts.h"
#include "formats/OutputFiles.h"
#include "formats/TextPlaces.h"
#include "formats/WordLinks.h"
#include "vietnamese/Unicode.h"

namespace tudien::formats {
namespace {

char32_t Lower(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c == 0x130) return U'i';
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c % 2 == 0 ? c + 1 : c;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 == 1 ? c + 1 : c;
  if (c == 0x178) return 0xFF;
  if (c == 0x1A0 || c == 0x1AF) return c + 1;  // Ơ Ư
  if ((c >= 0x1E00 && c <= 0x1E95) || (c >= 0x1EA0 && c <= 0x1EFF)) return c % 2 == 0 ? c + 1 : c;
  if (c == 0x1E9E) return 0xDF;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return c + 37;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 63;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

struct TLine {
  std::string Headword;
  std::uint64_t Offset, Length;
  std::string Original;  // the word as it is, where the headword is not
};

// How far into a text's first line the word of another entry that heads it is looked for.
constexpr std::size_t LongestHead = 128;

bool IsAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Whether one of the parts of a text (the whole, or what follows a blank line) begins
// with the same as probe.
bool HasPartBeginning(std::string_view text, std::string_view probe) {
  if (probe.empty()) return false;
  for (std::size_t at = text.find(probe); at != std::string_view::npos; at = text.find(probe, at + 1))
    if (at == 0 || text.substr(0, at).ends_with("\n\n")) return true;
  return false;
}

// The beginning of a text up to its first blank line, as far as a few lines: what a
// copy of a part of another text holds of it, a joined part of its own aside.
std::string_view FirstPart(std::string_view text) {
  constexpr std::size_t Longest = 256, Shortest = 16;
  text = text.substr(0, Longest);
  const std::size_t blank = text.find("\n\n", Shortest);
  return blank == std::string_view::npos ? text : text.substr(0, blank);
}

std::string OneLine(std::string_view s) {
  std::string line(s);
  for (char& c : line)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return line;
}

}  // namespace

std::string LowerUtf8(std::string_view utf8) {
  bool ascii = true;
  for (char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    std::string s(utf8);
    for (char& c : s) c = static_cast<char>(Lower(static_cast<unsigned char>(c)));
    return s;
  }
  std::u32string text = DecodeUtf8(utf8);
  for (char32_t& c : text) c = Lower(c);
  return EncodeUtf8(text);
}

std::string DictdBase64(std::uint64_t n) {
  static constexpr char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string s;
  do {
    s.insert(s.begin(), Digits[n % 64]);
    n /= 64;
  } while (n);
  return s;
}

std::string DictdHeadword(std::string_view word) { return OneLine(LowerUtf8(word)); }

std::string_view FirstLine(std::string_view text) {
  std::string_view line = text.substr(0, text.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

bool IsHeadwordLine(std::string_view line, std::string_view word) {
  return !line.empty() && line.size() <= 4 * word.size() && LowerUtf8(line) == LowerUtf8(word);
}

bool BeginsWithWord(std::string_view text, std::string_view word) {
  if (word.empty() || text.size() <= word.size()) return false;
  const char next = text[word.size()];
  // A letter or digit after it makes it another word's beginning; a line's end, a line
  // of its own.
  if (IsAsciiAlnum(next) || static_cast<unsigned char>(next) >= 0x80 || next == '\n' || next == '\r') return false;
  return LowerUtf8(text.substr(0, word.size())) == LowerUtf8(word);
}

bool NeedsHeadwordLine(std::string_view word, std::string_view text, const std::vector<std::string>& alsoHeading) {
  if (!BeginsWithWord(text, word)) return true;
  const std::string_view first = FirstLine(text);
  return std::any_of(alsoHeading.begin(), alsoHeading.end(),
                     [&](const std::string& w) { return IsHeadwordLine(first, w); });
}

std::vector<std::string> DictdFileNames(const std::string& name) { return {name + ".index", name + ".dict.dz"}; }

bool WriteDictd(const std::string& folder, const std::string& name, const TDictdBook& book,
                const std::vector<TExportEntry>& entries, std::string& error,
                const std::vector<TDictdSynonym>& synonyms) {
  TOutputFiles files(folder);
  const std::vector<std::string> names = DictdFileNames(name);
  if (!files.CheckFree(names)) {
    error = files.Error();
    return false;
  }
  TDictzipWriter dict;
  std::vector<TLine> lines;
  lines.reserve(entries.size() + 5);
  std::uint64_t offset = 0;
  auto indexLine = [&](const std::string& word, std::uint64_t at, std::uint64_t size) {
    std::string headword = DictdHeadword(word), original = OneLine(word);
    if (original == headword) original.clear();
    lines.push_back({std::move(headword), at, size, std::move(original)});
  };
  // A text that several words have is written once, each word's line pointing at it.
  TTextPlaces texts;
  auto add = [&](const std::string& word, const std::string& text) {
    if (const TTextPlaces::TPlace* same = texts.Find(text)) {
      indexLine(word, same->Offset, same->Size);
      return true;
    }
    texts.Note(text, {offset, text.size()});
    indexLine(word, offset, text.size());
    offset += text.size();
    return dict.Write(text);
  };
  auto oneLine = [](std::string s) {
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
  };
  auto withEnd = [](std::string s) { return s.empty() || s.back() != '\n' ? s + '\n' : s; };
  // The markers say how the server reads the database: UTF-8, and every character of a
  // word significant. The short name is what clients list.
  bool ok =
      add("00-database-utf8", "00-database-utf8\n") && add("00-database-allchars", "00-database-allchars\n") &&
      add("00-database-short", "00-database-short\n     " + oneLine(book.ShortName) + "\n") &&
      add("00-database-url", "00-database-url\n     " + oneLine(book.Url.empty() ? "unknown" : book.Url) + "\n") &&
      add("00-database-info", withEnd(book.Info));
  // Each entry by its word in lower case where that is one word's alone, for the
  // synonyms and for the texts copied from another's.
  std::unordered_map<std::string, std::size_t> byLower;
  std::unordered_set<std::string> lowerTwice;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string lower = LowerUtf8(entries[i].Word);
    if (!byLower.emplace(lower, i).second) lowerTwice.insert(lower);
  }
  auto entryOf = [&](const std::string& lower) -> std::optional<std::size_t> {
    if (lowerTwice.contains(lower)) return std::nullopt;
    auto it = byLower.find(lower);
    return it == byLower.end() ? std::nullopt : std::optional<std::size_t>(it->second);
  };
  // Each synonym's entry: the same word, else the same but for capitals. Found before the
  // texts are written, as their headword lines depend on the synonyms that share them.
  constexpr std::size_t None = SIZE_MAX;
  std::vector<std::size_t> targets(synonyms.size(), None);
  std::vector<std::vector<std::string>> heading(synonyms.empty() ? 0 : entries.size());
  if (!synonyms.empty()) {
    std::unordered_map<std::string, std::size_t> byWord;
    for (std::size_t i = 0; i < entries.size(); ++i) byWord.emplace(entries[i].Word, i);
    for (std::size_t i = 0; i < synonyms.size(); ++i) {
      if (auto it = byWord.find(synonyms[i].Target); it != byWord.end())
        targets[i] = it->second;
      else if (auto low = entryOf(LowerUtf8(synonyms[i].Target)))
        targets[i] = *low;
      if (targets[i] != None) heading[targets[i]].push_back(synonyms[i].Word);
    }
  }
  // A text that begins as a part of the text of another word that it begins with does, is
  // that word's text copied, headed as it came: GCIDE's "Gum \\Gum\\, n." for "gum
  // arabic". Where its first line is that word's headword line, the rest is looked for,
  // as that word's own text goes without it.
  auto copiedFromAnother = [&](std::size_t self) {
    const std::string_view text = entries[self].Text;
    const std::string_view first = FirstLine(text).substr(0, LongestHead);
    for (std::size_t end = 1; end <= first.size(); ++end) {
      // The word ends the line, or is followed by what no word goes on with.
      const unsigned char c = end < first.size() ? first[end] : ' ', before = first[end - 1];
      if (IsAsciiAlnum(static_cast<char>(c)) || c >= 0x80 || !(IsAsciiAlnum(static_cast<char>(before)) || before >= 0x80))
        continue;
      const std::optional<std::size_t> other = entryOf(LowerUtf8(first.substr(0, end)));
      if (!other || *other == self) continue;
      const std::string_view otherText = entries[*other].Text;
      if (HasPartBeginning(otherText, FirstPart(text))) return true;
      const std::size_t eol = text.find('\n');
      if (end == first.size() && eol != std::string_view::npos &&
          HasPartBeginning(otherText, FirstPart(text.substr(eol + 1))))
        return true;
    }
    return false;
  };
  struct TPlace {
    std::uint64_t Offset, Length;
  };
  std::vector<TPlace> places(synonyms.empty() ? 0 : entries.size());
  static const std::vector<std::string> NoSynonyms;
  for (std::size_t i = 0; ok && i < entries.size(); ++i) {
    const TExportEntry& e = entries[i];
    if (DictdHeadword(e.Word).empty()) {
      error = "an entry without a word cannot be indexed";
      return false;
    }
    const std::uint64_t at = offset;
    const std::vector<std::string>& sharing = heading.empty() ? NoSynonyms : heading[i];
    const bool synonymsLine = std::any_of(sharing.begin(), sharing.end(),
                                          [&](const std::string& w) { return IsHeadwordLine(FirstLine(e.Text), w); });
    const bool line = NeedsHeadwordLine(e.Word, e.Text, sharing) && (synonymsLine || !copiedFromAnother(i));
    ok = add(e.Word, withEnd(line ? oneLine(e.Word) + "\n" + e.Text : e.Text));
    if (!places.empty()) places[i] = {at, offset - at};
  }
  for (std::size_t i = 0; ok && i < synonyms.size(); ++i) {
    const TDictdSynonym& s = synonyms[i];
    if (DictdHeadword(s.Word).empty()) {
      error = "an entry without a word cannot be indexed";
      return false;
    }
    if (targets[i] != None)
      indexLine(s.Word, places[targets[i]].Offset, places[targets[i]].Length);
    else
      ok = add(s.Word, oneLine(s.Word) + "\n" + SynonymArrow + s.Target + "\n");
  }
  if (!ok) {
    error = folder + "/" + names[1] + ": " + dict.Error();
    return false;
  }
  // The server's binary search compares the index's headwords byte for byte.
  std::stable_sort(lines.begin(), lines.end(), [](const TLine& a, const TLine& b) { return a.Headword < b.Headword; });
  std::string index;
  for (const TLine& l : lines) {
    index += l.Headword + '\t' + DictdBase64(l.Offset) + '\t' + DictdBase64(l.Length);
    if (!l.Original.empty()) index += '\t' + l.Original;
    index += '\n';
  }
  ok = files.Add(names[1]) && dict.Finish(name + ".dict", [&](std::string_view piece) { return files.Write(piece); }) &&
       files.Add(names[0]) && files.Write(index) && files.Publish();
  if (!ok) error = !files.Error().empty() ? files.Error() : folder + "/" + names[1] + ": " + dict.Error();
  return ok;
}

}  // namespace tudien::formats
