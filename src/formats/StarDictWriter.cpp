#include "formats/StarDictWriter.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "formats/DictzipWriter.h"
#include "formats/OutputFiles.h"

namespace tudien::formats {
namespace {

unsigned char AsciiLower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

int CompareFolded(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = AsciiLower(a[i]), y = AsciiLower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

void PutBig(std::string& s, std::uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// An .ifo value is one line.
std::string OneLine(std::string_view s) {
  std::string line;
  for (char c : s) line += c == '\n' || c == '\r' ? ' ' : c;
  return line;
}

}  // namespace

bool StarDictLess(std::string_view a, std::string_view b) {
  const int folded = CompareFolded(a, b);
  if (folded != 0) return folded < 0;
  // std::string_view compares as unsigned bytes, as strcmp does.
  return a < b;
}

std::string PlainToHtml(std::string_view utf8) {
  std::string html;
  html.reserve(utf8.size() + utf8.size() / 8);
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    switch (c) {
      case '&': html += "&amp;"; break;
      case '<': html += "&lt;"; break;
      case '>': html += "&gt;"; break;
      case '"': html += "&quot;"; break;
      case '\'': html += "&#39;"; break;
      case '\r':
        if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
        html += "<br>";
        break;
      case '\n': html += "<br>"; break;
      default: html += c; break;
    }
  }
  return html;
}

bool StarDictWordFits(std::string_view word) {
  return !word.empty() && word.size() <= StarDictMaxWordBytes && word.find('\0') == std::string_view::npos;
}

std::vector<std::string> StarDictFileNames(const std::string& name) {
  return {name + ".ifo", name + ".idx", name + ".dict.dz"};
}

bool WriteStarDict(const std::string& folder, const std::string& name, const TStarDictBook& book,
                   std::vector<TExportEntry>& entries, std::string& error) {
  TOutputFiles files(folder);
  const std::vector<std::string> names = StarDictFileNames(name);
  if (!files.CheckFree(names)) {
    error = files.Error();
    return false;
  }
  for (const TExportEntry& e : entries)
    if (!StarDictWordFits(e.Word)) {
      error = "\"" + e.Word.substr(0, 64) + "\": not a word StarDict can hold (empty, or longer than " +
              std::to_string(StarDictMaxWordBytes) + " bytes)";
      return false;
    }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TExportEntry& a, const TExportEntry& b) { return StarDictLess(a.Word, b.Word); });
  std::uint64_t total = 0;
  for (const TExportEntry& e : entries) total += e.Text.size();
  const bool wide = total > std::numeric_limits<std::uint32_t>::max();

  // The texts in the words' order, so that neighbouring words share chunks.
  TDictzipWriter dict;
  std::string idx;
  std::uint64_t offset = 0;
  for (const TExportEntry& e : entries) {
    if (e.Text.size() > std::numeric_limits<std::uint32_t>::max()) {
      error = "\"" + e.Word + "\": the text is longer than StarDict's 4 GiB";
      return false;
    }
    idx += e.Word;
    idx += '\0';
    PutBig(idx, offset, wide ? 8 : 4);
    PutBig(idx, e.Text.size(), 4);
    offset += e.Text.size();
    if (!dict.Write(e.Text)) {
      error = folder + "/" + names[2] + ": " + dict.Error();
      return false;
    }
  }
  std::string ifo = std::string(StarDictIfoMagic) + "\n";
  ifo += wide ? "version=3.0.0\n" : "version=2.4.2\n";
  ifo += "bookname=" + OneLine(book.BookName) + "\n";
  ifo += "wordcount=" + std::to_string(entries.size()) + "\n";
  ifo += "idxfilesize=" + std::to_string(idx.size()) + "\n";
  if (wide) ifo += "idxoffsetbits=64\n";
  if (!book.Description.empty()) ifo += "description=" + OneLine(book.Description) + "\n";
  ifo += std::string("sametypesequence=") + book.Type + "\n";

  const bool ok = files.Add(names[2]) &&
                  dict.Finish(name + ".dict", [&](std::string_view piece) { return files.Write(piece); }) &&
                  files.Add(names[1]) && files.Write(idx) && files.Add(names[0]) && files.Write(ifo) && files.Publish();
  if (!ok) error = !files.Error().empty() ? files.Error() : folder + "/" + names[2] + ": " + dict.Error();
  return ok;
}

}  // namespace tudien::formats
