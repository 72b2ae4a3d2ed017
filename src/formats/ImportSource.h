// The import of another program's dictionary file, up to the point where the store takes
// over: the file opened in its format, every entry read and converted to the bytes the
// store keeps, entries of one word joined, and the result sorted for the store's import.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/SourceReader.h"
#include "platform/FileSystem.h"

namespace tudien::formats {

enum class TSourceFormat { Tsv, StarDict, Dictd };

// .ifo is StarDict, .index is dictd, anything else TSV.
TSourceFormat FormatOfFileName(const std::string& path);
// "tsv", "stardict" or "dictd"; nothing for another name.
std::optional<TSourceFormat> ParseFormatName(std::string_view name);
std::string_view FormatName(TSourceFormat format);

// nullptr with the reason in error (naming the file) when the file cannot be opened as
// that format. "-" is TSV on stdin.
std::unique_ptr<TSourceReader> OpenSource(const std::string& path, TSourceFormat format, std::string& error);

// Where an import keeps the texts it has converted, each as a block, until the store
// takes them: blocks are appended in the order they come and read back by place, so that
// memory never holds the texts of the whole file.
class TTextStage {
 public:
  virtual ~TTextStage() = default;
  // The block kept for a text, and the text of a block; called on many threads at once.
  virtual std::string Pack(std::string_view text) const = 0;
  virtual std::string Unpack(std::string_view block, std::size_t textSize) const = 0;
  // False with the file and the reason in error.
  virtual bool Append(std::string_view block, std::uint64_t& offset, std::string& error) = 0;
  virtual bool Read(std::uint64_t offset, std::size_t size, std::string& block, std::string& error) = 0;
};

// Texts as they stand, in memory.
class TMemoryStage final : public TTextStage {
 public:
  std::string Pack(std::string_view text) const override { return std::string(text); }
  std::string Unpack(std::string_view block, std::size_t) const override { return std::string(block); }
  bool Append(std::string_view block, std::uint64_t& offset, std::string& error) override;
  bool Read(std::uint64_t offset, std::size_t size, std::string& block, std::string& error) override;

 private:
  std::string FBytes;
};

// Blocks in a file of a folder, packed by the functions given. The file is removed as
// soon as it is made and lives on only through its handle, so that a killed process
// leaves nothing behind; it belongs in the folder that the blocks go to at last, on the
// same disk.
class TFileStage final : public TTextStage {
 public:
  using TCodec = std::function<std::string(std::string_view text, std::size_t textSize)>;
  TFileStage(TCodec pack, TCodec unpack) : FPack(std::move(pack)), FUnpack(std::move(unpack)) {}
  ~TFileStage() override;
  TFileStage(const TFileStage&) = delete;
  TFileStage& operator=(const TFileStage&) = delete;
  // False with the file and the reason in error.
  bool Open(const std::string& folder, std::string& error);
  std::string Pack(std::string_view text) const override { return FPack(text, text.size()); }
  std::string Unpack(std::string_view block, std::size_t textSize) const override { return FUnpack(block, textSize); }
  bool Append(std::string_view block, std::uint64_t& offset, std::string& error) override;
  bool Read(std::uint64_t offset, std::size_t size, std::string& block, std::string& error) override;
  // The file's name as messages give it, and errno of the last failure.
  const std::string& Path() const { return FPath; }
  int LastErrno() const { return FErrno; }

 private:
  bool Flush(std::string& error);
  bool Failed(std::string& error);

