/*
 * Gives random access by uncompressed offset to a data file that is plain, gzip, or dictzip (gzip
 * whose extra field holds an "RA" chunk table). Open rejects anything but a regular file and
 * checks for the gzip magic bytes: a plain file is read as it is, gzip without a table is
 * decompressed whole into an unnamed temporary file, and dictzip keeps the table and one
 * raw-deflate stream that is reset for each chunk. Read serves dictzip data from a small
 * least-recently-used cache of chunks, and once chunks have been decompressed again too often it
 * spills the whole data into a temporary file, once. The CRC is built across chunks as they are
 * first decompressed in order, and a mismatch sets a message that every later Read and Verify
 * returns. Open begins with Close, which resets the state of the open file.
 */
#include "formats/Dictzip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tudien::formats {

namespace {

// Chunks of at most 64 KiB each: a few cover the entries that straddle two of them and
// the back-and-forth of an index that is almost, but not quite, in offset order.
constexpr std::size_t CacheChunks = 8;
// Chunks decompressed again, beyond a quarter of them, before the whole data is.
constexpr std::uint64_t RepeatsBeforeSpill = 16;
// Enough for the fixed header, the largest extra field and a file name and comment of
// any sensible length.
constexpr std::size_t MaxHeaderBytes = 256 * 1024;
// Size of the read buffer and of the output buffer of InflateWhole.
constexpr std::size_t InflateBlock = 64 * 1024;

// Flag bits of the gzip header's fourth byte; the three reserved bits must be zero.
enum : unsigned char { FlagHeaderCrc = 2, FlagExtra = 4, FlagName = 8, FlagComment = 16, FlagReserved = 0xE0 };

// gzip numbers are little-endian: bytes 0x34 0x12 give 0x1234. The top byte is cast before its
// shift by 24, as a byte of 0x80 or more shifted as an int would overflow it.
std::uint32_t Le16(const unsigned char* p) { return p[0] | p[1] << 8; }
std::uint32_t Le32(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Only for messages: the part of the path after its last '/'.
std::string BaseName(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Every byte asked for, short only at the end of the file; -1 on failure.
std::int64_t ReadAt(int fd, std::uint64_t offset, void* buffer, std::size_t count) {
  // pread leaves the descriptor's position alone, so reads at any offset need no seek; a read cut
  // short by a signal is retried, and 0 ends the loop with the bytes read so far.
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = pread(fd, static_cast<char*>(buffer) + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(done);
}

// FStream is held as void*; this gives it its zlib type.
z_stream* Stream(void* p) { return static_cast<z_stream*>(p); }

std::string TooLarge(const std::string& name, std::uint64_t maxSize) {
  return name + ": the uncompressed data is larger than the limit of " + std::to_string(maxSize) + " bytes";
}

// An unnamed file where TMPDIR says, else in /tmp; gone when closed.
std::FILE* TemporaryFile() {
  // An unset or empty TMPDIR both fall back to /tmp.
  const char* dir = std::getenv("TMPDIR");
  std::string folder = dir && *dir ? dir : "/tmp";
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    // A file system without O_TMPFILE: a named file, unlinked at once.
    std::string name = folder + "/tudien-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return nullptr;
    ::unlink(name.c_str());
  }
  // "w+b" lets the file be written and then read back; the descriptor is closed if no FILE can be
  // made of it.
  std::FILE* file = ::fdopen(fd, "w+b");
  if (!file) ::close(fd);
  return file;
}

}  // namespace

TDictzipFile::~TDictzipFile() { Close(); }

// Resets the fields of an open file, releasing the descriptor, the temporary file and the zlib
// stream, so a failed Open leaves nothing behind.
void TDictzipFile::Close() {
  if (FFile >= 0) ::close(FFile);
  FFile = -1;
  if (FTemp) std::fclose(FTemp);
  FTemp = nullptr;
  if (FStream) {
    inflateEnd(Stream(FStream));
    delete Stream(FStream);
  }
  FStream = nullptr;
  FKind = TKind::Plain;
  FSize = 0;
  FChunkStart.clear();
  FChunkLength = 0;
  FCrc = FCheckedCrc = FCheckedChunks = 0;
  FDamaged.clear();
  FCache.clear();
  FInflated.clear();
  FInflations = FRepeats = FMaxWhole = 0;
  FSpillFailed = false;
}

// maxSize bounds the data's size, plain or uncompressed; maxWhole further bounds what may be
// decompressed whole into a temporary file.
bool TDictzipFile::Open(const std::string& path, std::string& error, std::uint64_t maxSize, std::uint64_t maxWhole) {
  Close();
  FName = BaseName(path);
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
  FFile = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st {};
  if (FFile < 0 || fstat(FFile, &st) != 0) {
    error = FName + ": cannot open: " + std::strerror(errno);
    Close();
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = FName + ": not a regular file (" +
            (S_ISFIFO(st.st_mode)   ? "a FIFO"
             : S_ISDIR(st.st_mode)  ? "a folder"
             : S_ISCHR(st.st_mode)  ? "a character device"
             : S_ISBLK(st.st_mode)  ? "a block device"
             : S_ISSOCK(st.st_mode) ? "a socket"
                                    : "not a file") +
            ")";
    Close();
    return false;
  }
  const std::uint64_t fileSize = static_cast<std::uint64_t>(st.st_size);
  unsigned char magic[2] = {0, 0};
  // A failed read is an error, but a file of fewer than 2 bytes leaves the magic zeros and falls
  // to the plain case below.
  if (ReadAt(FFile, 0, magic, 2) < 0) {
    error = FName + ": cannot read: " + std::strerror(errno);
    Close();
    return false;
  }
  // Anything that does not begin with the gzip magic 1F 8B is taken as plain data.
  if (fileSize < 2 || magic[0] != 0x1F || magic[1] != 0x8B) {
    if (fileSize > maxSize) {
      error = FName + ": too large (" + std::to_string(fileSize) + " bytes, the limit is " + std::to_string(maxSize) +
              ")";
      Close();
      return false;
    }
    FKind = TKind::Plain;
    FSize = fileSize;
    return true;
  }
  if (!ParseHeader(fileSize, maxSize, std::min(maxSize, maxWhole), error)) {
    Close();
    return false;
  }
  return true;
}

// Walks the gzip header in its fixed order: ten fixed bytes, then the optional extra field, file
// name, comment and header CRC, each present as its flag says.
bool TDictzipFile::ParseHeader(std::uint64_t fileSize, std::uint64_t maxSize, std::uint64_t maxWhole,
                               std::string& error) {
  auto bad = [&](const std::string& what) {
    error = FName + ": " + what;
    return false;
  };
  // 18 bytes are the fixed header and the 8-byte trailer, the smallest gzip file.
  if (fileSize < 18) return bad("the gzip data is cut off (the file has only " + std::to_string(fileSize) + " bytes)");
  // Only the first MaxHeaderBytes are read; a header longer than that is reported as cut off.
  std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, MaxHeaderBytes)), '\0');
  if (ReadAt(FFile, 0, head.data(), head.size()) != static_cast<std::int64_t>(head.size()))
    return bad(std::string("cannot read: ") + std::strerror(errno));
  const auto* h = reinterpret_cast<const unsigned char*>(head.data());
  // Method 8 is deflate, the only one gzip defines.
  if (h[2] != 8) return bad("unknown gzip compression method " + std::to_string(h[2]));
  const unsigned flags = h[3];
  if (flags & FlagReserved) return bad("damaged gzip header (reserved flags are set)");

  std::size_t pos = 10;
  bool table = false;
  std::vector<std::uint32_t> sizes;
  if (flags & FlagExtra) {
    if (pos + 2 > head.size()) return bad("the gzip header is cut off");
    const std::size_t extraLength = Le16(h + pos);
    pos += 2;
    const std::size_t end = pos + extraLength;
    if (end > head.size()) return bad("the gzip header is cut off in its extra field");
    // Each subfield is two id bytes, a 16-bit length and that many bytes; the RA subfield holds
    // version, chunk length, chunk count and then one 16-bit compressed size per chunk, so count
    // chunks need 6 + 2 × count bytes.
    while (pos + 4 <= end) {
      const unsigned char id1 = h[pos], id2 = h[pos + 1];
      const std::size_t length = Le16(h + pos + 2);
      pos += 4;
      if (pos + length > end) return bad("damaged gzip extra field (a subfield runs past its end)");
      if (id1 == 'R' && id2 == 'A') {
        if (length < 6) return bad("damaged dictzip chunk table (too short)");
        const std::uint32_t version = Le16(h + pos), chunkLength = Le16(h + pos + 2), count = Le16(h + pos + 4);
        if (version != 1) return bad("unknown dictzip chunk table version " + std::to_string(version));
        if (chunkLength == 0) return bad("damaged dictzip chunk table (chunk length 0)");
        if (6 + 2 * static_cast<std::size_t>(count) > length)
          return bad("damaged dictzip chunk table (" + std::to_string(count) + " chunks do not fit in it)");
        table = true;
        FChunkLength = chunkLength;
        sizes.resize(count);
        for (std::uint32_t i = 0; i < count; ++i) sizes[i] = Le16(h + pos + 6 + 2 * i);
      }
      pos += length;
    }
    // Skips any tail of the extra field too short to be a subfield.
    pos = end;
  }
  // The name and the comment each end at a zero byte.
  for (unsigned flag : {FlagName, FlagComment}) {
    if (!(flags & flag)) continue;
    const void* nul = pos < head.size() ? std::memchr(h + pos, 0, head.size() - pos) : nullptr;
    if (!nul) return bad("the gzip header is cut off in its file name or comment");
    pos = static_cast<const unsigned char*>(nul) - h + 1;
  }
  // The header CRC is skipped, not checked.
  if (flags & FlagHeaderCrc) pos += 2;
  if (pos > head.size()) return bad("the gzip header is cut off");

  // Plain gzip has no chunks to seek by, so it is decompressed whole, within the smaller of the
  // two limits.
  if (!table) {
    FKind = TKind::Gzip;
    return InflateWhole(maxWhole, error);
  }

  FKind = TKind::Dictzip;
  // One start more than chunks: chunk i spans FChunkStart[i] up to FChunkStart[i + 1], the first
  // beginning where the header ends.
  FChunkStart.resize(sizes.size() + 1);
  std::uint64_t at = pos;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    FChunkStart[i] = at;
    at += sizes[i];
  }
  FChunkStart.back() = at;
  // The trailer ends the file; dictzip puts an empty last block between the chunks and it.
  if (at + 8 > fileSize)
    return bad("the compressed data is cut off: the chunk table needs " + std::to_string(at + 8) +
               " bytes, the file has " + std::to_string(fileSize));
  unsigned char trailer[8];
  if (ReadAt(FFile, fileSize - 8, trailer, 8) != 8) return bad(std::string("cannot read: ") + std::strerror(errno));
  // The trailer holds the CRC-32 of the data, then its size modulo 2^32.
  FCrc = Le32(trailer);
  const std::uint32_t storedSize = Le32(trailer + 4);
  if (sizes.empty()) {
    if (storedSize != 0)
      return bad("damaged dictzip file (no chunks, but a size of " + std::to_string(storedSize) + ")");
    FSize = 0;
  } else {
    // The trailer keeps the size modulo 2^32; the chunk table bounds it to one chunk.
    const std::uint64_t low = static_cast<std::uint64_t>(sizes.size() - 1) * FChunkLength + 1;
    const std::uint64_t high = static_cast<std::uint64_t>(sizes.size()) * FChunkLength;
    // With 3 chunks of 1000 bytes, low is 2001 and high 3000: a stored 2500 gives 2001 + 499 =
    // 2500, while a stored 2000 wraps to 2001 + 4294967295, past high, and is refused. Above 4 GiB
    // the low 32 bits of the sum restore the true size.
    const std::uint64_t size = low + ((storedSize - low) & 0xFFFFFFFFu);
    if (size > high)
      return bad("damaged dictzip file (the size in its trailer, " + std::to_string(storedSize) + ", does not fit " +
                 std::to_string(sizes.size()) + " chunks of " + std::to_string(FChunkLength) + " bytes)");
    FSize = size;
  }
  if (FSize > maxSize) return bad("the uncompressed data of " + std::to_string(FSize) +
                                  " bytes is larger than the limit of " + std::to_string(maxSize) + " bytes");
  auto* z = new z_stream{};
  // Negative window bits make zlib read raw deflate data, as each chunk has no gzip header of its
  // own.
  if (inflateInit2(z, -MAX_WBITS) != Z_OK) {
    delete z;
    return bad("cannot start zlib");
  }
  FStream = z;
  // crc32 with no data gives the starting value to which each checked chunk is added.
  FCheckedCrc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
  // Marks chunks decompressed at least once, so that Read can count those decompressed again.
  FInflated.assign(sizes.size(), false);
  FMaxWhole = maxWhole;
  return true;
}

