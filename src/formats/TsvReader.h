// The TSV line format (TsvFormat.h) as a source of entries, one a line.
#pragma once

#include <fstream>
#include <istream>
#include <string>

#include "formats/SourceReader.h"

namespace tudien::formats {

// Lines without a TAB are skipped and reported; empty lines are passed over, and a
// byte-order mark before the first word is dropped. Each entry has one 'm' field, its
// definition unescaped, and the place "NAME:LINE".
class TTsvReader : public TSourceReader {
 public:
  // A longer line ends the reading with an error: a definition is at most the store's
  // buffer, some MB escaped, and a file without line ends must not fill memory.
  static constexpr std::size_t MaxLineBytes = 64 * 1024 * 1024;

  // Reads the file at path; "-" reads stdin. Open() says whether it could be read.
  explicit TTsvReader(const std::string& path);
  // Reads in, naming it name in places.
  TTsvReader(std::istream& in, std::string name);

  bool Open() const { return FIn != nullptr; }
  bool Next(TSourceEntry& entry) override;
  std::string SuggestedName() const override { return {}; }
  std::size_t ExpectedCount() const override { return 0; }

  // The line number within a place this reader gave, or 0.
  static std::size_t LineOfPlace(const std::string& place);

 private:
  std::ifstream FFile;
  std::istream* FIn = nullptr;
  std::string FName;
  std::size_t FLine = 0;
  std::string FBuffer;
};

}  // namespace tudien::formats
