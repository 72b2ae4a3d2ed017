#include "formats/DictzipWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/FileSystem.h"

namespace tudien::formats {

struct TDictzipWriter::TStream {
  z_stream Z{};
  bool Ready = false;
  ~TStream() {
    if (Ready) deflateEnd(&Z);
  }
};

TDictzipWriter::TDictzipWriter(std::size_t chunkLength)
    : FStream(std::make_unique<TStream>()),
      FChunkLength(chunkLength == 0 || chunkLength > DictzipChunkLength ? DictzipChunkLength : chunkLength) {
  // Raw deflate: the gzip header and trailer are written here, with the table in between.
  if (deflateInit2(&FStream->Z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) == Z_OK)
    FStream->Ready = true;
  else
    FError = "the compressor cannot start (out of memory)";
  FCrc = static_cast<std::uint32_t>(crc32(0L, Z_NULL, 0));
}

TDictzipWriter::~TDictzipWriter() {
  if (FSpill != InvalidHandle) {
    FileSystem().Close(FSpill);
    if (!FSpillPath.empty()) FileSystem().Remove(FSpillPath);
  }
}

void TDictzipWriter::SpillInto(const std::string& folder) { FSpillFolder = folder.empty() ? "." : folder; }

// Chunks go out to the spill file a few at a time, so that memory holds about one.
bool TDictzipWriter::Spill() {
  if (FSpillFolder.empty() || FCompressed.size() < (1u << 20)) return true;
  TFileSystem& fs = FileSystem();
  if (FSpill == InvalidHandle) {
    FSpill = fs.CreateTemp(FSpillFolder, ".tudien-chunks.", ".part", FSpillPath);
    if (FSpill == InvalidHandle) {
      FError = FSpillFolder + ": no room for the compressed chunks (" + std::strerror(errno ? errno : EIO) + ")";
      return false;
    }
    // The open file keeps its bytes without its name, and nothing is left behind even
    // when the program is killed; where the name cannot go now, it goes at the end.
    if (fs.Remove(FSpillPath)) FSpillPath.clear();
  }
  if (!fs.Write(FSpill, FSpilled, FCompressed.data(), FCompressed.size())) {
    FError = FSpillFolder + ": the compressed chunks cannot be kept (" + std::strerror(errno ? errno : EIO) + ")";
    return false;
  }
  FSpilled += static_cast<std::int64_t>(FCompressed.size());
  FCompressed.clear();
  return true;
}

bool TDictzipWriter::CompressChunk(bool last) {
  if (!FError.empty()) return false;
  if (!last && FSizes.size() >= DictzipMaxChunks) {
    FError = "the text is too long for one dictzip file's chunk table";
    return false;
  }
  z_stream& z = FStream->Z;
  z.next_in = reinterpret_cast<Bytef*>(FPending.data());
  z.avail_in = static_cast<uInt>(FPending.size());
  const std::size_t start = FCompressed.size();
  // A full flush ends the chunk on a byte boundary with an empty history, which is what
  // lets a reader start inflating there.
  const int flush = last ? Z_FINISH : Z_FULL_FLUSH;
  for (;;) {
    const std::size_t at = FCompressed.size();
    FCompressed.resize(at + 65536);
    z.next_out = reinterpret_cast<Bytef*>(FCompressed.data() + at);
    z.avail_out = 65536;
    const int r = deflate(&z, flush);
    FCompressed.resize(at + 65536 - z.avail_out);
    if (r == Z_STREAM_END) break;
    if (r != Z_OK && r != Z_BUF_ERROR) {
      FError = "compression failed (zlib error " + std::to_string(r) + ")";
      return false;
    }
    if (!last && z.avail_out != 0 && z.avail_in == 0) break;
  }
  const std::size_t size = FCompressed.size() - start;
  if (size > 0xFFFF) {
    FError = "a chunk does not compress into 64 KiB";
    return false;
  }
  FSizes.push_back(static_cast<std::uint16_t>(size));
  FPending.clear();
  return Spill();
}

bool TDictzipWriter::Write(std::string_view bytes) {
  if (!FError.empty()) return false;
  FCrc = static_cast<std::uint32_t>(
      crc32_z(FCrc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<z_size_t>(bytes.size())));
  FTotal += bytes.size();
  while (!bytes.empty()) {
    // A full chunk waits for the next byte: the last chunk, full or not, ends the stream,
    // so the table has exactly as many chunks as the length needs.
    if (FPending.size() == FChunkLength && !CompressChunk(false)) return false;
    const std::size_t take = std::min(bytes.size(), FChunkLength - FPending.size());
    FPending.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
  }
  return true;
}

namespace {

void Put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& s, std::uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

}  // namespace

bool TDictzipWriter::Finish(std::string_view originalName, const std::function<bool(std::string_view)>& out) {
  // Every chunk, the last too, ends with a full flush; the stream's final empty block
  // follows the last chunk outside the table, where no seeking reader goes. An empty
  // text still has one chunk.
  if (!CompressChunk(false) || !CompressChunk(true)) return false;
  FSizes.pop_back();
  bool asciiName = !originalName.empty();
  for (char c : originalName)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) asciiName = false;
  std::string header = {'\x1f', '\x8b', 8};
  header += static_cast<char>(0x04 | (asciiName ? 0x08 : 0));  // FEXTRA, FNAME
  Put32(header, 0);                                            // no time stamp: the same text gives the same file
  header += '\x02';                                            // slowest compression
  header += '\x03';                                            // Unix
  const unsigned dataLength = 6 + 2 * static_cast<unsigned>(FSizes.size());
  Put16(header, 4 + dataLength);
  header += "RA";
  Put16(header, dataLength);
  Put16(header, 1);  // version
  Put16(header, static_cast<unsigned>(FChunkLength));
  Put16(header, static_cast<unsigned>(FSizes.size()));
  for (std::uint16_t s : FSizes) Put16(header, s);
  if (asciiName) {
    header += originalName;
    header += '\0';
  }
  std::string trailer;
  Put32(trailer, FCrc);
  Put32(trailer, static_cast<std::uint32_t>(FTotal));
  if (!out(header)) return false;
  if (FSpill != InvalidHandle) {
    std::string piece(1u << 20, '\0');
    for (std::int64_t at = 0; at < FSpilled;) {
      const std::int64_t n = FileSystem().Read(FSpill, at, piece.data(), piece.size());
      if (n <= 0) {
        FError = FSpillFolder + ": the compressed chunks cannot be read back";
        return false;
      }
      if (!out(std::string_view(piece.data(), static_cast<std::size_t>(n)))) return false;
      at += n;
    }
    FileSystem().Close(FSpill);
    if (!FSpillPath.empty()) FileSystem().Remove(FSpillPath);
    FSpill = InvalidHandle;
  }
  return out(FCompressed) && out(trailer);
}

std::string DictzipBytes(std::string_view bytes, std::size_t chunkLength) {
  TDictzipWriter w(chunkLength);
  std::string file;
  if (!w.Write(bytes) || !w.Finish({}, [&](std::string_view piece) {
        file += piece;
        return true;
      }))
    return {};
  return file;
}

}  // namespace tudien::formats
