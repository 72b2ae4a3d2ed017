/*
 * Reads a StarDict dictionary (.ifo, .idx or .idx.gz, an optional .syn, and .dict.dz or .dict) as
 * a stream of entries. Open parses the .ifo, loads each index whole and records with ScanIndex
 * where every entry begins, so later reads need no bounds checks on the index; then it opens the
 * data file. Next hands out the main entries first, each read from the data file and split into
 * fields by ParseFields, and then the synonyms, which refer to main entries by number and are
 * dropped when theirs was skipped. Problems found in Open are held in FPending until the first
 * Next.
 */
#include "formats/StarDictReader.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace tudien::formats {

namespace {

// The first line an .ifo must have, after an optional BOM and with a trailing CR removed.
constexpr std::string_view IfoMagic = "StarDict's dict ifo file";
// An .ifo is a few lines; a description of a few pages is the most seen.
constexpr std::uint64_t MaxIfoSize = 1024 * 1024;

// Big-endian, as StarDict stores sizes and offsets: the bytes 00 00 01 02 give 258.
std::uint32_t Be32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint32_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
}

// Lower-case letters mark text fields, which end in a NUL; upper-case letters mark binary fields,
// which begin with a 32-bit size.
bool IsTypeLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsTextType(char c) { return c >= 'a' && c <= 'z'; }

// Shows a type in messages: a letter in quotes, anything else in hex, so a control byte cannot
// garble the message.
std::string Describe(char type) {
  if (IsTypeLetter(type)) return std::string("'") + type + "'";
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(type));
  return hex;
}

// One field at data[pos]: text up to its NUL (or to the end when it is the last), binary
// after its 32-bit size (or to the end when it is the last of a sametypesequence).
bool TakeField(std::string_view data, std::size_t& pos, char type, bool last, bool sized, std::string& out,
               std::string& why) {
  if (IsTextType(type)) {
    std::size_t nul = data.find('\0', pos);
    if (nul == std::string_view::npos) {
      if (!last) {
        why = "field " + Describe(type) + " has no NUL at its end";
        return false;
      }
      // The last field may end at the entry's end without a NUL.
      nul = data.size();
    } else if (last && !sized && data.find_first_not_of('\0', nul) != std::string_view::npos) {
      // The last field of a sametypesequence runs to the entry's end: a NUL inside it
      // would silently cut off the rest.
      why = "field " + Describe(type) + " holds a NUL at its byte " + std::to_string(nul - pos) + ", with " +
            std::to_string(data.size() - nul - 1) + " bytes of text after it";
      return false;
    }
    out.assign(data.substr(pos, nul - pos));
    // Steps past the NUL, or stays at the end when there was none.
    pos = nul == data.size() ? nul : nul + 1;
    return true;
  }
  // The last binary field of a sametypesequence has no size, so it takes the rest of the entry.
  if (last && !sized) {
    out.assign(data.substr(pos));
    pos = data.size();
    return true;
  }
  if (data.size() - pos < 4) {
    why = "field " + Describe(type) + " is cut off in its size";
    return false;
  }
  const std::uint32_t size = Be32(data.data() + pos);
  pos += 4;
  // Compared against the bytes left rather than computing pos + size, so a size near 4 GiB cannot
  // wrap.
  if (size > data.size() - pos) {
    why = "field " + Describe(type) + " of " + std::to_string(size) + " bytes runs past the entry's end (" +
          std::to_string(data.size() - pos) + " bytes left)";
    return false;
  }
  out.assign(data.substr(pos, size));
  pos += size;
  return true;
}

