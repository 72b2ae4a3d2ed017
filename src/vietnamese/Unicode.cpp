#include "vietnamese/Unicode.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <unordered_map>
#include <utility>

#include "vietnamese/LatinComposition.h"
#include "vietnamese/VniCode.h"

namespace tudien {
namespace {

// The letters in the rows' order.
constexpr std::u32string_view LowerLetters =
    U"aáàảãạăắằẳẵặâấầẩẫậeéèẻẽẹêếềểễệiíìỉĩịoóòỏõọôốồổỗộơớờởỡợuúùủũụưứừửữựyýỳỷỹỵđ";
constexpr std::u32string_view UpperLetters =
    U"AÁÀẢÃẠĂẮẰẲẴẶÂẤẦẨẪẬEÉÈẺẼẸÊẾỀỂỄỆIÍÌỈĨỊOÓÒỎÕỌÔỐỒỔỖỘƠỚỜỞỠỢUÚÙỦŨỤƯỨỪỬỮỰYÝỲỶỸỴĐ";
static_assert(LowerLetters.size() == LettersPerCase && UpperLetters.size() == LettersPerCase);

constexpr unsigned char AcuteKey = 0xFF, LowerA_Acute = 0xA0;
constexpr char32_t PrivateUseBase = 0xF000;

// Windows-1252 for 80..9F; A0..BF are Latin-1 as they stand. 0 marks a hole.
constexpr std::array<char16_t, 32> Cp1252High{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr std::array<char32_t, 256> BuildOneByteUnicode() {
  std::array<char32_t, 256> u{};
  for (int c = 0; c < 256; ++c) u[c] = static_cast<char32_t>(c);
  for (int row = 0; row < VniLetterCount; ++row)
    u[VniLetterTable[row].OneByte] = row < LettersPerCase ? LowerLetters[row] : UpperLetters[row - LettersPerCase];
  u[AcuteKey] = u[LowerA_Acute];
  return u;
}
constexpr std::array<char32_t, 256> OneByteUnicode = BuildOneByteUnicode();

char32_t StrayTwoByteToUnicode(unsigned char c) {
  if (c < 0x80) return c;
  if (c < 0xA0) return Cp1252High[c - 0x80] ? Cp1252High[c - 0x80] : PrivateUseBase + c;
  if (c < 0xC0) return c;
  return PrivateUseBase + c;
}

struct TReverseMaps {
  std::unordered_map<char32_t, unsigned char> OneByte;
  std::unordered_map<char32_t, int> LetterRow;
  std::unordered_map<char32_t, unsigned char> StrayTwoByte;
};

const TReverseMaps& ReverseMaps() {
  static const TReverseMaps maps = [] {
    TReverseMaps m;
    // The code keeps some capitals on ASCII punctuation (Ỵ on @, Á on ^, ...): those
    // bytes hold the letters, and the punctuation itself has no byte.
    for (int c = 0; c < 0x80; ++c)
      if (OneByteUnicode[c] == static_cast<char32_t>(c))
        m.OneByte[static_cast<char32_t>(c)] = static_cast<unsigned char>(c);
    for (int row = 0; row < VniLetterCount; ++row) {
      char32_t u = VniLetterToUnicode(row);
      m.OneByte[u] = VniLetterTable[row].OneByte;
      m.LetterRow[u] = row;
    }
    for (int c = 0x80; c < 0x100; ++c) {
      int row = -1;
      char two[1] = {static_cast<char>(c)};
      if (MatchTwoByteLetter(std::string_view(two, 1), row) == 0)
        m.StrayTwoByte[StrayTwoByteToUnicode(static_cast<unsigned char>(c))] = static_cast<unsigned char>(c);
    }
    return m;
  }();
  return maps;
}

template <typename Lookup>
TEncoded Encode(std::u32string_view text, Lookup lookup) {
  TEncoded e;
  e.Bytes.reserve(text.size());
  for (char32_t u : text) {
    if (!lookup(u, e.Bytes)) {
      e.Bytes.push_back('?');
      e.Unencodable.push_back(u);
    }
  }
  return e;
}

}  // namespace

std::u32string ComposeLatin(std::u32string text) {
  // Most text holds no combining mark at all, and is composed as it stands.
  if (std::none_of(text.begin(), text.end(), [](char32_t c) { return c >= 0x300 && c <= 0x36F; })) return text;
  auto markClass = [](char32_t c) -> unsigned {
    if (c < 0x300 || c > 0x36F) return 0;
    auto it = std::lower_bound(std::begin(latin::MarkClasses), std::end(latin::MarkClasses), c,
                               [](const latin::TMarkClass& m, char32_t v) { return m.Mark < v; });
    return it != std::end(latin::MarkClasses) && it->Mark == c ? it->Class : 0;
  };
  auto compose = [](char32_t base, char32_t mark) -> char32_t {
    auto it = std::lower_bound(std::begin(latin::Compositions), std::end(latin::Compositions),
                               std::pair{base, mark}, [](const latin::TComposition& c, std::pair<char32_t, char32_t> v) {
                                 return c.Base != v.first ? c.Base < v.first : c.Mark < v.second;
                               });
    return it != std::end(latin::Compositions) && it->Base == base && it->Mark == mark ? it->Composed : 0;
  };
  // Canonical order: each run of marks sorted by class, stably.
  for (std::size_t i = 0; i < text.size();) {
    std::size_t j = i;
    while (j < text.size() && markClass(text[j]) != 0) ++j;
    if (j - i > 1)
      std::stable_sort(text.begin() + static_cast<std::ptrdiff_t>(i), text.begin() + static_cast<std::ptrdiff_t>(j),
                       [&](char32_t a, char32_t b) { return markClass(a) < markClass(b); });
    i = j == i ? i + 1 : j;
  }
  // Each mark joins the last starter unless a mark of the same or a higher class that
  // stayed apart stands between them.
  std::u32string result;
  result.reserve(text.size());
  std::size_t starter = std::u32string::npos;
  unsigned lastClass = 0;
  for (char32_t c : text) {
    const unsigned cls = markClass(c);
    if (starter != std::u32string::npos && cls != 0 && (lastClass == 0 || lastClass < cls)) {
      if (char32_t composed = compose(result[starter], c)) {
        result[starter] = composed;
        continue;
      }
    }
    if (cls == 0) {
      starter = result.size();
      lastClass = 0;
    } else {
      lastClass = cls;
    }
    result.push_back(c);
  }
  return result;
}

char32_t VniLetterToUnicode(int row) {
  return row < LettersPerCase ? LowerLetters[row] : UpperLetters[row - LettersPerCase];
}

char32_t OneByteToUnicode(unsigned char c) { return OneByteUnicode[c]; }

std::u32string OneByteToUnicode(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (unsigned char c : text) out.push_back(OneByteUnicode[c]);
  return out;
}

TEncoded UnicodeToOneByte(std::u32string_view text) {
  const auto& map = ReverseMaps().OneByte;
  // One byte a character, '?' for one the code lacks: written in place, since the search
  // index takes every text through here.
  TEncoded e;
  e.Bytes.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t u = text[i];
    if (u < 0x80 && OneByteUnicode[u] == u) {
      e.Bytes[i] = static_cast<char>(u);
      continue;
    }
    auto it = map.find(u);
    if (it == map.end()) {
      e.Bytes[i] = '?';
      e.Unencodable.push_back(u);
    } else {
      e.Bytes[i] = static_cast<char>(it->second);
    }
  }
  return e;
}

std::u32string TwoByteToUnicode(std::string_view text) {
  // ASCII bytes that stand for themselves when no mark follows: most of a text, taken
  // without the search for a letter.
  static const std::array<bool, 0x80> plain = [] {
    std::array<bool, 0x80> a{};
    for (int c = 0; c < 0x80; ++c) {
      const char byte = static_cast<char>(c);
      int row = -1;
      const int n = MatchTwoByteLetter(std::string_view(&byte, 1), row);
      a[c] = (n == 0 ? StrayTwoByteToUnicode(static_cast<unsigned char>(c)) : VniLetterToUnicode(row)) ==
             static_cast<char32_t>(c);
    }
    return a;
  }();
  // Never more characters than bytes.
  std::u32string out(text.size(), U'\0');
  std::size_t k = 0;
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text[0]);
    // A byte from C0 on may be a mark that makes a letter with the byte before.
    if (c < 0x80 && plain[c] && (text.size() == 1 || static_cast<unsigned char>(text[1]) < 0xC0)) {
      out[k++] = c;
      text.remove_prefix(1);
      continue;
    }
    int row = -1;
    int n = MatchTwoByteLetter(text, row);
    if (n == 0) {
      out[k++] = StrayTwoByteToUnicode(c);
      n = 1;
    } else {
      out[k++] = VniLetterToUnicode(row);
    }
    text.remove_prefix(n);
  }
  out.resize(k);
  return out;
}

