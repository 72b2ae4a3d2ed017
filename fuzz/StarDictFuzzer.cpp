// The StarDict fuzz target: one input is the .ifo, .idx, .dict and .syn of a dictionary
// (the .idx and .dict named .gz and .dz when they are gzip). Every entry is read; what the
// reader yields must keep to its limits, and the data file must read the same in any order.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "FormatFiles.h"
#include "formats/StarDictReader.h"

namespace {

using namespace tudien::formats;

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The data file read whole, then backwards in pieces across the chunks, must give the same
// bytes; a read that fails must fail the same way each time.
void CheckDataFile(const std::string& path) {
  TDictzipFile file;
  std::string error;
  if (!file.Open(path, error) || file.Size() > (1u << 20)) return;
  std::string whole, piece;
  const bool ok = file.Read(0, static_cast<std::uint32_t>(file.Size()), whole, error);
  if (!ok) return;
  for (std::uint64_t end = file.Size(); end > 0;) {
    const std::uint64_t start = end > 97 ? end - 97 : 0;
    if (!file.Read(start, static_cast<std::uint32_t>(end - start), piece, error)) return;
    if (piece != whole.substr(start, end - start)) std::abort();
    end = start;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> files = tudien::fuzz::SplitFiles(data, size, 4);
  const std::string base = tudien::fuzz::FuzzFolder() + "/f";
  for (const char* old : {".idx", ".idx.gz", ".dict", ".dict.dz", ".syn"}) std::filesystem::remove(base + old);
  Write(base + ".ifo", files[0]);
  Write(base + (tudien::fuzz::IsGzip(files[1]) ? ".idx.gz" : ".idx"), files[1]);
  const std::string dict = base + (tudien::fuzz::IsGzip(files[2]) ? ".dict.dz" : ".dict");
  Write(dict, files[2]);
  if (!files[3].empty()) Write(base + ".syn", files[3]);

  std::string error;
  std::unique_ptr<TSourceReader> reader = OpenStarDict(base + ".ifo", error);
  if (!reader) {
    if (error.empty()) std::abort();
  } else {
    reader->OnProblem = [](const TReadProblem& p) {
      if (p.Place.empty() || p.What.empty()) std::abort();
    };
    (void)reader->SuggestedName();
    const std::size_t expected = reader->ExpectedCount();
    std::size_t count = 0;
    TSourceEntry e;
    while (reader->Next(e)) {
      ++count;
      std::size_t bytes = 0;
      for (const TSourceField& f : e.Fields) bytes += f.Data.size();
      if (e.Word.empty() || e.Word.size() > MaxWordSize || bytes > MaxFieldSize || e.Place.empty()) std::abort();
      if (!e.SynonymOf.empty() && !e.Fields.empty()) std::abort();
      tudien::fuzz::CheckFields(e.Fields);
    }
    if (count > expected || reader->Next(e)) std::abort();
  }
  CheckDataFile(dict);
  return 0;
}