bool ParseFields(std::string_view data, const std::string& types, std::vector<TSourceField>& fields, std::string& why) {
  fields.clear();
  std::size_t pos = 0;
  // With a sametypesequence, the types come from the .ifo, and only its last field runs unsized to
  // the entry's end.
  if (!types.empty()) {
    for (std::size_t i = 0; i < types.size(); ++i) {
      TSourceField& f = fields.emplace_back();
      f.Type = types[i];
      if (!TakeField(data, pos, f.Type, i + 1 == types.size(), false, f.Data, why)) return false;
    }
    return true;
  }
  // Without one, each field begins with its type byte and is either sized or ended by a NUL,
  // binary fields included; the loop ends when the bytes do.
  while (pos < data.size()) {
    const char type = data[pos++];
    if (!IsTypeLetter(type)) {
      why = "field type " + Describe(type) + " at byte " + std::to_string(pos - 1) + " is not a letter";
      return false;
    }
    TSourceField& f = fields.emplace_back();
    f.Type = type;
    // A text field's NUL may be missing at the very end.
    if (!TakeField(data, pos, type, true, true, f.Data, why)) return false;
  }
  return true;
}

bool ParseNumber(std::string_view text, std::uint64_t& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number: empty text, a sign, trailing bytes or a value past 64 bits
  // all fail.
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

class TStarDictReader : public TSourceReader {
 public:
  bool Open(const std::string& ifoPath, std::string& error);
  bool Next(TSourceEntry& entry) override;
  std::string SuggestedName() const override { return FBookName; }
  // Entries plus synonyms as the files hold them, including those that will be skipped.
  std::size_t ExpectedCount() const override { return FIdxStarts.size() + FSynStarts.size(); }

 private:
  bool ReadIfo(const std::string& path, std::string& error);
  bool ScanIndex(const std::string& bytes, std::size_t tail, const std::string& name, std::vector<std::uint32_t>& starts,
                 std::string& error);
  bool NextMain(TSourceEntry& entry);
  bool NextSynonym(TSourceEntry& entry);
  void Skip(std::string place, std::string what) { Problem(std::move(place), std::move(what)); }

  std::string FIfoName, FIdxName, FSynName, FDictName;
  std::string FBookName, FSameTypes, FVersion;
  // With idxoffsetbits=64, index offsets take 8 bytes instead of 4, so each index entry's tail is
  // 12 bytes rather than 8.
  bool FOffsets64 = false;
  bool FHasWordCount = false, FHasSynCount = false, FHasIdxSize = false;
  std::uint64_t FWordCount = 0, FSynCount = 0, FIdxSize = 0;
  std::string FIdx, FSyn;
  // Where each entry begins: an index is smaller than 4 GiB (MaxIndexSize).
  std::vector<std::uint32_t> FIdxStarts, FSynStarts;
  // One flag per .idx entry, set when NextMain skipped it, so that a synonym pointing there is
  // skipped too.
  std::vector<bool> FSkipped;
  TDictzipFile FDict;
  TDeferredProblems FPending;
  // The next positions in FIdxStarts and FSynStarts; all main entries are read before any synonym.
  std::size_t FNextMain = 0, FNextSynonym = 0;
  // Set after a fatal read error, or once both indexes are done.
  bool FDone = false;
  // The raw bytes of the current main entry, which ParseFields splits.
  std::string FData;
};

bool TStarDictReader::ReadIfo(const std::string& path, std::string& error) {
  std::string text;
  if (!ReadWhole(path, MaxIfoSize, text, error)) return false;
  // A UTF-8 byte-order mark before the magic line is dropped.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  std::size_t pos = 0;
  bool first = true;
  // first keeps the loop running once on an empty file, so that the file fails the magic check
  // instead of passing.
  while (pos < text.size() || first) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      first = false;
      if (line != IfoMagic) {
        error = FIfoName + ": not a StarDict .ifo file (its first line is not \"" + std::string(IfoMagic) + "\")";
        return false;
      }
      continue;
    }
    const std::size_t eq = line.find('=');
    // Lines without '=' are skipped, as are unknown keys below.
    if (eq == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
    // A bad number is reported and leaves its Has flag false, as if the key were absent.
    auto number = [&](std::uint64_t& to, bool& has) {
      if (ParseNumber(value, to)) {
        has = true;
      } else {
        FPending.Add(FIfoName, std::string(key) + "=" + std::string(value) + " is not a number; ignored");
      }
    };
    if (key == "version") {
      FVersion = value;
    } else if (key == "bookname") {
      FBookName = value;
    } else if (key == "wordcount") {
      number(FWordCount, FHasWordCount);
    } else if (key == "synwordcount") {
      number(FSynCount, FHasSynCount);
    } else if (key == "idxfilesize") {
      number(FIdxSize, FHasIdxSize);
    } else if (key == "idxoffsetbits") {
      if (value == "64") {
        FOffsets64 = true;
      } else if (value != "32") {
        error = FIfoName + ": idxoffsetbits=" + std::string(value) + " (it must be 32 or 64)";
        return false;
      }
    } else if (key == "sametypesequence") {
      // Each type must be a letter, because ParseFields decides between text and binary by its
      // case.
      for (char c : value)
        if (!IsTypeLetter(c)) {
          error = FIfoName + ": sametypesequence=" + std::string(value) + " holds " + Describe(c) +
                  ", which is not a field type";
          return false;
        }
      FSameTypes = value;
    }
  }
  // Other versions are still read, with a message.
  if (!FVersion.empty() && FVersion != "2.4.2" && FVersion != "3.0.0")
    FPending.Add(FIfoName, "unknown version " + FVersion + "; read as 3.0.0");
  return true;
}

