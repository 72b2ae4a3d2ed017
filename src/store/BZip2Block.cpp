#include "store/BZip2Block.h"

#include <bzlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace tudien {

EBZip2Error::EBZip2Error(int internalError)
    : std::runtime_error("Compression Error " + std::to_string(internalError)), FCode(internalError) {}

EBZCompressionError::EBZCompressionError(int result) : EBZip2Error("error " + std::to_string(result), result) {}

EBZDecompressionError::EBZDecompressionError(int result) : EBZip2Error("error " + std::to_string(result), result) {}

namespace {

// The library asks for the same few megabytes of tables for every stream; keeping the
// last freed blocks saves mapping and touching fresh pages for each small text.
class TBlockCache {
 public:
  ~TBlockCache() {
    for (auto& [size, p] : FFree) std::free(p);
  }
  void* Allocate(std::size_t size) {
    for (std::size_t i = 0; i < FFree.size(); ++i) {
      if (FFree[i].first == size) {
        void* p = FFree[i].second;
        FFree.erase(FFree.begin() + static_cast<std::ptrdiff_t>(i));
        return p;
      }
    }
    return std::malloc(size);
  }
  void Release(void* p, std::size_t size) {
    if (FFree.size() >= 8) {
      std::free(FFree.front().second);
      FFree.erase(FFree.begin());
    }
    FFree.emplace_back(size, p);
  }

 private:
  std::vector<std::pair<std::size_t, void*>> FFree;
};

thread_local TBlockCache GCache;

// The library hands back only the pointer, so each block carries its size in front.
constexpr std::size_t HeaderSize = 16;

void* Allocate(void*, int count, int size) {
  std::size_t n = static_cast<std::size_t>(count) * static_cast<std::size_t>(size);
  char* p = static_cast<char*>(GCache.Allocate(n + HeaderSize));
  if (!p) return nullptr;
  *reinterpret_cast<std::size_t*>(p) = n + HeaderSize;
  return p + HeaderSize;
}

void Release(void*, void* block) {
  if (!block) return;
  char* p = static_cast<char*>(block) - HeaderSize;
  GCache.Release(p, *reinterpret_cast<std::size_t*>(p));
}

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
