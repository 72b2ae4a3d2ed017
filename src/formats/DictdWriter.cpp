#include "formats/DictdWriter.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "formats/DictzipWriter.h"
#include "formats/FormatTexts.h"
#include "formats/OutputFiles.h"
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

bool IsAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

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

bool NeedsHeadwordLine(std::string_view word, std::string_view text) {
  if (word.empty() || text.size() < word.size()) return true;
  const std::string_view rest = text.substr(word.size());
  if (text.starts_with(word) && (rest.empty() || rest.front() == '\n' || rest.starts_with("\r\n"))) return true;
  // A letter or digit after it makes it another word's beginning.
  if (!rest.empty() && (IsAsciiAlnum(rest.front()) || static_cast<unsigned char>(rest.front()) >= 0x80)) return true;
  return LowerUtf8(text.substr(0, word.size())) != LowerUtf8(word);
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
  auto add = [&](const std::string& word, const std::string& text) {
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
  // Where each word's text is, for the synonyms: by the word, and by the word in lower
  // case where that is one word's alone.
  struct TPlace {
    std::uint64_t Offset, Length;
  };
  std::unordered_map<std::string, TPlace> byWord, byLower;
  std::unordered_set<std::string> lowerTwice;
  for (std::size_t i = 0; ok && i < entries.size(); ++i) {
    const TExportEntry& e = entries[i];
    if (DictdHeadword(e.Word).empty()) {
      error = "an entry without a word cannot be indexed";
      return false;
    }
    const std::uint64_t at = offset;
    ok = add(e.Word, withEnd(NeedsHeadwordLine(e.Word, e.Text) ? oneLine(e.Word) + "\n" + e.Text : e.Text));
    if (synonyms.empty()) continue;
    const TPlace place{at, offset - at};
    byWord.emplace(e.Word, place);
    const std::string lower = LowerUtf8(e.Word);
    if (!byLower.emplace(lower, place).second) lowerTwice.insert(lower);
  }
  for (std::size_t i = 0; ok && i < synonyms.size(); ++i) {
    const TDictdSynonym& s = synonyms[i];
    if (DictdHeadword(s.Word).empty()) {
      error = "an entry without a word cannot be indexed";
      return false;
    }
    const TPlace* target = nullptr;
    if (auto it = byWord.find(s.Target); it != byWord.end()) {
      target = &it->second;
    } else if (const std::string lower = LowerUtf8(s.Target); !lowerTwice.contains(lower)) {
      if (auto low = byLower.find(lower); low != byLower.end()) target = &low->second;
    }
    if (target)
      indexLine(s.Word, target->Offset, target->Length);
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
