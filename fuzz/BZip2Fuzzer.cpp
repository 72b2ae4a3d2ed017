// The bzip2 fuzz target. The first byte says what the rest is:
// - even: a stream, which the quick reader either declines or reads exactly as libbz2;
// - odd: a text, which libbz2 compresses at a level the byte gives and the quick reader
//   must read back.
#include <bzlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "store/BZip2Decoder.h"

namespace {

constexpr std::size_t Limit = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1), out;
  if (data[0] & 1) {
    std::string stream(rest.size() + rest.size() / 100 + 600, '\0');
    unsigned length = static_cast<unsigned>(stream.size());
    if (BZ2_bzBuffToBuffCompress(stream.data(), &length, rest.data(), static_cast<unsigned>(rest.size()),
                                 1 + data[0] / 2 % 9, 0, 0) != BZ_OK)
      std::abort();
    stream.resize(length);
    if (!tudien::bz2::DecodeStream(stream, out, Limit) || out != rest) std::abort();
    return 0;
  }
  if (!tudien::bz2::DecodeStream(rest, out, Limit)) return 0;
  std::string expected(Limit + 1, '\0');
  unsigned length = static_cast<unsigned>(expected.size());
  if (BZ2_bzBuffToBuffDecompress(expected.data(), &length, rest.data(), static_cast<unsigned>(rest.size()), 0, 0) !=
          BZ_OK ||
      length > Limit)
    std::abort();
  expected.resize(length);
  if (out != expected) std::abort();
  return 0;
}