// Where each entry begins: a NUL-terminated word and `tail` bytes after it. An entry cut
// off by the end of the file fails the whole file.
bool TStarDictReader::ScanIndex(const std::string& bytes, std::size_t tail, const std::string& name,
                                std::vector<std::uint32_t>& starts, std::string& error) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const void* nul = std::memchr(bytes.data() + pos, 0, bytes.size() - pos);
    // Entries are numbered from 1 in messages.
    const std::string where = name + ": entry " + std::to_string(starts.size() + 1) + " at byte " + std::to_string(pos);
    if (!nul) {
      error = where + " is cut off in its headword (the file ends after " + std::to_string(bytes.size()) + " bytes)";
      return false;
    }
    // An entry is its headword, the NUL, then the tail: "cat" at byte 0 with a tail of 8 ends at
    // byte 3, so the next entry starts at 3 + 1 + 8 = 12.
    const std::size_t next = static_cast<const char*>(nul) - bytes.data() + 1 + tail;
    if (next > bytes.size()) {
      error = where + " is cut off (the file ends after " + std::to_string(bytes.size()) + " bytes)";
      return false;
    }
    // The start fits in 32 bits because the index was read with MaxIndexSize.
    starts.push_back(static_cast<std::uint32_t>(pos));
    pos = next;
  }
  return true;
}

