#include "formats/DictdReader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "formats/DictdWriter.h"

namespace tudien::formats {

namespace {

// The display name is one line; more is not a name.
constexpr std::uint32_t MaxShortNameSize = 64 * 1024;

int DigitValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Why DecodeDictdNumber refused digits.
std::string NumberProblem(std::string_view digits) {
  const bool allDigits =
      !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return DigitValue(c) >= 0; });
  return allDigits ? "is too big for 64 bits" : "is not a base64 number";
}

bool IsMetadata(std::string_view headword) {
  return headword.starts_with("00-database-") || headword.starts_with("00database");
}

bool IsMetadata(std::string_view headword, std::string_view name) {
  // "00-database-short" or "00databaseshort"
  if (headword.starts_with("00-database-")) return headword.substr(12) == name;
  return headword.starts_with("00database") && headword.substr(10) == name;
}

// Windows-1252's letters and signs at 0x80-0x9F, where Latin-1 has control characters;
// the five bytes it leaves unassigned stay as Latin-1 reads them.
constexpr char16_t Cp1252High[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                     0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

std::string Windows1252ToUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 4);
  for (char ch : s) {
    const unsigned char c = ch;
    const unsigned u = c >= 0x80 && c < 0xA0 ? Cp1252High[c - 0x80] : c;
    if (u < 0x80) {
      out += ch;
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | u >> 6);
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | u >> 12);
      out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

// The text without the line that dictd databases begin each text with: its headword but
// for capitals (the export's rule, undone). The export writes that line back.
std::string_view WithoutHeadwordLine(std::string_view text, std::string_view word) {
  if (!IsHeadwordLine(FirstLine(text), word)) return text;
  const std::size_t end = text.find('\n');
  return end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
}

std::string_view Trim(std::string_view s) {
  const char* space = " \t\r\n";
  const std::size_t first = s.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(space) - first + 1);
}

// The line's fields split at TAB.
std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', pos);
    fields.push_back(line.substr(pos, tab == std::string_view::npos ? std::string_view::npos : tab - pos));
    if (tab == std::string_view::npos) return fields;
    pos = tab + 1;
  }
}

class TDictdReader : public TSourceReader {
 public:
  bool Open(const std::string& indexPath, std::string& error);
  bool Next(TSourceEntry& entry) override;
  std::string SuggestedName() const override { return FName; }
  std::size_t ExpectedCount() const override { return FCount; }

 private:
  bool NextLine(std::string_view& line);
  std::string Text(std::string_view bytes) const {
    return FUtf8 || IsUtf8(bytes) ? std::string(bytes) : Windows1252ToUtf8(bytes);
  }

  // The words of the lines that share a text (offset, size) with another line: the
  // line's word and where its line begins in FIndex, sorted by text.
  struct TTextRef {
    std::uint64_t Offset, Size;
    std::size_t LineStart;
    auto operator<=>(const TTextRef& o) const { return std::tie(Offset, Size) <=> std::tie(o.Offset, o.Size); }
    bool operator==(const TTextRef& o) const { return Offset == o.Offset && Size == o.Size; }
  };
  void NoteSharedTexts();
  // The word of the line whose own text this is, when the text is shared and it is
  // another's: the word whose headword line the text begins with, else the longest word
  // the text heads itself with. A word with lines of its own elsewhere keeps a copy, so
  // that its texts stay together, and so does one whose owner has several texts.
  std::optional<std::string> OwnerOf(std::uint64_t offset, std::uint64_t size, std::string_view word,
                                     std::string_view text) const;

  std::string FIndexName, FDictName, FName;
  std::string FIndex;
  std::vector<TTextRef> FShared;
  // How many texts the words of shared texts have, by the word in lower case.
  std::unordered_map<std::string, std::uint32_t> FLinesOfWord;
  std::string FLastWord, FLastKey;  // the last entry with a text of its own
  std::size_t FPos = 0, FLine = 0, FCount = 0;
  bool FUtf8 = false, FDone = false;
  TDictzipFile FDict;
  TDeferredProblems FPending;
  std::string FData;
};