// 16 + MAX_WBITS makes zlib read the gzip header and check the trailer's CRC and size itself; the
// output goes to the temporary file, at most maxSize bytes in all.
bool TDictzipFile::InflateWhole(std::uint64_t maxSize, std::string& error) {
  FTemp = TemporaryFile();
  if (!FTemp) {
    error = FName + ": cannot make a temporary file to decompress into: " + std::strerror(errno);
    return false;
  }
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
    error = FName + ": cannot start zlib";
    return false;
  }
  std::string in(InflateBlock, '\0'), out(InflateBlock, '\0');
  std::uint64_t inPos = 0;  // of the next byte to read into `in`
  std::uint64_t total = 0;
  bool ok = false;
  for (;;) {
    if (z.avail_in == 0) {
      std::int64_t n = ReadAt(FFile, inPos, in.data(), in.size());
      if (n < 0) {
        error = FName + ": cannot read: " + std::strerror(errno);
        break;
      }
      if (n == 0) {
        error = FName + ": the compressed data is cut off after " + std::to_string(inPos) + " bytes";
        break;
      }
      inPos += static_cast<std::uint64_t>(n);
      z.next_in = reinterpret_cast<Bytef*>(in.data());
      z.avail_in = static_cast<uInt>(n);
    }
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int ret = inflate(&z, Z_NO_FLUSH);
    const std::size_t produced = out.size() - z.avail_out;
    // total never exceeds maxSize, so the subtraction cannot wrap: with a limit of 100 and 90
    // written, 11 bytes more fail.
    if (produced > maxSize - total) {
      error = TooLarge(FName, maxSize);
      break;
    }
    if (produced && std::fwrite(out.data(), 1, produced, FTemp) != produced) {
      error = FName + ": cannot write the decompressed data to a temporary file: " + std::strerror(errno);
      break;
    }
    total += produced;
    if (ret == Z_STREAM_END) {
      // gzip allows several members one after the other; anything else after the
      // first is padding and ignored, as gzip itself does.
      const std::uint64_t next = inPos - z.avail_in;
      unsigned char magic[2];
      if (ReadAt(FFile, next, magic, 2) == 2 && magic[0] == 0x1F && magic[1] == 0x8B) {
        inflateReset(&z);
        continue;
      }
      ok = true;
      break;
    }
    // No progress for want of input: the loop reads more, and an end of file there reports the
    // data as cut off.
    if (ret == Z_BUF_ERROR && z.avail_in == 0) continue;
    if (ret != Z_OK) {
      error = FName + ": damaged compressed data near byte " + std::to_string(inPos - z.avail_in) + " (" +
              (z.msg ? z.msg : "zlib error " + std::to_string(ret)) + ")";
      break;
    }
  }
  inflateEnd(&z);
  if (ok && std::fflush(FTemp) != 0) {
    error = FName + ": cannot write the decompressed data to a temporary file: " + std::strerror(errno);
    ok = false;
  }
  FSize = total;
  return ok;
}

