// The dictzip layout: one gzip member whose extra field holds a chunk table ("RA": version
// 1, the chunk length, the chunk count and the compressed size of each chunk). Each chunk
// is compressed up to a full flush, so a reader inflates any chunk on its own and seeks
// without reading what lies before it. Any gzip reader still reads the whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tudien::formats {

// The usual chunk length: a chunk of incompressible bytes still compresses to less than
// 64 KiB, the most a table entry can say.
inline constexpr std::size_t DictzipChunkLength = 58315;
// The extra field is at most 65535 bytes: its headers and the 2-byte sizes of this many
// chunks.
inline constexpr std::size_t DictzipMaxChunks = (65535 - 10) / 2;

class TDictzipWriter {
 public:
  explicit TDictzipWriter(std::size_t chunkLength = DictzipChunkLength);
  ~TDictzipWriter();
  TDictzipWriter(const TDictzipWriter&) = delete;
  TDictzipWriter& operator=(const TDictzipWriter&) = delete;

  // The compressed chunks wait for Finish, since the table that precedes them is known
  // only then: in memory, or once SpillInto has named a folder, in a file there that
  // has no name once open. False on a compression failure, a failed write of
  // that file or past DictzipMaxChunks chunks.
  bool Write(std::string_view bytes);
  // Keeps the finished chunks in a file of folder rather than in memory, for texts of
  // any size; before the first Write.
  void SpillInto(const std::string& folder);
  // Gives the whole file to out in pieces: header with table, chunks, CRC-32 and size.
  // originalName goes into the header when it is plain ASCII (the header's names are
  // Latin-1). False when out fails or compression failed.
  bool Finish(std::string_view originalName, const std::function<bool(std::string_view)>& out);
  const std::string& Error() const { return FError; }
  std::uint64_t Size() const { return FTotal; }

 private:
  bool CompressChunk(bool last);
  bool Spill();
  struct TStream;
  std::unique_ptr<TStream> FStream;
  std::size_t FChunkLength;
  std::string FPending;     // bytes of the chunk being filled
  std::string FCompressed;  // the finished chunks not yet spilled
  std::string FSpillFolder;
  std::string FSpillPath;  // the spill file's name while it still has one
  int FSpill = -1;         // the spill file's handle, when one is open
  std::int64_t FSpilled = 0;
  std::vector<std::uint16_t> FSizes;
  std::uint32_t FCrc = 0;
  std::uint64_t FTotal = 0;
  std::string FError;
};

// The whole of bytes as a dictzip file, for tests and small files.
std::string DictzipBytes(std::string_view bytes, std::size_t chunkLength = DictzipChunkLength);

}  // namespace tudien::formats