bool TStarDictReader::Open(const std::string& ifoPath, std::string& error) {
  FIfoName = FileNameOf(ifoPath);
  std::string base = ifoPath;
  // base is the path without .ifo; the other files are found beside it by their suffixes.
  if (base.size() > 4 && base.compare(base.size() - 4, 4, ".ifo") == 0) base.resize(base.size() - 4);
  if (!ReadIfo(ifoPath, error)) return false;

  std::string idxPath = base + ".idx";
  // A plain .idx is preferred; .idx.gz is used only when the plain file is missing.
  if (!FileExists(idxPath) && FileExists(base + ".idx.gz")) idxPath += ".gz";
  FIdxName = FileNameOf(idxPath);
  if (!FileExists(idxPath)) {
    error = FIfoName + ": no " + FileNameOf(base) + ".idx or .idx.gz beside it";
    return false;
  }
  if (!ReadWhole(idxPath, MaxIndexSize, FIdx, error)) return false;
  // The tail is an offset of 4 or 8 bytes followed by a 4-byte size.
  if (!ScanIndex(FIdx, FOffsets64 ? 12 : 8, FIdxName, FIdxStarts, error)) return false;
  // FSkipped is sized before any entry is read, since synonyms index it by entry number.
  FSkipped.assign(FIdxStarts.size(), false);
  // Mismatches with the .ifo counts are only reported; the index as scanned is what gets read.
  if (FHasIdxSize && FIdxSize != FIdx.size())
    FPending.Add(FIfoName, "idxfilesize=" + std::to_string(FIdxSize) + ", but " + FIdxName + " holds " +
                               std::to_string(FIdx.size()) + " bytes");
  if (!FHasWordCount)
    FPending.Add(FIfoName, "no wordcount; " + FIdxName + " holds " + std::to_string(FIdxStarts.size()) + " entries");
  else if (FWordCount != FIdxStarts.size())
    FPending.Add(FIfoName, "wordcount=" + std::to_string(FWordCount) + ", but " + FIdxName + " holds " +
                               std::to_string(FIdxStarts.size()) + " entries");

  const std::string synPath = base + ".syn";
  if (FileExists(synPath)) {
    FSynName = FileNameOf(synPath);
    if (!ReadWhole(synPath, MaxIndexSize, FSyn, error)) return false;
    // A synonym's tail is the 4-byte number of its main entry.
    if (!ScanIndex(FSyn, 4, FSynName, FSynStarts, error)) return false;
    if (FHasSynCount && FSynCount != FSynStarts.size())
      FPending.Add(FIfoName, "synwordcount=" + std::to_string(FSynCount) + ", but " + FSynName + " holds " +
                                 std::to_string(FSynStarts.size()) + " entries");
  } else if (FHasSynCount && FSynCount > 0) {
    FPending.Add(FIfoName, "synwordcount=" + std::to_string(FSynCount) + ", but there is no " + FileNameOf(synPath) +
                               "; no synonyms are read");
  }

  // .dict.dz is preferred over .dict.
  std::string dictPath = base + ".dict.dz";
  if (!FileExists(dictPath)) dictPath = base + ".dict";
  FDictName = FileNameOf(dictPath);
  if (!FileExists(dictPath)) {
    error = FIfoName + ": no " + FileNameOf(base) + ".dict.dz or .dict beside it";
    return false;
  }
  // No size limit is set for the data file itself; MaxWholeGzipSize bounds one that must be
  // inflated whole.
  return FDict.Open(dictPath, error, UINT64_MAX, MaxWholeGzipSize);
}

bool TStarDictReader::NextMain(TSourceEntry& entry) {
  while (FNextMain < FIdxStarts.size()) {
    const std::size_t i = FNextMain++;
    // ScanIndex guaranteed a NUL and the full tail after it, so strlen and Be32 stay inside FIdx.
    const char* p = FIdx.data() + FIdxStarts[i];
    const std::size_t length = std::strlen(p);
    const char* numbers = p + length + 1;
    const std::uint64_t offset =
        FOffsets64 ? static_cast<std::uint64_t>(Be32(numbers)) << 32 | Be32(numbers + 4) : Be32(numbers);
    const std::uint32_t size = Be32(numbers + (FOffsets64 ? 8 : 4));
    std::string place = FIdxName + ": entry " + std::to_string(i + 1);
    // Set before the checks so that every skip below leaves the entry marked; it is cleared only
    // for an entry that is returned.
    FSkipped[i] = true;
    if (length == 0) {
      Skip(std::move(place), "empty headword");
      continue;
    }
    if (length > MaxWordSize) {
      Skip(std::move(place),
           "headword of " + std::to_string(length) + " bytes, longer than " + std::to_string(MaxWordSize));
      continue;
    }
    if (size > MaxFieldSize) {
      Skip(std::move(place), "\"" + std::string(p, length) + "\": its text of " + std::to_string(size) +
                                 " bytes is larger than the limit of " + std::to_string(MaxFieldSize) + " bytes");
      continue;
    }
    // Written so that offset + size cannot overflow: offset is checked first, then size against
    // what is left.
    if (offset > FDict.Size() || size > FDict.Size() - offset) {
      Skip(std::move(place), "\"" + std::string(p, length) + "\": offset " + std::to_string(offset) + " and size " +
                                 std::to_string(size) + " reach past the end of " + FDictName + " (" +
                                 std::to_string(FDict.Size()) + " bytes)");
      continue;
    }
    std::string error;
    if (!FDict.Read(offset, size, FData, error)) {
      // A failed read ends all reading, synonyms included; Error() then names the entry.
      FDone = true;
      return Fail(error + " (reading " + place + ")");
    }
    std::string why;
    if (!ParseFields(FData, FSameTypes, entry.Fields, why)) {
      Skip(std::move(place), "\"" + std::string(p, length) + "\": " + why);
      continue;
    }
    FSkipped[i] = false;
    entry.Word.assign(p, length);
    // The raw offset and size bytes, so index entries that point at the same text get equal keys.
    entry.DataKey.assign(numbers, FOffsets64 ? 12 : 8);
    entry.SynonymOf.clear();
    entry.Place = std::move(place);
    return true;
  }
  return false;
}

