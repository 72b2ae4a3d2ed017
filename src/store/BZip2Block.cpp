#include "store/BZip2Block.h"

#include "store/BZip2Decoder.h"

#include <bzlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace tudien {

EBZip2Error::EBZip2Error(int internalError)
    : std::runtime_error("Compression Error " + std::to_string(internalError)), FCode(internalError) {}

EBZCompressionError::EBZCompressionError(int result) : EBZip2Error("error " + std::to_string(result), result) {}

EBZDecompressionError::EBZDecompressionError(int result) : EBZip2Error("error " + std::to_string(result), result) {}

namespace {

// The library asks for the same few megabytes of tables at the start of every stream and
// gives them all back at its end. Each thread keeps one region for them: a stream takes
// its blocks from the region's start, one after the other, and the region is used again
// by the next stream once all are back, so that no stream maps and touches fresh pages
// or searches for a free block. A request the region cannot hold goes to malloc, and the
// region grows to what the stream wanted when it is next empty.
class TArena {
 public:
  TArena() = default;
  TArena(const TArena&) = delete;
  TArena& operator=(const TArena&) = delete;
  ~TArena() { std::free(FRegion); }

  void* Allocate(std::size_t size) {
    const std::size_t n = (size + Align - 1) / Align * Align;
    if (FLive == 0) {
      FTop = 0;
      if (FWanted > FSize && FWanted <= MaxRegion) Grow();
      FWanted = 0;
    }
    FWanted += n;
    if (FRegion && n <= FSize - FTop) {
      void* p = FRegion + FTop;
      FTop += n;
      ++FLive;
      return p;
    }
    return std::malloc(size);
  }

  void Release(void* p) {
    if (!p) return;
    char* c = static_cast<char*>(p);
    if (FRegion && c >= FRegion && c < FRegion + FSize)
      --FLive;
    else
      std::free(p);
  }

 private:
  // Blocks as the library's tables need them, each on its own cache lines.
  static constexpr std::size_t Align = 64;
  // More than the largest stream asks for (about 7.6 MB at level 9).
  static constexpr std::size_t MaxRegion = 32 << 20;

  void Grow() {
    std::free(FRegion);
    FRegion = static_cast<char*>(std::aligned_alloc(Align, FWanted));
    FSize = FRegion ? FWanted : 0;
  }

  char* FRegion = nullptr;
  std::size_t FSize = 0, FTop = 0;
  std::size_t FLive = 0;    // blocks of the region not given back
  std::size_t FWanted = 0;  // what the streams since the region was last empty asked for
};

thread_local TArena GArena;

void* Allocate(void*, int count, int size) {
  return GArena.Allocate(static_cast<std::size_t>(count) * static_cast<std::size_t>(size));
}

void Release(void*, void* block) { GArena.Release(block); }

// Ends the stream whichever way the block is left.
struct TCompressGuard {
  bz_stream* S;
  ~TCompressGuard() { BZ2_bzCompressEnd(S); }
};
struct TDecompressGuard {
  bz_stream* S;
  ~TDecompressGuard() { BZ2_bzDecompressEnd(S); }
};

}  // namespace

std::string CompressBlock(std::string_view in) {
  bz_stream s{};
  s.bzalloc = Allocate;
  s.bzfree = Release;
  // Blocks of 100k per level: a text of a few hundred bytes sets up 100k, not 900k,
  // which halves the time of small texts; a text that fills level 9 compresses as before.
  const int level = static_cast<int>(std::min<std::size_t>(9, in.size() / 100000 + 1));
  int rc = BZ2_bzCompressInit(&s, level, 0, 0);
  if (rc != BZ_OK) throw EBZCompressionError(rc);
  TCompressGuard guard{&s};
  // The library's documented worst case: 1% more and 600 bytes; one call then suffices.
  std::string out(in.size() + in.size() / 100 + 600, '\0');
  s.next_in = const_cast<char*>(in.data());
  s.avail_in = static_cast<unsigned>(in.size());
  std::size_t done = 0;
  for (;;) {
    s.next_out = out.data() + done;
    s.avail_out = static_cast<unsigned>(out.size() - done);
    rc = BZ2_bzCompress(&s, BZ_FINISH);
    done = out.size() - s.avail_out;
    if (rc == BZ_STREAM_END) break;
    if (rc < 0) throw EBZCompressionError(rc);
    out.resize(out.size() + 256);
  }
  out.resize(done);
  return out;
}

bool DecompressBlock(std::string_view in, std::string& out, std::size_t limit, std::size_t estimate) {
  // The store's own streams take the quick reader; libbz2 has the last word on the rest.
  if (bz2::DecodeStream(in, out, limit)) return true;
  out.clear();
  bz_stream s{};
  s.bzalloc = Allocate;
  s.bzfree = Release;
  int rc = BZ2_bzDecompressInit(&s, 0, 0);
  if (rc != BZ_OK) throw EBZDecompressionError(rc);
  TDecompressGuard guard{&s};
  // One byte past the limit tells "too long" from "exactly the limit".
  const std::size_t cap = limit == SIZE_MAX ? limit : limit + 1;
  std::size_t step = std::max<std::size_t>((in.size() + 255) / 256 * 256, 256);
  out.resize(std::min(cap, estimate ? estimate : step * 4));
  s.next_in = const_cast<char*>(in.data());
  s.avail_in = static_cast<unsigned>(in.size());
  std::size_t done = 0;
  for (;;) {
    s.next_out = out.data() + done;
    s.avail_out = static_cast<unsigned>(out.size() - done);
    rc = BZ2_bzDecompress(&s);
    done = out.size() - s.avail_out;
    if (rc == BZ_STREAM_END) break;
    if (rc < 0) {
      out.clear();
      throw EBZDecompressionError(rc);
    }
    if (s.avail_out > 0 && s.avail_in == 0) {
      // Room left, nothing left to read, and no end marker: the stream is cut short.
      out.clear();
      throw EBZDecompressionError(BZ_UNEXPECTED_EOF);
    }
    if (done >= cap) {
      out.clear();
      return false;
    }
    out.resize(std::min(cap, std::max(out.size() * 2, out.size() + step)));
  }
  if (done > limit) {
    out.clear();
    return false;
  }
  out.resize(done);
  return true;
}

}  // namespace tudien