bool TDictdReader::NextLine(std::string_view& line) {
  if (FPos >= FIndex.size()) return false;
  std::size_t end = FIndex.find('\n', FPos);
  if (end == std::string::npos) end = FIndex.size();
  line = std::string_view(FIndex).substr(FPos, end - FPos);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  FPos = end + 1;
  ++FLine;
  return true;
}

bool TDictdReader::Open(const std::string& indexPath, std::string& error) {
  FIndexName = FileNameOf(indexPath);
  std::string base = indexPath;
  if (base.size() > 6 && base.compare(base.size() - 6, 6, ".index") == 0) base.resize(base.size() - 6);
  if (!ReadWhole(indexPath, MaxIndexSize, FIndex, error)) return false;

  std::string dictPath = base + ".dict.dz";
  if (!FileExists(dictPath)) dictPath = base + ".dict";
  FDictName = FileNameOf(dictPath);
  if (!FileExists(dictPath)) {
    error = FIndexName + ": no " + FileNameOf(base) + ".dict.dz or .dict beside it";
    return false;
  }
  if (!FDict.Open(dictPath, error, UINT64_MAX, MaxWholeGzipSize)) return false;

  // The database's own entries first: whether it is UTF-8 and its name.
  std::string_view line, shortLine;
  std::size_t shortAt = 0;
  while (NextLine(line)) {
    const std::string_view headword = line.substr(0, line.find('\t'));
    if (headword.empty()) continue;
    if (!IsMetadata(headword)) {
      ++FCount;
    } else if (IsMetadata(headword, "utf8")) {
      FUtf8 = true;
    } else if (IsMetadata(headword, "short") && shortLine.empty()) {
      shortLine = line;
      shortAt = FLine;
    }
  }
  FPos = FLine = 0;
  NoteSharedTexts();
  if (!shortLine.empty()) {
    const std::vector<std::string_view> f = Split(shortLine);
    std::uint64_t offset = 0, size = 0;
    const std::string place = FIndexName + ":" + std::to_string(shortAt);
    if (f.size() < 3 || !DecodeDictdNumber(f[1], offset) || !DecodeDictdNumber(f[2], size)) {
      FPending.Add(place, "the display name's line does not parse");
    } else if (size > MaxShortNameSize || offset > FDict.Size() || size > FDict.Size() - offset) {
      FPending.Add(place, "the display name's offset " + std::to_string(offset) + " and size " + std::to_string(size) +
                              " do not fit " + FDictName + " (" + std::to_string(FDict.Size()) + " bytes)");
    } else if (!FDict.Read(offset, static_cast<std::uint32_t>(size), FData, error)) {
      return false;
    } else {
      // The text repeats its headword on a line of its own before the name.
      std::string_view name = Trim(FData);
      const std::size_t eol = name.find('\n');
      if (IsMetadata(Trim(name.substr(0, eol)), "short"))
        name = eol == std::string_view::npos ? std::string_view() : Trim(name.substr(eol + 1));
      FName = Text(Trim(name.substr(0, name.find('\n'))));
    }
  }
  return true;
}

// The original headword of a line: its fourth column, else its first.
std::string_view WordOfFields(const std::vector<std::string_view>& f) {
  return f.size() >= 4 && !f[3].empty() ? f[3] : f[0];
}

