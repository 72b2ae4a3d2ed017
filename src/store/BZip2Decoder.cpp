#include "store/BZip2Decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

namespace tudien::bz2 {

namespace {

constexpr int MaxGroups = 6;
constexpr int MaxAlphabet = 258;  // RUNA, RUNB, 255 moves and the end of the block
constexpr int MaxCodeLength = 20;
constexpr int MaxSelectors = 18002;  // what a block of 900k can use; libbz2 reads no more
constexpr int SymbolsPerSelector = 50;
constexpr std::uint32_t MaxRunBit = 1u << 21;  // libbz2's bound on a run of zeros
// Codes up to this long decode with one look-up; a few longer ones take the slow path.
// A block of few symbols, as most texts of a dictionary make, fills a table of fewer
// bits: filling the larger one would cost more than its symbols.
constexpr int TableBits = 10;
constexpr int SmallTableBits = 8;
constexpr std::uint32_t SmallBlockSelectors = 20;  // up to 1,000 symbols

// The stream's checksum: CRC-32 of polynomial 0x04C11DB7, most significant bit first,
// eight bytes a step.
struct TCrcTables {
  std::uint32_t T[8][256]{};
  constexpr TCrcTables() {
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n << 24;
      for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
      T[0][n] = c;
    }
    for (int k = 1; k < 8; ++k)
      for (std::uint32_t n = 0; n < 256; ++n) T[k][n] = (T[k - 1][n] << 8) ^ T[0][T[k - 1][n] >> 24];
  }
};
constexpr TCrcTables Crc;

std::uint32_t UpdateCrc(std::uint32_t crc, const unsigned char* p, std::size_t n) {
  for (; n >= 8; p += 8, n -= 8) {
    const std::uint32_t a =
        crc ^ (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]});
    crc = Crc.T[7][a >> 24] ^ Crc.T[6][(a >> 16) & 0xFF] ^ Crc.T[5][(a >> 8) & 0xFF] ^ Crc.T[4][a & 0xFF] ^
          Crc.T[3][p[4]] ^ Crc.T[2][p[5]] ^ Crc.T[1][p[6]] ^ Crc.T[0][p[7]];
  }
  for (; n > 0; ++p, --n) crc = (crc << 8) ^ Crc.T[0][(crc >> 24) ^ *p];
  return crc;
}

// Bits most significant first, from a 64-bit window. Past the input's end the window
// reads zeros, and taking them fails.
class TBits {
 public:
  explicit TBits(std::string_view in) : FAt(reinterpret_cast<const unsigned char*>(in.data())), FEnd(FAt + in.size()) {}

  // At least 57 bits in the window, where the input has them.
  void Fill() {
    while (FCount <= 56 && FAt < FEnd) {
      FWindow |= std::uint64_t{*FAt++} << (56 - FCount);
      FCount += 8;
    }
  }
  // The next n bits, 1 to 32, without taking them.
  std::uint32_t Peek(int n) const { return static_cast<std::uint32_t>(FWindow >> (64 - n)); }
  bool Skip(int n) {
    if (n > FCount) return false;
    FWindow <<= n;
    FCount -= n;
    return true;
  }
  // The next n bits, 1 to 32; false past the end.
  bool Read(int n, std::uint32_t& value) {
    if (FCount < n) Fill();
    value = Peek(n);
    return Skip(n);
  }

 private:
  const unsigned char* FAt;
  const unsigned char* FEnd;
  std::uint64_t FWindow = 0;
  int FCount = 0;
};

// One coding table of a block: canonical codes given by their lengths.
struct TCode {
  // By the next Bits bits: symbol << 5 | length, or 0 for a longer code or none.
  std::uint16_t Table[1u << TableBits];
  int Bits = TableBits;
  std::uint32_t First[MaxCodeLength + 1];  // the first code of each length
  std::uint32_t Count[MaxCodeLength + 1];
  std::uint32_t Start[MaxCodeLength + 1];  // where each length's symbols begin in Sorted
  std::uint16_t Sorted[MaxAlphabet];       // symbols by length, then by value
  int Longest = 0;

  // False for lengths that are no prefix code.
  bool Build(const std::uint8_t* length, int alphabet, int bits) {
    Bits = bits;
    std::fill(std::begin(Count), std::end(Count), 0u);
    for (int i = 0; i < alphabet; ++i) ++Count[length[i]];
    std::uint32_t code = 0, start = 0;
    Longest = 0;
    for (int n = 1; n <= MaxCodeLength; ++n) {
      First[n] = code;
      Start[n] = start;
      code += Count[n];
      start += Count[n];
      if (code > (1u << n)) return false;
      code <<= 1;
      if (Count[n]) Longest = n;
    }
    std::uint32_t at[MaxCodeLength + 1];
    std::copy(std::begin(Start), std::end(Start), at);
    for (int i = 0; i < alphabet; ++i) Sorted[at[length[i]]++] = static_cast<std::uint16_t>(i);
    std::fill(Table, Table + (1u << Bits), std::uint16_t{0});
    for (int n = 1; n <= std::min(Longest, Bits); ++n) {
      const int spread = Bits - n;
      for (std::uint32_t k = 0; k < Count[n]; ++k) {
        const auto entry = static_cast<std::uint16_t>(Sorted[Start[n] + k] << 5 | n);
        std::uint16_t* slot = Table + ((First[n] + k) << spread);
        std::fill(slot, slot + (1u << spread), entry);
      }
    }
    return true;
  }

