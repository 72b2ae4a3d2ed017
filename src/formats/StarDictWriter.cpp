/*
 * Writes a StarDict dictionary incrementally, and WriteStarDict shows the order of calls: Start,
 * then Add for each entry, then Finish. Add streams each text into the dictzip writer and keeps
 * only the word with its offset and size; when a text has been written before, TTextPlaces gives
 * back the earlier place instead. AddSynonym holds synonyms until Finish, because only then is it
 * known whether their target exists. Finish sorts the words into StarDict's order, turns synonyms
 * without a target into entries, and writes .dict.dz, .idx, the .syn when there is one, and then
 * the .ifo. It then publishes them together through TOutputFiles. The first failure is kept in
 * FError, and every later call returns false.
 */
#include "formats/StarDictWriter.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace tudien::formats {
namespace {

// Only A–Z fold, so the bytes of multibyte UTF-8 sequences (0x80 and up) compare unchanged.
unsigned char AsciiLower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// When one word is a prefix of the other under folding, the shorter sorts first: "Ab" against
// "abc" gives -1.
int CompareFolded(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = AsciiLower(a[i]), y = AsciiLower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Appends the low `bytes` bytes of v, most significant first, as the .idx and .syn store numbers:
// v = 0x0102 with bytes = 4 appends 00 00 01 02.
void PutBig(std::string& s, std::uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// An .ifo value is one line.
std::string OneLine(std::string_view s) {
  std::string line;
  // CR and LF each become a space, so "a\r\nb" gives "a  b" and the value cannot break the
  // key=value lines.
  for (char c : s) line += c == '\n' || c == '\r' ? ' ' : c;
  return line;
}

}  // namespace

// Words equal under folding, such as "Apple" and "apple", fall back to byte order, so 'A' (0x41)
// sorts before 'a' (0x61) and only identical words tie.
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
        // CR LF counts as one break, so "a\r\nb" gives "a<br>b", not two breaks.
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

std::vector<std::string> StarDictFileNames(const std::string& name, bool synonyms) {
  std::vector<std::string> names = StarDictFileNames(name);
  if (synonyms) names.push_back(name + ".syn");
  return names;
}

TStarDictWriter::TStarDictWriter(std::string folder, std::string name, TStarDictBook book)
    : FFolder(std::move(folder)), FName(std::move(name)), FBook(std::move(book)), FFiles(FFolder) {
  FDict.SpillInto(FFiles.Folder());
}

// Only the first error is kept, so failures that follow from it do not hide the cause; the false
// return lets callers write `return Fail(...)`.
bool TStarDictWriter::Fail(std::string error) {
  if (FError.empty()) FError = std::move(error);
  return false;
}

bool TStarDictWriter::Start() {
  // The synonyms' file too: whether there will be one is known only at the end.
  if (!FFiles.CheckFree(StarDictFileNames(FName, true))) return Fail(FFiles.Error());
  return true;
}

bool TStarDictWriter::CheckWord(std::string_view word) {
  if (StarDictWordFits(word)) return true;
  return Fail("\"" + std::string(word.substr(0, 64)) + "\": not a word StarDict can hold (empty, or longer than " +
              std::to_string(StarDictMaxWordBytes) + " bytes)");
}

bool TStarDictWriter::Add(std::string_view word, char type, std::string_view text) {
  // Once an error is set, every Add refuses, so nothing more reaches the .dict after a failure.
  if (!FError.empty() || !CheckWord(word)) return false;
  // Without a type for the whole book, each text begins with its own and ends in a zero.
  const std::uint64_t size = text.size() + (FBook.Type ? 0 : 2);
  // The .idx holds each size in 4 bytes, so a larger record cannot be indexed.
  if (size > std::numeric_limits<std::uint32_t>::max())
    return Fail("\"" + std::string(word) + "\": the text is longer than StarDict's 4 GiB");
  // The type byte is part of the key, so the same text stored as 'm' and as 'h' is not shared.
  const std::string record = FBook.Type ? std::string(text) : type + std::string(text);
  if (const TTextPlaces::TPlace* same = FTexts.Find(record)) {
    // The word reuses the earlier place: nothing is written, and FOffset does not move.
    FWords.push_back({std::string(word), same->Offset, static_cast<std::uint32_t>(same->Size)});
    return true;
  }
  const bool ok = FBook.Type ? FDict.Write(text)
                             : FDict.Write(std::string_view(&type, 1)) && FDict.Write(text) &&
                                   FDict.Write(std::string_view("\0", 1));
  if (!ok) return Fail(FFiles.Folder() + FName + ".dict.dz: " + FDict.Error());
  // The text is noted only after a successful write, so a failed text is never pointed at.
  FTexts.Note(record, {FOffset, size});
  FWords.push_back({std::string(word), FOffset, static_cast<std::uint32_t>(size)});
  // FOffset is the length of the uncompressed .dict so far, which is where the next text starts.
  FOffset += size;
  return true;
}

bool TStarDictWriter::AddSynonym(std::string_view word, std::string_view target, char type, std::string_view text) {
  // The text is kept whole because only Finish knows whether the synonym becomes an entry of its
  // own.
  if (!FError.empty() || !CheckWord(word)) return false;
  FSynonyms.push_back({std::string(word), std::string(target), std::string(text), type});
  return true;
}

bool TStarDictWriter::Finish() {
  if (!FError.empty()) return false;
  // The words in StarDict's order; synonyms find their entries among them, and those
  // that find none become entries.
  auto less = [](const TWord& a, const TWord& b) { return StarDictLess(a.Word, b.Word); };
  std::stable_sort(FWords.begin(), FWords.end(), less);
  // The word itself, else the same but for ASCII capitals, which StarDict's order keeps
  // together: an import joins "Apple" and "apple" under one of them.
  auto find = [&](const std::string& word) -> std::optional<std::uint32_t> {
    // First an exact match; lower_bound under the full order lands on the word itself when it is
    // present.
    auto at = std::lower_bound(FWords.begin(), FWords.end(), TWord{word}, less);
    if (at != FWords.end() && at->Word == word) return static_cast<std::uint32_t>(at - FWords.begin());
    // A list sorted by StarDictLess is also sorted by the folded comparison alone, so this search
    // is valid and finds the first case variant, such as "Apple" before "apple".
    at = std::lower_bound(FWords.begin(), FWords.end(), word,
                          [](const TWord& a, const std::string& b) { return CompareFolded(a.Word, b) < 0; });
    if (at == FWords.end() || CompareFolded(at->Word, word) != 0) return std::nullopt;
    return static_cast<std::uint32_t>(at - FWords.begin());
  };
  struct TLink {
    std::string Word;
    std::string Target;
  };
  std::vector<TLink> links;
  std::vector<TSynonym> orphans;
  for (TSynonym& s : FSynonyms) {
    // Targets are looked up before any orphan is added, so a synonym links only to words given
    // through Add.
    if (find(s.Target))
      links.push_back({std::move(s.Word), std::move(s.Target)});
    else
      orphans.push_back(std::move(s));
  }
  FSynonyms.clear();
  if (!orphans.empty()) {
    for (const TSynonym& s : orphans)
      if (!Add(s.Word, s.Type, s.Text)) return false;
    orphans.clear();
    // Add appended the orphans at the end, so the list is sorted again before any index into it is
    // taken.
    std::stable_sort(FWords.begin(), FWords.end(), less);
  }
  // Past 4 GiB of text, every offset is written in 8 bytes, and the .ifo says version 3.0.0 with
  // idxoffsetbits=64.
  const bool wide = FOffset > std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> targets;
  targets.reserve(links.size());
  // Dereferenced without a check: each link's target was found above, and adding orphans only adds
  // words. The index is taken after the final sort.
  for (const TLink& l : links) targets.push_back(*find(l.Target));

  // names[0] is the .ifo, names[1] the .idx, names[2] the .dict.dz, and names[3], present only
  // with links, the .syn.
  const std::vector<std::string> names = StarDictFileNames(FName, !links.empty());
  // The error from the output files is preferred; otherwise the dictzip writer's error is used,
  // with the file name in front.
  if (!FFiles.Add(names[2]) ||
      !FDict.Finish(FName + ".dict", [&](std::string_view piece) { return FFiles.Write(piece); }))
    return Fail(!FFiles.Error().empty() ? FFiles.Error() : FFiles.Folder() + names[2] + ": " + FDict.Error());

  // The index in pieces, not held whole.
  if (!FFiles.Add(names[1])) return Fail(FFiles.Error());
  std::uint64_t idxSize = 0;
  std::string piece;
  auto flush = [&](bool force) {
    // The buffer is written once it reaches 65536 bytes, or when forced; idxSize counts every byte
    // written.
    if (!force && piece.size() < (1u << 16)) return true;
    idxSize += piece.size();
    const bool ok = FFiles.Write(piece);
    piece.clear();
    return ok;
  };
  for (const TWord& w : FWords) {
    piece += w.Word;
    piece += '\0';
    // For example, "an" at offset 5 with size 12 takes 2 + 1 + 4 + 4 = 11 bytes in a narrow index.
    PutBig(piece, w.Offset, wide ? 8 : 4);
    PutBig(piece, w.Size, 4);
    if (!flush(false)) return Fail(FFiles.Error());
  }
  if (!flush(true)) return Fail(FFiles.Error());
  // Captured here because the .syn below reuses flush, which keeps adding to idxSize.
  const std::uint64_t indexBytes = idxSize;

  if (!links.empty()) {
    // Indices are sorted rather than the links themselves, so targets[i] stays paired with
    // links[i].
    std::vector<std::uint32_t> order(links.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return StarDictLess(links[a].Word, links[b].Word); });
    if (!FFiles.Add(names[3])) return Fail(FFiles.Error());
    for (std::uint32_t i : order) {
      piece += links[i].Word;
      piece += '\0';
      // A .syn record is the word, a zero, and the 4-byte index of the target's entry in the
      // sorted .idx.
      PutBig(piece, targets[i], 4);
      if (!flush(false)) return Fail(FFiles.Error());
    }
    if (!flush(true)) return Fail(FFiles.Error());
  }

  // The .ifo is built last because its counts and idxfilesize are known only now.
  std::string ifo = std::string(StarDictIfoMagic) + "\n";
  ifo += wide ? "version=3.0.0\n" : "version=2.4.2\n";
  ifo += "bookname=" + OneLine(FBook.BookName) + "\n";
  ifo += "wordcount=" + std::to_string(FWords.size()) + "\n";
  if (!links.empty()) ifo += "synwordcount=" + std::to_string(links.size()) + "\n";
  ifo += "idxfilesize=" + std::to_string(indexBytes) + "\n";
  if (wide) ifo += "idxoffsetbits=64\n";
  if (!FBook.Description.empty()) ifo += "description=" + OneLine(FBook.Description) + "\n";
  if (FBook.Type) ifo += std::string("sametypesequence=") + FBook.Type + "\n";
  // The .ifo is written last, and Publish then makes all the files appear together.
  if (!FFiles.Add(names[0]) || !FFiles.Write(ifo) || !FFiles.Publish()) return Fail(FFiles.Error());
  FWritten = {names[0], names[1], names[2]};
  if (!links.empty()) FWritten.push_back(names[3]);
  return true;
}

bool WriteStarDict(const std::string& folder, const std::string& name, const TStarDictBook& book,
                   const std::vector<TExportEntry>& entries, std::string& error) {
  TStarDictWriter writer(folder, name, book);
  bool ok = writer.Start();
  // The loop stops at the first failed call; writer.Error() then holds that call's reason.
  for (std::size_t i = 0; ok && i < entries.size(); ++i) ok = writer.Add(entries[i].Word, book.Type, entries[i].Text);
  ok = ok && writer.Finish();
  if (!ok) error = writer.Error();
  return ok;
}

}  // namespace tudien::formats
