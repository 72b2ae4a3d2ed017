// Entry texts are stored as single bzip2 streams; these write and read whole blocks in
// memory, through libbz2 and, for reading, a quicker reader of the streams it writes.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tudien {

// The library's own failure ("Compression Error %d" with its internal error number).
class EBZip2Error : public std::runtime_error {
 public:
  explicit EBZip2Error(int internalError);
  int Code() const { return FCode; }

 protected:
  EBZip2Error(const std::string& message, int code) : std::runtime_error(message), FCode(code) {}

 private:
  int FCode;
};

// A negative result of a compression call ("error %d").
class EBZCompressionError : public EBZip2Error {
 public:
  explicit EBZCompressionError(int result);
};

// A negative result of a decompression call ("error %d"), or a stream that ends before
// its end marker (BZ_UNEXPECTED_EOF, -7).
class EBZDecompressionError : public EBZip2Error {
 public:
  explicit EBZDecompressionError(int result);
};

// One complete stream with block size 9. Throws EBZCompressionError.
std::string CompressBlock(std::string_view in);

// Decompresses the stream at the start of `in` into `out`. Returns false, with `out`
// emptied, as soon as the text would be longer than `limit` bytes: a small hostile block
// cannot make it allocate more than that. Bytes after the end marker are ignored.
// `estimate`, when not 0, is the first capacity tried. Throws EBZDecompressionError on a
// damaged or unfinished stream.
bool DecompressBlock(std::string_view in, std::string& out, std::size_t limit, std::size_t estimate = 0);

}  // namespace tudien