// Every chunk but the last holds FChunkLength bytes; the last holds the rest: 3 chunks of 1000 and
// a size of 2500 expect 500 from the third.
bool TDictzipFile::InflateChunk(std::uint32_t index, std::string& out, std::string& error) {
  const std::uint32_t count = static_cast<std::uint32_t>(FChunkStart.size() - 1);
  const std::uint64_t expected =
      index + 1 < count ? FChunkLength : FSize - static_cast<std::uint64_t>(count - 1) * FChunkLength;
  const std::uint64_t start = FChunkStart[index], length = FChunkStart[index + 1] - start;
  std::string packed(static_cast<std::size_t>(length), '\0');
  if (ReadAt(FFile, start, packed.data(), packed.size()) != static_cast<std::int64_t>(packed.size())) {
    error = FName + ": cannot read chunk " + std::to_string(index + 1) + ": " + std::strerror(errno);
    return false;
  }
  ++FInflations;
  FInflated[index] = true;
  // One byte more than expected, so that a chunk that is too long shows.
  out.assign(static_cast<std::size_t>(expected) + 1, '\0');
  z_stream* z = Stream(FStream);
  // Reset rather than a new stream, so one stream serves every chunk.
  inflateReset(z);
  z->next_in = reinterpret_cast<Bytef*>(packed.data());
  z->avail_in = static_cast<uInt>(packed.size());
  z->next_out = reinterpret_cast<Bytef*>(out.data());
  z->avail_out = static_cast<uInt>(out.size());
  // Z_BUF_ERROR, from output that is full or input that is used up, is accepted only where exactly
  // the expected bytes came out.
  const int ret = inflate(z, Z_SYNC_FLUSH);
  const std::uint64_t produced = out.size() - z->avail_out;
  const std::string where = FName + ": chunk " + std::to_string(index + 1) + " of " + std::to_string(count);
  if (ret != Z_OK && ret != Z_STREAM_END && !(ret == Z_BUF_ERROR && produced == expected)) {
    error = where + " is damaged (" + (z->msg ? z->msg : "zlib error " + std::to_string(ret)) + ")";
  } else if (produced != expected) {
    error = where + " is damaged (it holds " + (produced > expected ? "more than " : "") + std::to_string(produced) +
            " bytes instead of " + std::to_string(expected) + ")";
  } else {
    out.resize(static_cast<std::size_t>(expected));
    // A chunk that decompressed correctly still goes through the running CRC.
    return CheckCrc(index, out, error);
  }
  return false;
}

