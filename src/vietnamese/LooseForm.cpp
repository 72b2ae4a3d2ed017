#include "vietnamese/LooseForm.h"

#include <algorithm>
#include <array>
#include <vector>

#include "vietnamese/LatinComposition.h"
#include "vietnamese/Unicode.h"

namespace tudien {

namespace {

struct TDecomposition {
  char32_t Composed, Base;
};

// The composition table read backwards: a precomposed letter to the letter it was built
// on. Following it repeatedly strips every mark (ặ -> ạ -> a).
const std::vector<TDecomposition>& Decompositions() {
  static const std::vector<TDecomposition> table = [] {
    std::vector<TDecomposition> t;
    t.reserve(std::size(latin::Compositions));
    for (const auto& c : latin::Compositions) t.push_back({c.Composed, c.Base});
    std::sort(t.begin(), t.end(),
              [](const TDecomposition& a, const TDecomposition& b) { return a.Composed < b.Composed; });
    return t;
  }();
  return table;
}

char32_t StripMarks(char32_t c) {
  const auto& table = Decompositions();
  for (;;) {
    auto it = std::lower_bound(table.begin(), table.end(), c,
                               [](const TDecomposition& d, char32_t v) { return d.Composed < v; });
    if (it == table.end() || it->Composed != c) return c;
    c = it->Base;
  }
}

// Simple lower case of the scripts a dictionary's words are likely to hold; other
// characters stay as they are.
char32_t LowerCase(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  if (c < 0xC0) return c;
  if (c <= 0xDE) return c == 0xD7 ? c : c + 0x20;  // Latin-1 capitals, not the sign ×
  if (c >= 0x100 && c <= 0x17F) {
    // Latin Extended-A pairs capital and small, even first, except for two stretches
    // that start on an odd code point, and ı ĸ ſ that have no partner here.
    if (c == 0x130) return 'i';
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
    if (c == 0x178) return 0xFF;
    return (c & 1) ? c : c + 1;
  }
  if (c == 0x1A0 || c == 0x1AF) return c + 1;                   // Ơ Ư, should a caller meet them unstripped
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;  // Greek
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;                // Cyrillic
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

bool IsCombiningMark(char32_t c) { return c >= 0x300 && c <= 0x36F; }

// Each byte's loose form as UTF-8, at most 3 bytes for what the one-byte code holds.
struct TVniLoose {
  char Bytes[4];
  unsigned char Length;
};

std::array<TVniLoose, 256> MakeVniTable() {
  std::array<TVniLoose, 256> table{};
  for (int b = 0; b < 256; ++b) {
    const char32_t loose = LooseChar(OneByteToUnicode(static_cast<unsigned char>(b)));
    if (loose == 0) continue;
    const std::string utf8 = EncodeUtf8(std::u32string(1, loose));
    const std::size_t n = std::min<std::size_t>(utf8.size(), 4);
    std::copy_n(utf8.begin(), n, table[b].Bytes);
    table[b].Length = static_cast<unsigned char>(n);
  }
  return table;
}

}  // namespace

char32_t LooseChar(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
  if (IsCombiningMark(c)) return 0;
  if (c == 0x110 || c == 0x111) return 'd';  // Đ đ: the bar is a modifier, not a letter
  return LowerCase(StripMarks(c));
}

std::u32string LooseForm(std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (char32_t c : text)
    if (char32_t loose = LooseChar(c)) out.push_back(loose);
  return out;
}

std::string LooseFormUtf8(std::string_view utf8) { return EncodeUtf8(LooseForm(DecodeUtf8(utf8))); }

void AppendLooseFormOfVniWord(std::string& out, std::string_view oneByteVni) {
  static const std::array<TVniLoose, 256> table = MakeVniTable();
  for (unsigned char b : oneByteVni) {
    const TVniLoose& loose = table[b];
    if (loose.Length == 1)
      out.push_back(loose.Bytes[0]);
    else
      out.append(loose.Bytes, loose.Length);
  }
}

std::string LooseFormOfVniWord(std::string_view oneByteVni) {
  std::string out;
  out.reserve(oneByteVni.size());
  AppendLooseFormOfVniWord(out, oneByteVni);
  return out;
}

}  // namespace tudien
