// The fuzz targets of the StarDict and dictd readers: one input holds the files of a small
// dictionary, written to a folder of the process's own before the reader opens them.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/MarkupText.h"
#include "formats/SourceReader.h"
#include "rtf/RtfLimits.h"

namespace tudien::fuzz {

// Input layout: `count` 16-bit little-endian lengths, then the files' bytes one after the
// other; a length past the end is cut.
inline std::vector<std::string> SplitFiles(const std::uint8_t* data, std::size_t size, std::size_t count) {
  std::vector<std::string> files(count);
  std::size_t pos = 2 * count;
  for (std::size_t f = 0; f < count; ++f) {
    std::size_t length = 2 * f + 1 < size ? (data[2 * f] | data[2 * f + 1] << 8) : 0;
    const std::size_t start = pos < size ? pos : size;
    length = length < size - start ? length : size - start;
    files[f].assign(reinterpret_cast<const char*>(data + start), length);
    pos = start + length;
  }
  return files;
}

inline std::string PackFiles(const std::vector<std::string>& files) {
  std::string header, body;
  for (const std::string& f : files) {
    const std::string bytes = f.substr(0, 0xFFFF);
    header += static_cast<char>(bytes.size() & 0xFF);
    header += static_cast<char>(bytes.size() >> 8);
    body += bytes;
  }
  return header + body;
}

inline bool IsGzip(const std::string& bytes) { return bytes.size() >= 2 && bytes[0] == '\x1F' && bytes[1] == '\x8B'; }

// A folder in memory when there is one, removed when the process ends.
inline const std::string& FuzzFolder() {
  static const std::string folder = [] {
    const std::string base =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
    std::string f = base + "/tudien-formats-fuzz-" + std::to_string(getpid());
    std::filesystem::create_directories(f);
    static std::string removeAtExit = f;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(removeAtExit, ec);
    });
    return f;
  }();
  return folder;
}

// A text through a markup converter: whatever the markup, the document keeps to the rich
// text reader's budget.
template <typename Convert>
void CheckMarkup(const std::string& text, Convert convert) {
  const rtf::TDocument doc = convert(text);
  std::size_t parts = 0, characters = 0;
  for (const rtf::TParagraph& p : doc.Paragraphs) {
    parts += 1 + p.Runs.size();
    for (const rtf::TRun& r : p.Runs) characters += r.Text.size() + r.Format.Link.size();
  }
  if (parts > rtf::MaxDocumentParts || characters > rtf::MaxDocumentCharacters) std::abort();
}

// Every field of an entry through the converter of its type; a plain one (all of dictd's)
// through each of them, as a file that says HTML where it means plain text would give it.
inline void CheckFields(const std::vector<formats::TSourceField>& fields) {
  for (const formats::TSourceField& f : fields) {
    if (f.Type == 'h' || f.Type == 'm') CheckMarkup(f.Data, formats::HtmlToDocument);
    if (f.Type == 'g' || f.Type == 'm') CheckMarkup(f.Data, formats::PangoToDocument);
    if (f.Type == 'x' || f.Type == 'm') CheckMarkup(f.Data, formats::XdxfToDocument);
  }
}

// The seed dictionaries of a target: "stardict" or "dictd".
int MakeSeeds(const std::string& target, const std::string& folder);

}  // namespace tudien::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