TEncoded UnicodeToTwoByte(std::u32string_view text) {
  const TReverseMaps& maps = ReverseMaps();
  return Encode(text, [&maps](char32_t u, std::string& out) {
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
      return true;
    }
    if (auto it = maps.LetterRow.find(u); it != maps.LetterRow.end()) {
      out.append(VniLetterTable[it->second].TwoByteForm());
      return true;
    }
    if (auto it = maps.StrayTwoByte.find(u); it != maps.StrayTwoByte.end()) {
      out.push_back(static_cast<char>(it->second));
      return true;
    }
    return false;
  });
}

char32_t KeyEntryToUnicode(int entry) {
  switch (entry) {
    case KeyEntryLowerD: return U'd';
    case KeyEntryLowerDBar: return U'đ';
    case KeyEntryUpperD: return U'D';
    case KeyEntryUpperDBar: return U'Đ';
    default: break;
  }
  if (entry < 0 || entry >= KeyTableEntries) return 0;
  return entry < KeyFamilyEntries ? LowerLetters[entry] : UpperLetters[entry - KeyFamilyEntries];
}

char32_t KeyLetterToUnicode(TCharSet set, std::string_view letter) {
  int entry = FindKeyEntry(LetterTableOf(set), letter);
  return entry < 0 ? 0 : KeyEntryToUnicode(entry);
}

