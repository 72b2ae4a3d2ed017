// The data file of a StarDict or dictd dictionary, compressed or not, read by offset.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tudien::formats {

// A .dz (gzip with dictzip's chunk table in the 'R','A' subfield of its FEXTRA field) is
// read at random by decompressing only the chunks a read needs, a few of them cached. When
// the reads keep coming back to chunks that have left the cache (an index sorted another
// way than the data), the data is decompressed once, whole, into a temporary file as
// below, and read from there: each chunk is then decompressed twice at most. A
// gzip file without a chunk table is decompressed once, whole, into an unnamed temporary
// file in $TMPDIR (else /tmp), so that reads in any order cost no more than that one pass
// and memory stays small; the decompression stops as soon as it passes the caller's
// limit, so that a small bomb cannot fill the disk. A file that is not gzip is read as it
// stands (a plain .dict). Only a regular file is opened: a FIFO or a device would block
// or never end. Sizes read from the file are checked against the file's real size before
// anything is allocated for them.
class TDictzipFile {
 public:
  enum class TKind { Plain, Gzip, Dictzip };

  TDictzipFile() = default;
  ~TDictzipFile();
  TDictzipFile(const TDictzipFile&) = delete;
  TDictzipFile& operator=(const TDictzipFile&) = delete;

  // A gzip file whose header, data or trailer is damaged fails here when that can be
  // seen without decompressing the chunks; error says what is wrong and where. Data of
  // more than maxSize bytes (uncompressed) fails too, the limit named in error, and so
  // does a gzip file without a chunk table that inflates to more than maxWhole bytes:
  // that one is held in a temporary file.
  bool Open(const std::string& path, std::string& error, std::uint64_t maxSize = UINT64_MAX,
            std::uint64_t maxWhole = UINT64_MAX);
  void Close();
  // The size bytes at offset of the uncompressed data. A range past the end, a damaged
  // chunk or a failing read fails with error set; out is then undefined.
  bool Read(std::uint64_t offset, std::uint32_t size, std::string& out, std::string& error);
  // Of the uncompressed data.
  std::uint64_t Size() const { return FSize; }
  TKind Kind() const { return FKind; }
  // Chunks decompressed so far, each time counted.
  std::uint64_t ChunksInflated() const { return FInflations; }
  // The trailer's CRC against the data. Chunks decompressed in order from the first are
  // checked on the way; the rest are decompressed now, one at a time. A plain file has no
  // CRC, a gzip file was checked when it was opened.
  bool Verify(std::string& error);

 private:
  struct TChunk {
    std::uint32_t Index = 0;
    std::uint64_t LastUse = 0;
    std::string Data;
  };

  bool ParseHeader(std::uint64_t fileSize, std::uint64_t maxSize, std::uint64_t maxWhole, std::string& error);
  bool InflateWhole(std::uint64_t maxSize, std::string& error);
  const std::string* Chunk(std::uint32_t index, std::string& error);
  // The chunk's data into out; false, with error, for a damaged or unreadable chunk.
  bool InflateChunk(std::uint32_t index, std::string& out, std::string& error);
  // Every chunk into a temporary file, for reads that the cache does not hold; false
  // leaves the file as it was, read by chunks.
  bool Spill();
  bool CheckCrc(std::uint32_t index, const std::string& data, std::string& error);

  std::string FName;  // the file name without its folder, for messages
  int FFile = -1;
  std::FILE* FTemp = nullptr;  // the decompressed data of a gzip file without a chunk table, or of a spilled one
  TKind FKind = TKind::Plain;
  std::uint64_t FSize = 0;
  // Dictzip: where each chunk's compressed bytes begin (one more for the end), and the
  // uncompressed size of every chunk but the last.
  std::vector<std::uint64_t> FChunkStart;
  std::uint32_t FChunkLength = 0;
  std::uint32_t FCrc = 0;  // from the trailer
  std::uint32_t FCheckedCrc = 0;
  std::uint32_t FCheckedChunks = 0;  // chunks 0 .. FCheckedChunks-1 went into FCheckedCrc
  std::string FDamaged;              // set when the CRC was found wrong
  std::vector<TChunk> FCache;
  std::uint64_t FUse = 0;
  std::vector<bool> FInflated;  // of each chunk, whether it was decompressed before
  std::uint64_t FInflations = 0, FRepeats = 0;
  std::uint64_t FMaxWhole = 0;  // the most that may go into a temporary file
  bool FSpillFailed = false;
  void* FStream = nullptr;  // z_stream for raw inflate of one chunk
};

}  // namespace tudien::formats