// Decompresses every chunk in order into a temporary file, after which Read reads from that file;
// allowed only for data within FMaxWhole. Going in order, it also carries the CRC check through to
// the last chunk.
bool TDictzipFile::Spill() {
  if (FSpillFailed || FSize > FMaxWhole) return false;
  FSpillFailed = true;  // tried once only, whatever comes of it
  std::FILE* temp = TemporaryFile();
  if (!temp) return false;
  const std::uint32_t count = static_cast<std::uint32_t>(FChunkStart.size() - 1);
  std::string data, error;
  for (std::uint32_t i = 0; i < count; ++i) {
    // A damaged chunk is left for the read that needs it, to be reported as always.
    if (!InflateChunk(i, data, error) || std::fwrite(data.data(), 1, data.size(), temp) != data.size()) {
      std::fclose(temp);
      return false;
    }
  }
  if (std::fflush(temp) != 0) {
    std::fclose(temp);
    return false;
  }
  FTemp = temp;
  // Read no longer uses the cache once FTemp is set.
  FCache.clear();
  FCache.shrink_to_fit();
  return true;
}

// FUse counts calls, so each cached chunk's LastUse tells which was used longest ago. A chunk
// found in the cache still goes to CheckCrc, as it may have been decompressed ahead of the chunks
// before it and have just become the next one to check.
const std::string* TDictzipFile::Chunk(std::uint32_t index, std::string& error) {
  ++FUse;
  for (TChunk& c : FCache)
    if (c.Index == index) {
      c.LastUse = FUse;
      return CheckCrc(index, c.Data, error) ? &c.Data : nullptr;
    }
  TChunk* slot;
  if (FCache.size() < CacheChunks) {
    slot = &FCache.emplace_back();
  } else {
    // A full cache gives up the chunk used longest ago.
    slot = &*std::min_element(FCache.begin(), FCache.end(),
                              [](const TChunk& a, const TChunk& b) { return a.LastUse < b.LastUse; });
  }
  slot->Index = index;
  slot->LastUse = FUse;
  if (InflateChunk(index, slot->Data, error)) return &slot->Data;
  // A damaged chunk is not kept.
  slot->Index = UINT32_MAX;
  slot->Data.clear();
  return nullptr;
}