void TDictdReader::NoteSharedTexts() {
  std::vector<TTextRef> refs;
  std::string_view line;
  while (NextLine(line)) {
    const std::vector<std::string_view> f = Split(line);
    std::uint64_t offset = 0, size = 0;
    if (f.size() < 3 || f[0].empty() || IsMetadata(f[0]) || !DecodeDictdNumber(f[1], offset) ||
        !DecodeDictdNumber(f[2], size))
      continue;
    refs.push_back({offset, size, static_cast<std::size_t>(line.data() - FIndex.data())});
  }
  FPos = FLine = 0;
  std::stable_sort(refs.begin(), refs.end());
  for (std::size_t i = 0; i < refs.size();) {
    std::size_t j = i + 1;
    while (j < refs.size() && refs[j] == refs[i]) ++j;
    if (j - i > 1)
      FShared.insert(FShared.end(), refs.begin() + static_cast<std::ptrdiff_t>(i),
                     refs.begin() + static_cast<std::ptrdiff_t>(j));
    i = j;
  }
  FShared.shrink_to_fit();
  for (const TTextRef& r : FShared) {
    std::string_view line = std::string_view(FIndex).substr(r.LineStart);
    FLinesOfWord.emplace(LowerUtf8(Text(WordOfFields(Split(line.substr(0, line.find('\n')))))), 0);
  }
  if (FLinesOfWord.empty()) return;
  // A line that repeats the one before it, word and text, is no text of its own.
  std::string last;
  while (NextLine(line)) {
    const std::vector<std::string_view> f = Split(line);
    if (f.size() < 3 || f[0].empty() || IsMetadata(f[0])) continue;
    std::string word = LowerUtf8(Text(WordOfFields(f)));
    std::string key = word + '\t' + std::string(f[1]) + '\t' + std::string(f[2]);
    if (key == last) continue;
    last = std::move(key);
    if (auto it = FLinesOfWord.find(word); it != FLinesOfWord.end()) ++it->second;
  }
  FPos = FLine = 0;
}

std::optional<std::string> TDictdReader::OwnerOf(std::uint64_t offset, std::uint64_t size, std::string_view word,
                                                 std::string_view text) const {
  const auto [from, to] = std::equal_range(FShared.begin(), FShared.end(), TTextRef{offset, size, 0});
  if (from == to) return std::nullopt;
  if (auto lines = FLinesOfWord.find(LowerUtf8(Text(word))); lines != FLinesOfWord.end() && lines->second > 1)
    return std::nullopt;
  const std::string first = Text(FirstLine(text).substr(0, MaxWordSize));
  const std::string utf8 = Text(text.substr(0, 4 * MaxWordSize));
  std::optional<std::string> owner;
  bool byLine = false;
  for (auto it = from; it != to; ++it) {
    std::string_view line = std::string_view(FIndex).substr(it->LineStart);
    line = line.substr(0, line.find('\n'));
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::string other = Text(WordOfFields(Split(line)));
    if (IsHeadwordLine(first, other)) {
      owner = first;
      byLine = true;
      break;
    }
    if (BeginsWithWord(utf8, other) && (!owner || other.size() > owner->size())) owner = other;
  }
  if (!owner) return std::nullopt;
  const std::string self = LowerUtf8(Text(word)), ownerLower = LowerUtf8(*owner);
  if (ownerLower == self) return std::nullopt;
  // The owner's entry will join several texts: pointing at it would show them all, where
  // this line means one.
  if (auto lines = FLinesOfWord.find(ownerLower); lines != FLinesOfWord.end() && lines->second > 1)
    return std::nullopt;
  // A word that heads the text itself owns it, whatever another word's line says.
  if (!byLine && BeginsWithWord(utf8, Text(word))) return std::nullopt;
  return owner;
}

