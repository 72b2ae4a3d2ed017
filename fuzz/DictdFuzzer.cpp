// The dictd fuzz target: one input is the .index and .dict of a database (the .dict named
// .dict.dz when it is gzip). Every entry is read; what the reader yields must keep to its
// limits.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "FormatFiles.h"
#include "formats/DictdReader.h"

namespace {

using namespace tudien::formats;

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> files = tudien::fuzz::SplitFiles(data, size, 2);
  const std::string base = tudien::fuzz::FuzzFolder() + "/f";
  for (const char* old : {".dict", ".dict.dz"}) std::filesystem::remove(base + old);
  Write(base + ".index", files[0]);
  Write(base + (tudien::fuzz::IsGzip(files[1]) ? ".dict.dz" : ".dict"), files[1]);

  std::string error;
  std::unique_ptr<TSourceReader> reader = OpenDictd(base + ".index", error);
  if (!reader) {
    if (error.empty()) std::abort();
    return 0;
  }
  reader->OnProblem = [](const TReadProblem& p) {
    if (p.Place.empty() || p.What.empty()) std::abort();
  };
  (void)reader->SuggestedName();
  const std::size_t expected = reader->ExpectedCount();
  std::size_t count = 0;
  TSourceEntry e;
  while (reader->Next(e)) {
    ++count;
    // Latin-1 text at most doubles in UTF-8.
    if (e.Word.empty() || e.Word.size() > 2 * MaxWordSize || e.Fields.size() != 1 ||
        e.Fields[0].Data.size() > 2 * MaxFieldSize || e.Place.empty())
      std::abort();
    tudien::fuzz::CheckFields(e.Fields);
  }
  if (count > expected || reader->Next(e)) std::abort();
  // Numbers of the index decode to what they spell.
  std::uint64_t v = 0;
  if (DecodeDictdNumber(files[0].substr(0, 12), v)) {
    std::string back;
    for (std::uint64_t x = v; x; x >>= 6)
      back.insert(back.begin(), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[x & 63]);
    const std::string digits = files[0].substr(0, 12);
    const std::size_t first = digits.find_first_not_of('A');
    if (back != (first == std::string::npos ? "" : digits.substr(first))) std::abort();
  }
  return 0;
}