// The CRC of the whole data can only be built chunk after chunk from the first, so a chunk other
// than the next in that order passes unchecked; the sum is compared with the trailer once the last
// chunk is added.
bool TDictzipFile::CheckCrc(std::uint32_t index, const std::string& data, std::string& error) {
  if (index != FCheckedChunks) return true;
  FCheckedCrc = static_cast<std::uint32_t>(
      crc32(FCheckedCrc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
  ++FCheckedChunks;
  if (FCheckedChunks + 1 == FChunkStart.size() && FCheckedCrc != FCrc) {
    // Every later read fails the same way.
    FDamaged = FName + ": damaged compressed data (the CRC does not match the data)";
    error = FDamaged;
    return false;
  }
  return true;
}

bool TDictzipFile::Read(std::uint64_t offset, std::uint32_t size, std::string& out, std::string& error) {
  if (FFile < 0) {
    error = "no file is open";
    return false;
  }
  if (!FDamaged.empty()) {
    error = FDamaged;
    return false;
  }
  // Written as size > FSize - offset so that offset + size cannot overflow.
  if (offset > FSize || size > FSize - offset) {
    error = FName + ": offset " + std::to_string(offset) + " and size " + std::to_string(size) +
            " reach past the end of the data (" + std::to_string(FSize) + " bytes)";
    return false;
  }
  out.resize(size);
  if (FKind == TKind::Dictzip && !FTemp && size > 0) {
    // Reads that come back to chunks decompressed before, more than a few times over the
    // file, would decompress it many times: once, whole, costs less.
    const std::uint32_t count = static_cast<std::uint32_t>(FChunkStart.size() - 1);
    // The chunks the read spans: with 1000-byte chunks, offset 1990 and size 20 span chunks 1 and
    // 2.
    const std::uint32_t first = static_cast<std::uint32_t>(offset / FChunkLength);
    const std::uint32_t last = static_cast<std::uint32_t>((offset + size - 1) / FChunkLength);
    for (std::uint32_t i = first; i <= last; ++i) {
      bool cached = std::any_of(FCache.begin(), FCache.end(), [i](const TChunk& c) { return c.Index == i; });
      if (!cached && FInflated[i]) ++FRepeats;
    }
    // With 100 chunks, the whole data is spilled once more than 25 + 16 = 41 chunks have been
    // decompressed again.
    if (FRepeats > count / 4 + RepeatsBeforeSpill) Spill();
  }
  if (FKind != TKind::Dictzip || FTemp) {
    // Plain data comes from the file itself, gzip and spilled dictzip data from the temporary
    // file.
    const int fd = FTemp ? fileno(FTemp) : FFile;
    const std::int64_t got = ReadAt(fd, offset, out.data(), size);
    if (got != size) {
      error = FName + ": cannot read " + std::to_string(size) + " bytes at " + std::to_string(offset) + ": " +
              (got < 0 ? std::strerror(errno) : "the file has become shorter");
      return false;
    }
    return true;
  }
  std::size_t done = 0;
  while (done < size) {
    const std::uint64_t at = offset + done;
    const std::uint32_t index = static_cast<std::uint32_t>(at / FChunkLength);
    // Each pass copies what the read needs from one chunk, from the byte within it to the chunk's
    // end at most, then moves on to the next chunk.
    const std::size_t within = static_cast<std::size_t>(at % FChunkLength);
    const std::string* chunk = Chunk(index, error);
    if (!chunk) return false;
    const std::size_t n = std::min<std::size_t>(size - done, chunk->size() - within);
    std::memcpy(out.data() + done, chunk->data() + within, n);
    done += n;
  }
  return true;
}

// For plain and gzip data, only whether a file is open. For dictzip, decompresses in order the
// chunks the CRC has not yet covered, so that the sum is compared with the trailer; with no chunks
// there is nothing to check.
bool TDictzipFile::Verify(std::string& error) {
  if (FKind != TKind::Dictzip) return FFile >= 0;
  const std::uint32_t count = static_cast<std::uint32_t>(FChunkStart.size() - 1);
  if (!FDamaged.empty()) {
    error = FDamaged;
    return false;
  }
  if (count == 0) return true;
  while (FCheckedChunks < count)
    if (!Chunk(FCheckedChunks, error)) return false;
  return true;
}

}  // namespace tudien::formats