bool TDictdReader::Next(TSourceEntry& entry) {
  if (FDone) return false;
  FPending.Flush([this](std::string place, std::string what) { Problem(std::move(place), std::move(what)); });
  std::string_view line;
  while (NextLine(line)) {
    if (Trim(line).empty()) continue;
    std::string place = FIndexName + ":" + std::to_string(FLine);
    const std::vector<std::string_view> f = Split(line);
    if (f.size() < 3) {
      Problem(std::move(place), "not HEADWORD TAB OFFSET TAB SIZE");
      continue;
    }
    if (IsMetadata(f[0])) continue;
    const std::string_view word = WordOfFields(f);
    // The first column is what a search finds: a line without it is broken, whatever the
    // fourth column says.
    if (f[0].empty()) {
      Problem(std::move(place), "empty headword");
      continue;
    }
    const std::string quoted = "\"" + Text(word.substr(0, MaxWordSize)) + "\": ";
    if (word.size() > MaxWordSize) {
      Problem(std::move(place), quoted + "headword of " + std::to_string(word.size()) + " bytes, longer than " +
                                    std::to_string(MaxWordSize));
      continue;
    }
    std::uint64_t offset = 0, size = 0;
    if (!DecodeDictdNumber(f[1], offset)) {
      Problem(std::move(place), quoted + "offset \"" + std::string(f[1]) + "\" " + NumberProblem(f[1]));
      continue;
    }
    if (!DecodeDictdNumber(f[2], size)) {
      Problem(std::move(place), quoted + "size \"" + std::string(f[2]) + "\" " + NumberProblem(f[2]));
      continue;
    }
    if (size > MaxFieldSize) {
      Problem(std::move(place), quoted + "its text of " + std::to_string(size) + " bytes is larger than the limit of " +
                                    std::to_string(MaxFieldSize) + " bytes");
      continue;
    }
    if (offset > FDict.Size() || size > FDict.Size() - offset) {
      Problem(std::move(place), quoted + "offset " + std::to_string(offset) + " and size " + std::to_string(size) +
                                    " reach past the end of " + FDictName + " (" + std::to_string(FDict.Size()) +
                                    " bytes)");
      continue;
    }
    std::string error;
    if (!FDict.Read(offset, static_cast<std::uint32_t>(size), FData, error)) {
      FDone = true;
      return Fail(error + " (reading " + place + ")");
    }
    entry.Word = Text(word);
    entry.SynonymOf.clear();
    entry.Place = std::move(place);
    // A line that shares the text of another word, which the text begins with, is that
    // word's synonym, as dictfmt writes several headwords of one text.
    if (std::optional<std::string> owner = OwnerOf(offset, size, word, FData)) {
      entry.SynonymOf = std::move(*owner);
      entry.Fields.clear();
      entry.DataKey.clear();
      return true;
    }
    entry.Fields.assign(1, TSourceField{DictdTextType, Text(FData)});
    entry.DataKey = std::to_string(offset) + ":" + std::to_string(size);
    std::string& text = entry.Fields.front().Data;
    // The headword line gives the word as the text writes it: "DCE" for vera's "dce". A
    // later text of the word just read keeps it, so that the texts joined under one entry
    // stay headed as dict shows them; the same text listed twice does not.
    if (const std::string_view rest = WithoutHeadwordLine(text, entry.Word); rest.size() != text.size()) {
      entry.Word = std::string(FirstLine(text));
      const bool again = entry.Word == FLastWord && entry.DataKey != FLastKey;
      if (!again) text.erase(0, text.size() - rest.size());
    }
    FLastWord = entry.Word;
    FLastKey = entry.DataKey;
    return true;
  }
  FDone = true;
  std::string error;
  if (!FDict.Verify(error)) return Fail(error);
  return false;
}

}  // namespace

std::unique_ptr<TSourceReader> OpenDictd(const std::string& indexPath, std::string& error) {
  auto reader = std::make_unique<TDictdReader>();
  if (!reader->Open(indexPath, error)) return nullptr;
  return reader;
}

bool DecodeDictdNumber(std::string_view digits, std::uint64_t& value) {
  if (digits.empty()) return false;
  value = 0;
  for (char c : digits) {
    const int d = DigitValue(c);
    if (d < 0 || value >> 58) return false;
    value = value << 6 | static_cast<unsigned>(d);
  }
  return true;
}

}  // namespace tudien::formats
