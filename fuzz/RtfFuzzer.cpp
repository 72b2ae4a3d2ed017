// The rich text fuzz target: any bytes are read as a document, which must come back the
// same through the writer and the reader; the exports must not fail either.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rtf/RtfDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tudien::rtf;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)IsRtf(bytes);
  TDocument document = ReadRtf(bytes);
  std::string written = WriteRtf(document);
  if (!(ReadRtf(written) == document)) std::abort();
  if (WriteRtf(ReadRtf(written)) != written) std::abort();
  (void)PlainText(document);
  (void)Html(document);
  return 0;
}
