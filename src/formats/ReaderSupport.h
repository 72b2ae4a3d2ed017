// What the StarDict and dictd readers share: their limits and the reading of their
// small files whole.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Dictzip.h"
#include "formats/SourceReader.h"

namespace tudien::formats {

// The largest entry text read: a StarDict entry's data (all its fields) or a dictd
// definition. A larger one is skipped and reported; nothing real comes near it, and a
// broken index would otherwise make the reader allocate whatever it says.
inline constexpr std::uint32_t MaxFieldSize = 8 * 1024 * 1024;
// StarDict keeps headwords below 256 bytes; dictd has no limit of its own, and the same
// serves it.
inline constexpr std::size_t MaxWordSize = 256;
// An index (.idx, .syn, dictd's .index) is held whole, with a table of where each entry
// begins: the largest real ones are a few tens of MB.
inline constexpr std::uint64_t MaxIndexSize = 256ull * 1024 * 1024;
// A data file compressed as plain gzip, without dictzip's chunk table, is inflated whole
// into a temporary file before it is read; past this it is refused, so that a few MB of
// file cannot fill the disk.
inline constexpr std::uint64_t MaxWholeGzipSize = 1024ull * 1024 * 1024;

inline std::string FileNameOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

inline bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// A whole index file, compressed or not, of at most `limit` bytes uncompressed; a
// compressed one is refused as soon as it inflates past the limit.
inline bool ReadWhole(const std::string& path, std::uint64_t limit, std::string& out, std::string& error) {
  TDictzipFile file;
  if (!file.Open(path, error, limit)) return false;
  return file.Read(0, static_cast<std::uint32_t>(file.Size()), out, error);
}

bool IsUtf8(std::string_view s);
std::string Latin1ToUtf8(std::string_view s);

// Problems found while opening, before the caller could set OnProblem: they are passed
// on at the first Next().
class TDeferredProblems {
 public:
  void Add(std::string place, std::string what) { FList.push_back({std::move(place), std::move(what)}); }
  template <typename F>
  void Flush(F report) {
    for (TReadProblem& p : FList) report(std::move(p.Place), std::move(p.What));
    FList.clear();
  }

 private:
  std::vector<TReadProblem> FList;
};

}  // namespace tudien::formats