  TCodec FPack, FUnpack;
  std::string FPath;
  TFileHandle FHandle = InvalidHandle;
  std::uint64_t FWritten = 0;  // bytes in the file
  std::string FPending;        // bytes after them, not yet written
  int FErrno = 0;
  // Read ahead of the last block read, from FAheadAt; written bytes never change.
  std::string FAhead;
  std::uint64_t FAheadAt = 0;
  std::uint64_t FLastEnd = UINT64_MAX;  // where the last read ended
};

// An entry whose text waits in a stage: the word in one-byte VNI, the block of its text
// as marked plain text or rich text (Block 0: no text). Its place, for messages, is
// TStagedImport::PlaceOf.
struct TStagedEntry {
  std::string Word;
  std::uint64_t Offset = 0;  // of its block in the stage
  std::size_t Block = 0;
  std::size_t TextSize = 0;
  bool Rich = false;
  // The block is the text as it stands, not packed: the entry was to be joined. None is
  // left so when StageImport returns.
  bool Raw = false;
  // A text that entries share waits also as it stands, here, for those to be joined.
  static constexpr std::uint64_t NoRawCopy = UINT64_MAX;
  std::uint64_t RawCopy = NoRawCopy;
  std::size_t Place = 0;
};

struct TStagedImport {
  std::vector<TStagedEntry> Entries;  // sorted by CompareVnText, no two equal
  std::string Places;                 // the entries' places, each ended by a zero byte
  std::size_t Read = 0;               // entries the file gave, synonyms included
  std::size_t Merged = 0;             // entries joined to an earlier one of the same word
  std::size_t Skipped = 0;            // entries left out, each reported through onSkip
  std::size_t Resources = 0;          // fields of pictures, sounds and other data, not imported
  std::string SuggestedName;          // the file's own name for its dictionary, else its file name's stem
  // Remarks of the reader on the file as a whole (a count that does not match what the
  // files hold, an unknown version) that left no entry out: not counted as skipped.
  std::vector<TReadProblem> Notes;
  std::string PlaceOf(const TStagedEntry& e) const { return std::string(Places.c_str() + e.Place); }
};

// Reads the whole source, a batch of entries at a time, converting and packing their
// texts on every core and appending the blocks to the stage in the file's order. Fields
// of plain text stay plain when every character fits the one-byte code; HTML, Pango
// markup and XDXF become rich text. Entries whose words the collation finds equal become
// one, their texts joined in the file's order, a blank line apart, each headed by its own
// headword when the headwords differ; the joined text is appended to the stage. A TSV
// file keeps the first and reports the others as duplicates. A synonym becomes an entry
// pointing to its headword. An entry whose word the one-byte code cannot hold, or whose
// text is longer than maxTextBytes, is skipped and reported through onSkip with its
// place, in the file's order. progress(done, expected) may return false to stop: the
// result is then false with error "cancelled". False with the reader's message when the
// file ends in a fault, and with the stage's when it cannot keep a block. With
// shareTexts, entries that point at one text of the file share its block. The text of
// an entry whose word equals that of an entry next to it in the file, to be joined, is
// staged as it stands and packed only as part of the joined text; a shared text is
// staged packed and as it stands, and joined from the latter.
bool StageImport(TSourceReader& reader, std::size_t maxTextBytes, TTextStage& stage, TStagedImport& out,
                 std::string& error, const std::function<bool(std::size_t, std::size_t)>& progress = {},
                 const std::function<void(const TReadProblem&)>& onSkip = {}, bool shareTexts = true);

// An entry as the store keeps it, its text in memory.
struct TPreparedEntry {
  std::string Word;
  std::string Text;
  bool HasText = false;
  std::string Place;
};

// The counts and remarks are those of TStagedImport.
struct TPreparedImport {
  std::vector<TPreparedEntry> Entries;  // sorted by CompareVnText, no two equal
  std::size_t Read = 0;
  std::size_t Merged = 0;
  std::size_t Skipped = 0;
  std::size_t Resources = 0;
  std::string SuggestedName;
  std::vector<TReadProblem> Notes;
};

// StageImport with the texts held in memory, for small files.
bool PrepareImport(TSourceReader& reader, std::size_t maxTextBytes, TPreparedImport& out, std::string& error,
                   const std::function<bool(std::size_t, std::size_t)>& progress = {},
                   const std::function<void(const TReadProblem&)>& onSkip = {}, bool shareTexts = false);

// What a synonym's entry says: an arrow and the headword it stands for, in bold, as a
// link to it.
std::string SynonymText(std::string_view headwordUtf8);

}  // namespace tudien::formats
