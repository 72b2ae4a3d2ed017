// Small StarDict and dictd dictionaries written byte by byte, for the readers' tests and
// the fuzzers' seeds.
#pragma once

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tudien::formats::fixtures {

inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string Be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
inline std::string Le16(std::uint32_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
inline std::string Le32(std::uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// Text that compresses somewhat, different at every offset.
inline std::string SampleText(std::size_t size) {
  std::string s;
  std::uint32_t x = 12345;
  while (s.size() < size) {
    x = x * 1103515245 + 12345;
    s += "word" + std::to_string(x >> 20) + (x & 0x100 ? "\n" : " ");
  }
  s.resize(size);
  return s;
}

// gzip with dictzip's chunk table: each chunk compressed on its own, ended by a full
// flush so that it can be inflated alone. `name` sets the header's file name.
inline std::string DictzipBytes(std::string_view data, std::uint32_t chunkLength = 1000, const std::string& name = "") {
  std::vector<std::string> packed;
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  for (std::size_t pos = 0; pos < data.size(); pos += chunkLength) {
    const std::string_view chunk = data.substr(pos, chunkLength);
    const bool last = pos + chunkLength >= data.size();
    std::string out(chunk.size() * 2 + 1024, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
    z.avail_in = static_cast<uInt>(chunk.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH);
    out.resize(out.size() - z.avail_out);
    packed.push_back(out);
  }
  deflateEnd(&z);
  const std::uint32_t count = static_cast<std::uint32_t>(packed.size());
  std::string extra = "RA" + Le16(6 + 2 * count) + Le16(1) + Le16(chunkLength) + Le16(count);
  for (const std::string& p : packed) extra += Le16(static_cast<std::uint32_t>(p.size()));
  std::string bytes = "\x1F\x8B\x08";
  bytes += static_cast<char>(name.empty() ? 4 : 4 | 8);
  bytes += std::string(4, '\0') + "\x02\x03" + Le16(static_cast<std::uint32_t>(extra.size())) + extra;
  if (!name.empty()) bytes += name + '\0';
  for (const std::string& p : packed) bytes += p;
  const auto crc = static_cast<std::uint32_t>(
      crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
  return bytes + Le32(crc) + Le32(static_cast<std::uint32_t>(data.size()));
}

// Where each chunk's compressed bytes begin in DictzipBytes' output without a name.
inline std::size_t DictzipDataStart(std::size_t chunks) { return 10 + 2 + 10 + 2 * chunks; }

// An ordinary gzip member, without a chunk table.
inline std::string GzipBytes(std::string_view data) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

// gzip of `size` zero bytes, made a MB at a time: a bomb of a thousand to one.
inline std::string GzipOfZeros(std::uint64_t size) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  const std::string zeros(1 << 20, '\0');
  std::string out, block(1 << 16, '\0');
  std::uint64_t left = size;
  int flush = Z_NO_FLUSH;
  do {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, zeros.size()));
    left -= n;
    flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    z.avail_in = static_cast<uInt>(n);
    do {
      z.next_out = reinterpret_cast<Bytef*>(block.data());
      z.avail_out = static_cast<uInt>(block.size());
      deflate(&z, flush);
      out.append(block.data(), block.size() - z.avail_out);
    } while (z.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&z);
  return out;
}

// A FIFO in place of the file at path.
inline void MakeFifo(const std::string& path) {
  std::filesystem::remove(path);
  mkfifo(path.c_str(), 0600);
}

enum class TCompression { None, Gzip, Dictzip };

inline std::string Compress(std::string_view data, TCompression c) {
  switch (c) {
    case TCompression::None: return std::string(data);
    case TCompression::Gzip: return GzipBytes(data);
    case TCompression::Dictzip: return DictzipBytes(data, 64);
  }
  return {};
}

struct TStarDict {
  struct TEntry {
    std::string Word, Data;
  };
  std::vector<TEntry> Entries;
  std::vector<std::pair<std::string, std::uint32_t>> Synonyms;  // word, index of its entry
  std::string SameTypes = "m";
  std::string BookName = "Small";
  bool Offsets64 = false;
  bool IdxGz = false;
  TCompression Dict = TCompression::Dictzip;
  long WordCount = -1;  // -1: the real count
  std::string IfoExtra;
  std::string Idx;  // when set, the .idx as it stands

  // The files' bytes: .ifo, .idx, .dict (as compressed) and .syn (empty when none).
  std::vector<std::string> Files() const {
    std::string idx, dict, syn;
    for (const TEntry& e : Entries) {
      idx += e.Word + '\0';
      if (Offsets64) idx += Be32(0);
      idx += Be32(static_cast<std::uint32_t>(dict.size())) + Be32(static_cast<std::uint32_t>(e.Data.size()));
      dict += e.Data;
    }
    if (!Idx.empty()) idx = Idx;
    for (const auto& [word, index] : Synonyms) syn += word + '\0' + Be32(index);
    std::string ifo = "StarDict's dict ifo file\nversion=" + std::string(Offsets64 ? "3.0.0" : "2.4.2") +
                      "\nbookname=" + BookName +
                      "\nwordcount=" + std::to_string(WordCount >= 0 ? WordCount : static_cast<long>(Entries.size())) +
                      "\nidxfilesize=" + std::to_string(idx.size()) + "\n";
    if (!Synonyms.empty()) ifo += "synwordcount=" + std::to_string(Synonyms.size()) + "\n";
    if (Offsets64) ifo += "idxoffsetbits=64\n";
    if (!SameTypes.empty()) ifo += "sametypesequence=" + SameTypes + "\n";
    ifo += IfoExtra;
    return {ifo, IdxGz ? GzipBytes(idx) : idx, Compress(dict, Dict), syn};
  }

  // Writes FOLDER/NAME.ifo and the others; returns the .ifo's path.
  std::string Write(const std::string& folder, const std::string& name = "dict") const {
    std::vector<std::string> f = Files();
    const std::string base = folder + "/" + name;
    WriteFile(base + ".ifo", f[0]);
    WriteFile(base + (IdxGz ? ".idx.gz" : ".idx"), f[1]);
    WriteFile(base + (Dict == TCompression::None ? ".dict" : ".dict.dz"), f[2]);
    if (!Synonyms.empty()) WriteFile(base + ".syn", f[3]);
    return base + ".ifo";
  }
};

inline std::string EncodeDictdNumber(std::uint64_t v) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string s;
  do {
    s.insert(s.begin(), digits[v & 63]);
    v >>= 6;
  } while (v);
  return s;
}

struct TDictd {
  struct TEntry {
    std::string Headword, Text, Original = {};  // Original: the fourth column, when set
  };
  std::vector<TEntry> Entries;
  TCompression Dict = TCompression::Dictzip;
  // Texts are laid out in the .dict in this order of entries (default: as listed).
  std::vector<std::size_t> Layout;

  std::vector<std::string> Files() const {
    std::vector<std::size_t> order = Layout;
    if (order.empty())
      for (std::size_t i = 0; i < Entries.size(); ++i) order.push_back(i);
    std::vector<std::pair<std::size_t, std::size_t>> place(Entries.size());
    std::string dict;
    for (std::size_t i : order) {
      place[i] = {dict.size(), Entries[i].Text.size()};
      dict += Entries[i].Text;
    }
    std::string index;
    for (std::size_t i = 0; i < Entries.size(); ++i) {
      index +=
          Entries[i].Headword + '\t' + EncodeDictdNumber(place[i].first) + '\t' + EncodeDictdNumber(place[i].second);
      if (!Entries[i].Original.empty()) index += '\t' + Entries[i].Original;
      index += '\n';
    }
    return {index, Compress(dict, Dict)};
  }

  std::string Write(const std::string& folder, const std::string& name = "dict") const {
    std::vector<std::string> f = Files();
    const std::string base = folder + "/" + name;
    WriteFile(base + ".index", f[0]);
    WriteFile(base + (Dict == TCompression::None ? ".dict" : ".dict.dz"), f[1]);
    return base + ".index";
  }
};

// A temporary folder removed at the end of its scope.
struct TTempFolder {
  std::string Path;
  TTempFolder() {
    std::string t = (std::filesystem::temp_directory_path() / "tudien-readers-XXXXXX").string();
    Path = mkdtemp(t.data()) ? t : std::string();
  }
  ~TTempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
};

}  // namespace tudien::formats::fixtures