  // The next symbol, or -1 for bits that are no code or lie past the input.
  int Decode(TBits& bits) const {
    bits.Fill();
    const std::uint16_t entry = Table[bits.Peek(Bits)];
    if (entry != 0) return bits.Skip(entry & 31) ? entry >> 5 : -1;
    for (int n = Bits + 1; n <= Longest; ++n) {
      const std::uint32_t k = bits.Peek(n) - First[n];
      if (k < Count[n]) return bits.Skip(n) ? Sorted[Start[n] + k] : -1;
    }
    return -1;
  }
};

// What one thread keeps between streams: the block's links, up to 900k of them, and the
// coding tables.
struct TWork {
  std::unique_ptr<std::uint32_t[]> Links;
  std::size_t LinkCapacity = 0;
  TCode Codes[MaxGroups];
  std::uint8_t Selectors[MaxSelectors];
  std::uint8_t Lengths[MaxAlphabet];

  std::uint32_t* LinksFor(std::size_t n) {
    if (LinkCapacity < n) {
      Links.reset(new std::uint32_t[n]);
      LinkCapacity = n;
    }
    return Links.get();
  }
};

// Moves the byte at `at` to the front of the list and returns it. Most moves are short,
// and a call to memmove for a few bytes costs more than the move.
std::uint8_t ToFront(std::uint8_t* list, int at) {
  const std::uint8_t b = list[at];
  if constexpr (std::endian::native == std::endian::little) {
    if (at < 8) {
      std::uint64_t word;
      std::memcpy(&word, list, 8);
      const std::uint64_t moved = at == 7 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * (at + 1))) - 1;
      word = (word & ~moved) | ((word << 8) & moved) | b;
      std::memcpy(list, &word, 8);
      return b;
    }
  }
  std::memmove(list + 1, list, static_cast<std::size_t>(at));
  list[0] = b;
  return b;
}

class TDecoder {
 public:
  TDecoder(std::string_view in, std::string& out, std::size_t limit, TWork& work)
      : FBits(in), FOut(out), FLimit(limit), FWork(work) {}

  bool Run() {
    std::uint32_t magic, level;
    if (!FBits.Read(24, magic) || magic != 0x425A68 /* "BZh" */ || !FBits.Read(8, level)) return false;
    if (level < '1' || level > '9') return false;
    FMaxBlock = (level - '0') * 100000;
    std::uint32_t combined = 0;
    for (;;) {
      std::uint32_t high, low, crc;
      if (!FBits.Read(24, high) || !FBits.Read(24, low) || !FBits.Read(32, crc)) return false;
      if (high == 0x177245 && low == 0x385090) {
        FOut.resize(FDone);
        return crc == combined;
      }
      if (high != 0x314159 || low != 0x265359) return false;
      if (!Block(crc)) return false;
      combined = ((combined << 1) | (combined >> 31)) ^ crc;
    }
  }

