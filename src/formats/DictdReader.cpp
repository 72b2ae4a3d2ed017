#include "formats/DictdReader.h"

#include <algorithm>
#include <cstring>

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
    return FUtf8 || IsUtf8(bytes) ? std::string(bytes) : Latin1ToUtf8(bytes);
  }

  std::string FIndexName, FDictName, FName;
  std::string FIndex;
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
    const std::string_view word = f.size() >= 4 && !f[3].empty() ? f[3] : f[0];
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
    entry.Fields.assign(1, TSourceField{'m', Text(FData)});
    entry.DataKey = std::to_string(offset) + ":" + std::to_string(size);
    entry.Place = std::move(place);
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
