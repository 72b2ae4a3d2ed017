/*
 * Checks a dictionary folder by reading only. CheckDictionary opens the seven store files and
 * takes their sizes; only when all open does it test the data header's length and walk the index
 * and the free list with CheckRecords. Each record's word must lie in the word file, be non-empty
 * and free of zero and control bytes, and, in the index only, come after the previous readable
 * word. Its text blocks must lie in their files and decompress within the buffer size, and its
 * attachment slot must hold a zero-ended name. Every problem is counted and reported. Bytes past
 * the furthest point any record reaches are only noted, and only when nothing else was found.
 */
#include "store/dictcheck.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

#include "platform/FileSystem.h"
#include "store/BZip2Block.h"
#include "store/IndexRecord.h"
#include "store/StoreConstants.h"
#include "vietnamese/Collation.h"

namespace tudien {

namespace {

struct TChecker {
  std::string Folder;
  std::size_t BufferSize;
  const std::function<void(const std::string&, const std::string&)>& Report;
  int Problems = 0;
  std::array<TFileHandle, 7> Files{};
  std::array<std::int64_t, 7> Sizes{};
  // The end of what the records point at in the word and the data file.
  std::int64_t WordEnd = 0, DataEnd = DataHeaderSize;

  // Indices into Files, Sizes and Names; they follow the order of StoreFileNames.
  enum { fIndex, fFree, fAnnotation, fWords, fData, fUser, fAttachment };
  static constexpr const std::array<std::string_view, 7>& Names = StoreFileNames;

  void Problem(int file, const std::string& what) {
    ++Problems;
    Report(std::string(Names[file]), what);
  }

  // A short read counts as a failure, as does an error.
  bool Read(int file, std::int64_t offset, void* buffer, std::size_t count) {
    return FileSystem().Read(Files[file], offset, buffer, count) == static_cast<std::int64_t>(count);
  }

  // Whether [offset, offset + size) lies inside the file; reports when it does not.
  bool Inside(int file, const std::string& where, const char* what, std::int64_t offset, std::int64_t size,
              std::int64_t first = 0) {
    // Offsets and sizes come from 32-bit fields, so their sum cannot overflow here. Example:
    // offset 90 and size 20 in a 100-byte file end at 110 and are reported.
    if (offset < first || size < 0 || offset + size > Sizes[file]) {
      Problem(file, where + ": " + what + " at " + std::to_string(offset) + ", " + std::to_string(size) +
                        " bytes, lies outside " + std::string(Names[file]) + " (" + std::to_string(Sizes[file]) +
                        " bytes)");
      return false;
    }
    return true;
  }

  void CheckBlock(int file, int owner, const std::string& where, const char* what, std::int32_t offset,
                  std::int32_t size) {
    // Data blocks may not start inside the 120-byte header. A block outside its file is reported
    // against that file; later failures are reported against the record's file (owner). A
    // zero-sized block is accepted unread.
    if (!Inside(file, where, what, offset, size, file == fData ? DataHeaderSize : 0) || size == 0) return;
    std::string block(static_cast<std::size_t>(size), '\0'), text;
    if (!Read(file, offset, block.data(), block.size())) {
      Problem(owner, where + ": " + what + " cannot be read");
      return;
    }
    try {
      // False means the text would be longer than BufferSize; a damaged stream throws instead.
      if (!DecompressBlock(block, text, BufferSize))
        Problem(owner, where + ": " + what + " is longer than the buffer size " + std::to_string(BufferSize));
    } catch (const EBZip2Error& e) {
      Problem(owner, where + ": " + what + " does not decompress (" + e.what() + ")");
    }
  }