 private:
  bool Block(std::uint32_t crc) {
    std::uint32_t randomised, origin;
    // Randomised blocks come only from bzip2 0.9.0 and earlier.
    if (!FBits.Read(1, randomised) || randomised || !FBits.Read(24, origin)) return false;

    // The bytes in use, in order.
    std::uint8_t bytes[256];
    int inUse = 0;
    std::uint32_t ranges;
    if (!FBits.Read(16, ranges)) return false;
    for (int r = 0; r < 16; ++r) {
      if (!(ranges & (0x8000u >> r))) continue;
      std::uint32_t used;
      if (!FBits.Read(16, used)) return false;
      for (int b = 0; b < 16; ++b)
        if (used & (0x8000u >> b)) bytes[inUse++] = static_cast<std::uint8_t>(r * 16 + b);
    }
    if (inUse == 0) return false;
    const int alphabet = inUse + 2;

    std::uint32_t groups, selectors;
    if (!FBits.Read(3, groups) || groups < 2 || groups > MaxGroups) return false;
    if (!FBits.Read(15, selectors) || selectors < 1 || selectors > MaxSelectors) return false;
    std::uint8_t order[MaxGroups] = {0, 1, 2, 3, 4, 5};
    for (std::uint32_t s = 0; s < selectors; ++s) {
      std::uint32_t j = 0, bit;
      for (;;) {
        if (!FBits.Read(1, bit)) return false;
        if (!bit) break;
        if (++j >= groups) return false;
      }
      const std::uint8_t g = order[j];
      std::memmove(order + 1, order, j);
      order[0] = g;
      FWork.Selectors[s] = g;
    }

    for (std::uint32_t g = 0; g < groups; ++g) {
      std::uint32_t length, bit;
      if (!FBits.Read(5, length)) return false;
      for (int i = 0; i < alphabet; ++i) {
        for (;;) {
          if (length < 1 || length > MaxCodeLength) return false;
          if (!FBits.Read(1, bit)) return false;
          if (!bit) break;
          if (!FBits.Read(1, bit)) return false;
          length = bit ? length - 1 : length + 1;
        }
        FWork.Lengths[i] = static_cast<std::uint8_t>(length);
      }
      if (!FWork.Codes[g].Build(FWork.Lengths, alphabet, selectors <= SmallBlockSelectors ? SmallTableBits : TableBits))
        return false;
    }

    // The moves to front and runs of the first symbol, into the low bytes of the links.
    std::uint32_t* links = FWork.LinksFor(FMaxBlock);
    std::uint32_t counts[256] = {};
    std::uint8_t front[256] = {};
    std::memcpy(front, bytes, static_cast<std::size_t>(inUse));
    const int endOfBlock = inUse + 1;
    std::uint32_t n = 0, run = 0, runBit = 1;
    const TCode* code = nullptr;
    int left = 0;
    for (std::uint32_t selector = 0;;) {
      if (left == 0) {
        if (selector >= selectors) return false;
        code = &FWork.Codes[FWork.Selectors[selector++]];
        left = SymbolsPerSelector;
      }
      --left;
      const int symbol = code->Decode(FBits);
      if (symbol < 0) return false;
      if (symbol <= 1) {  // RUNA, RUNB: a digit of the run's length, in bijective base 2
        if (runBit >= MaxRunBit) return false;
        run += runBit << symbol;
        runBit <<= 1;
        continue;
      }
      if (run > 0) {
        if (run > FMaxBlock - n) return false;
        const std::uint8_t b = front[0];
        counts[b] += run;
        std::fill(links + n, links + n + run, b);
        n += run;
        run = 0;
        runBit = 1;
      }
      if (symbol == endOfBlock) break;
      if (n >= FMaxBlock) return false;
      const std::uint8_t b = ToFront(front, symbol - 1);
      ++counts[b];
      links[n++] = b;
    }
    if (origin >= n) return false;

    // Each byte's link to the one that follows it in the text.
    std::uint32_t next[256];
    for (std::uint32_t b = 0, sum = 0; b < 256; ++b) {
      next[b] = sum;
      sum += counts[b];
    }
    for (std::uint32_t i = 0; i < n; ++i) links[next[links[i] & 0xFF]++] |= i << 8;

    return Unfold(links, n, links[origin] >> 8, crc);
  }

  // Walks the links from the origin, undoing the runs of four and a count.
  bool Unfold(const std::uint32_t* links, std::uint32_t n, std::uint32_t at, std::uint32_t crc) {
    const std::size_t begin = FDone;
    if (FOut.size() < FDone + n) FOut.resize(FDone + n);
    auto* out = reinterpret_cast<unsigned char*>(FOut.data());
    std::size_t o = FDone;
    std::uint32_t last = 256;
    int same = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
      at = links[at];
      const std::uint32_t b = at & 0xFF;
      at >>= 8;
      if (same == 4) {
        // Room is kept for every link still to come; a count needs its own.
        const std::size_t need = o + b + (n - i - 1);
        if (o + b > FLimit) return false;
        if (need > FOut.size()) {
          FOut.resize(std::max(need, std::min(FOut.size() * 2, FLimit)));
          out = reinterpret_cast<unsigned char*>(FOut.data());
        }
        std::memset(out + o, static_cast<int>(last), b);
        o += b;
        same = 0;  // the next byte starts a run of its own
        continue;
      }
      if (b == last) {
        ++same;
      } else {
        last = b;
        same = 1;
      }
      out[o++] = static_cast<unsigned char>(b);
    }
    // Four alike always carry their count.
    if (same == 4 || o > FLimit) return false;
    FDone = o;
    return ~UpdateCrc(~0u, out + begin, o - begin) == crc;
  }

  TBits FBits;
  std::string& FOut;
  std::size_t FLimit;
  TWork& FWork;
  std::uint32_t FMaxBlock = 0;
  std::size_t FDone = 0;
};

}  // namespace

bool DecodeStream(std::string_view in, std::string& out, std::size_t limit) {
  thread_local std::unique_ptr<TWork> work;
  if (!work) work = std::make_unique<TWork>();
  out.clear();
  return TDecoder(in, out, limit, *work).Run();
}

}  // namespace tudien::bz2