char32_t SymbolToUnicode(unsigned char c) {
  switch (c) {
    case 'l': return U'●';
    case 'n': return U'■';
    case 'q': return U'❑';
    case 'u': return U'◆';
    case 'v': return U'❖';
    case 'w': return U'♦';  // black medium diamond; the suit's diamond is in common fonts
    case 0x9F: return U'•';
    case 0xA7: return U'▪';
    case 0xAC: return U'✶';
    case 0xD8: return U'➢';
    case 0xE8: return U'➔';
    case 0xE9: return U'⬆';  // heavy upwards arrow: the ruler's left indent
    case 0xEA: return U'⬇';  // heavy downwards arrow: the ruler's first-line indent
    case 0xF0: return U'⇨';
    case 0xF1: return U'⇧';  // the ruler's right indent
    case 0xFC: return U'✓';
    default: return c == ' ' ? U' ' : PrivateUseBase + c;
  }
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    unsigned char c = p[i];
    if (c < 0x80) {
      // A run of ASCII, most of most texts, goes in at once.
      std::size_t end = i + 1;
      while (end < n && p[end] < 0x80) ++end;
      out.append(p + i, p + end);
      i = end;
      continue;
    }
    int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    char32_t u = len == 4 ? c & 0x07 : len == 3 ? c & 0x0F : c & 0x1F;
    bool ok = len != 0 && c < 0xF5 && i + len <= n;
    for (int k = 1; ok && k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) ok = false;
      else u = (u << 6) | (p[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    constexpr char32_t Least[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (ok && (u < Least[len] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF))) ok = false;
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(u);
    i += len;
  }
  return out;
}

std::string EncodeUtf8(std::u32string_view text) {
  // Sized first, then written in place: the texts of a dictionary pass through here.
  std::size_t size = 0;
  for (char32_t u : text) size += u < 0x80 ? 1 : u < 0x800 ? 2 : u < 0x10000 || u > 0x10FFFF ? 3 : 4;
  std::string out(size, '\0');
  char* p = out.data();
  for (char32_t u : text) {
    if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
    if (u < 0x80) {
      *p++ = static_cast<char>(u);
    } else if (u < 0x800) {
      *p++ = static_cast<char>(0xC0 | (u >> 6));
      *p++ = static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
      *p++ = static_cast<char>(0xE0 | (u >> 12));
      *p++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      *p++ = static_cast<char>(0x80 | (u & 0x3F));
    } else if (u <= 0x10FFFF) {
      *p++ = static_cast<char>(0xF0 | (u >> 18));
      *p++ = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
      *p++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      *p++ = static_cast<char>(0x80 | (u & 0x3F));
    } else {
      *p++ = '\xEF';
      *p++ = '\xBF';
      *p++ = '\xBD';
    }
  }
  return out;
}

}  // namespace tudien
