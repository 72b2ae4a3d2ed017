/*
 * Reads dictionary entries one line at a time from a named file, stdin or a stream the caller
 * supplies. Next skips empty lines and lines without a TAB, splits the first TAB into word and
 * definition, and reports the place as "NAME:LINE". FLine counts every line read, so places and
 * the overflow error point at the right line. LineOfPlace reads that number back from a place.
 */
#include "formats/TsvReader.h"

#include <iostream>

#include "formats/TsvFormat.h"

namespace tudien::formats {

// "-" selects stdin. If the file fails to open, FIn stays null; Open() reports this and Next fails
// on it.
TTsvReader::TTsvReader(const std::string& path) : FName(path) {
  if (path == "-") {
    FIn = &std::cin;
    return;
  }
  FFile.open(path, std::ios::binary);
  if (FFile) FIn = &FFile;
}

TTsvReader::TTsvReader(std::istream& in, std::string name) : FIn(&in), FName(std::move(name)) {}

bool TTsvReader::Next(TSourceEntry& entry) {
  if (!FIn) return Fail(FName + ": cannot be read");
  bool tooLong = false;
  while (ReadLine(*FIn, FBuffer, MaxLineBytes, &tooLong)) {
    ++FLine;
    // A byte-order mark, as some editors write, is no part of the first word.
    if (FLine == 1 && FBuffer.starts_with("\xEF\xBB\xBF")) FBuffer.erase(0, 3);
    if (FBuffer.empty()) continue;
    std::string place = FName + ":" + std::to_string(FLine);
    // Only the first TAB splits the line, so any later TAB stays in the definition.
    std::size_t tab = FBuffer.find('\t');
    if (tab == std::string::npos) {
      Problem(std::move(place), "no TAB between word and definition");
      continue;
    }
    entry.Word = Unescape(std::string_view(FBuffer).substr(0, tab));
    // The resize drops fields left in a reused entry by a source that gave several.
    entry.Fields.resize(1);
    entry.Fields[0].Type = 'm';
    entry.Fields[0].Data = Unescape(std::string_view(FBuffer).substr(tab + 1));
    entry.SynonymOf.clear();
    entry.Place = std::move(place);
    return true;
  }
  // The loop left on an overlong line, which is the one after the last line counted, hence FLine +
  // 1.
  if (tooLong)
    return Fail(FName + ":" + std::to_string(FLine + 1) + ": the line is longer than the limit of " +
                std::to_string(MaxLineBytes) + " bytes");
  if (FIn->bad()) return Fail(FName + ": read error");
  return false;
}

// For "a.tsv:12" the digits after the last colon give 12. A non-digit after that colon gives 0.
std::size_t TTsvReader::LineOfPlace(const std::string& place) {
  std::size_t colon = place.rfind(':');
  if (colon == std::string::npos) return 0;
  std::size_t line = 0;
  for (std::size_t i = colon + 1; i < place.size(); ++i) {
    if (place[i] < '0' || place[i] > '9') return 0;
    line = line * 10 + static_cast<std::size_t>(place[i] - '0');
  }
  return line;
}

}  // namespace tudien::formats