bool TStarDictReader::NextSynonym(TSourceEntry& entry) {
  while (FNextSynonym < FSynStarts.size()) {
    const std::size_t i = FNextSynonym++;
    const char* p = FSyn.data() + FSynStarts[i];
    const std::size_t length = std::strlen(p);
    // ScanIndex left 4 bytes after the NUL; they hold the 0-based number of the main entry.
    const std::uint32_t target = Be32(p + length + 1);
    std::string place = FSynName + ": entry " + std::to_string(i + 1);
    if (length == 0) {
      Skip(std::move(place), "empty synonym");
      continue;
    }
    if (length > MaxWordSize) {
      Skip(std::move(place),
           "synonym of " + std::to_string(length) + " bytes, longer than " + std::to_string(MaxWordSize));
      continue;
    }
    const std::string word(p, length);
    // Checked against the entries actually scanned, not against wordcount; the message numbers
    // entries from 1.
    if (target >= FIdxStarts.size()) {
      Skip(std::move(place), "\"" + word + "\" stands for entry " + std::to_string(std::uint64_t{target} + 1) + " of " +
                                 FIdxName + ", which has only " + std::to_string(FIdxStarts.size()));
      continue;
    }
    if (FSkipped[target]) {
      Skip(std::move(place), "\"" + word + "\" stands for entry " + std::to_string(target + 1) + " of " + FIdxName +
                                 ", which was skipped");
      continue;
    }
    entry.Word = word;
    // c_str() reads the main headword up to its NUL in the index.
    entry.SynonymOf = FIdx.c_str() + FIdxStarts[target];
    entry.Fields.clear();
    entry.DataKey.clear();
    entry.Place = std::move(place);
    return true;
  }
  return false;
}

bool TStarDictReader::Next(TSourceEntry& entry) {
  if (FDone) return false;
  // Pending problems go out on the first call, after the caller has had a chance to set OnProblem;
  // Flush empties the list, so later calls pass nothing on.
  FPending.Flush([this](std::string place, std::string what) { Problem(std::move(place), std::move(what)); });
  if (NextMain(entry)) return true;
  // NextMain stopped on a read error, so no synonyms follow.
  if (FDone) return false;
  if (NextSynonym(entry)) return true;
  FDone = true;
  std::string error;
  // Verify runs once, after the last entry; its failure becomes the reading's Error().
  if (!FDict.Verify(error)) return Fail(error);
  return false;
}

}  // namespace

// Returns null when the files cannot be opened, with error saying why.
std::unique_ptr<TSourceReader> OpenStarDict(const std::string& ifoPath, std::string& error) {
  auto reader = std::make_unique<TStarDictReader>();
  if (!reader->Open(ifoPath, error)) return nullptr;
  return reader;
}

}  // namespace tudien::formats
