// The rich text fuzz target: any bytes are read as a document, which must come back the
// same through the writer and the reader, and read for their plain text alone must give
// the document's; the exports must not fail either. What the
// editor would show past its layout limits must keep to them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rtf/RtfDocument.h"
#include "rtf/RtfLimits.h"
#include "vietnamese/Unicode.h"

namespace {

using namespace tudien::rtf;

void CheckShown(const TDisplayText& shown) {
  if (PlainLayoutProblem(shown.Text)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)IsRtf(bytes);
  TDocument document = ReadRtf(bytes);
  std::string written = WriteRtf(document);
  if (!(ReadRtf(written) == document)) std::abort();
  if (WriteRtf(ReadRtf(written)) != written) std::abort();
  if (!(ReadRtf(WriteCompactRtf(document)) == document)) std::abort();
  (void)PlainText(document);
  (void)Html(document);
  // Read for its plain text alone, as searches read it, it gives the document's.
  if (ReadRtfPlain(bytes) != PlainUnicode(document)) std::abort();

  const TLayoutPlan plan = PlanLayout(document);
  if (plan.FormattedParagraphs > document.Paragraphs.size() || plan.FormattedCharacters > MaxShownCharacters)
    std::abort();
  if (plan.Problem)
    CheckShown(DisplayText(document, plan.FormattedParagraphs, MaxShownCharacters - plan.FormattedCharacters));
  // The same bytes as a plain entry in the one-byte code.
  if (!IsRtf(bytes)) {
    const std::u32string plain = tudien::OneByteToUnicode(bytes);
    if (PlainLayoutProblem(plain)) CheckShown(DisplayText(plain));
    if (PlainLayoutProblem(plain).has_value() != LayoutLimitProblem(bytes, false).has_value()) std::abort();
  }
  return 0;
}