  // Checks a record file; returns its words (empty where unreadable).
  void CheckRecords(int file, bool sorted) {
    // The count is rounded down, so a cut-off last record is never read: 71 bytes give 2 records.
    if (Sizes[file] % IndexRecordSize != 0)
      Problem(file, "size " + std::to_string(Sizes[file]) + " is not a multiple of " + std::to_string(IndexRecordSize));
    std::int64_t count = Sizes[file] / IndexRecordSize;
    std::string previous;
    bool hasPrevious = false;
    std::int64_t previousIndex = 0;
    std::vector<unsigned char> raw;
    // Records are read 16384 at a time (573440 bytes), not all at once.
    constexpr std::int64_t Chunk = 1 << 14;
    for (std::int64_t start = 0; start < count; start += Chunk) {
      std::int64_t n = std::min(Chunk, count - start);
      raw.resize(static_cast<std::size_t>(n) * IndexRecordSize);
      if (!Read(file, start * IndexRecordSize, raw.data(), raw.size())) {
        Problem(file, "records from " + std::to_string(start) + " cannot be read");
        return;
      }
      for (std::int64_t i = 0; i < n; ++i) {
        IndexRecord r = DecodeRecord(raw.data() + i * IndexRecordSize);
        // Free-list records count too, so the note never calls bytes that a free record points at
        // unused. A negative size adds nothing.
        if (r.WordOffset >= 0) WordEnd = std::max<std::int64_t>(WordEnd, std::int64_t{r.WordOffset} + r.WordLength);
        if (r.OriginalOffset >= 0)
          DataEnd = std::max<std::int64_t>(DataEnd, std::int64_t{r.OriginalOffset} + std::max(r.OriginalSize, 0));
        std::string where = "record " + std::to_string(start + i);
        std::string word;
        bool wordOk = true;
        // A zero length is reported without asking Inside, so such a word is never read.
        if (r.WordLength == 0) {
          Problem(file, where + ": word length is 0");
          wordOk = false;
        } else if (Inside(fWords, where, "word", r.WordOffset, r.WordLength)) {
          word.resize(r.WordLength);
          wordOk = Read(fWords, r.WordOffset, word.data(), word.size());
          // The word file holds the words XORed with the mask; the checks below see the plain
          // bytes.
          for (char& c : word) c = static_cast<char>(c ^ WordScrambleMask);
          // The zero byte is tested first, and only one of the two problems is reported for a
          // word.
          if (wordOk && word.find('\0') != std::string::npos) {
            Problem(file, where + ": word holds a zero byte");
          } else if (wordOk && std::any_of(word.begin(), word.end(), [](char c) {
                       return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
                     })) {
            // No way of typing or importing a word gives these; they garble the list.
            Problem(file, where + ": word holds a control character");
          }
        } else {
          wordOk = false;
        }
        // Compared with the last word that could be read, so a damaged record between
        // two others does not hide their order.
        if (sorted && wordOk) {
          // Anything but '<' is reported, so two equal words are out of order too: the index must
          // rise strictly.
          if (hasPrevious && CompareVnText(previous, word) != '<')
            Problem(file, where + ": word is not after the word of record " + std::to_string(previousIndex));
          previous = word;
          previousIndex = start + i;
          hasPrevious = true;
        }
        if (r.OriginalOffset >= 0) CheckBlock(fData, file, where, "original text", r.OriginalOffset, r.OriginalSize);
        if (r.UserOffset >= 0) CheckBlock(fUser, file, where, "user text", r.UserOffset, r.UserSize);
        // A zero size or an unreadable slot also counts as having no name.
        if (r.AttachmentOffset >= 0 && Inside(fAttachment, where, "attachment", r.AttachmentOffset, r.AttachmentSize)) {
          std::string slot(static_cast<std::size_t>(r.AttachmentSize), '\0');
          if (r.AttachmentSize == 0 || !Read(fAttachment, r.AttachmentOffset, slot.data(), slot.size()) ||
              slot.find('\0') == std::string::npos)
            Problem(file, where + ": attachment has no file name");
        }
      }
    }
  }
};

}  // namespace

int CheckDictionary(const std::string& folderPath, int bufferSize,
                    const std::function<void(const std::string&, const std::string&)>& report,
                    const std::function<void(const std::string&, const std::string&)>& note) {
  std::string folder = folderPath;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  // A buffer size below MinBufferSize is raised to it.
  TChecker c{folder, static_cast<std::size_t>(bufferSize < MinBufferSize ? MinBufferSize : bufferSize), report};
  bool all = true;
  for (int f = 0; f < 7; ++f) {
    // Opening neither follows a link nor waits on a FIFO; both are refused.
    c.Files[f] = FileSystem().OpenRead(folder + std::string(TChecker::Names[f]));
    // errno is taken before Size can change it.
    const int err = errno;
    c.Sizes[f] = c.Files[f] == InvalidHandle ? -1 : FileSystem().Size(c.Files[f]);
    if (c.Files[f] == InvalidHandle || c.Sizes[f] < 0) {
      // ELOOP and EINVAL are how an open that refuses links and special files fails; any other
      // failure is read as missing.
      c.Problem(f, err == ELOOP || err == EINVAL ? "not a regular file (a link, a folder or a special file)"
                                                  : "missing or cannot be read");
      all = false;
    }
  }
  // Records are only checked when all seven files are open, since a record reaches into the other
  // files.
  if (all) {
    if (c.Sizes[TChecker::fData] < DataHeaderSize)
      c.Problem(TChecker::fData, "shorter than its " + std::to_string(DataHeaderSize) + "-byte header");
    c.CheckRecords(TChecker::fIndex, true);
    c.CheckRecords(TChecker::fFree, false);
    // Only of files whose records were all read: a record cut short may point further.
    const bool whole = c.Sizes[TChecker::fIndex] % IndexRecordSize == 0 && c.Sizes[TChecker::fFree] % IndexRecordSize == 0;
    for (const auto& [f, end] : {std::pair{int{TChecker::fWords}, c.WordEnd}, std::pair{int{TChecker::fData}, c.DataEnd}})
      if (note && whole && c.Problems == 0 && c.Sizes[f] > end)
        note(std::string(TChecker::Names[f]),
             std::to_string(c.Sizes[f] - end) + " bytes at the end belong to no entry (left by an interrupted " +
                 "change); the next change of the dictionary takes them back");
  }
  // Handles are closed whatever was found, including those of files opened before one failed.
  for (TFileHandle h : c.Files)
    if (h != InvalidHandle) FileSystem().Close(h);
  return c.Problems;
}

}  // namespace tudien
