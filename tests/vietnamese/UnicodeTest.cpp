#include "vietnamese/Unicode.h"

#include <gtest/gtest.h>

#include <set>

#include "TestText.h"
#include "vietnamese/VniCode.h"

namespace tudien {
namespace {

using test::Bytes;

TEST(OneByteUnicode, EveryByteRoundTrips) {
  std::set<char32_t> seen;
  for (int b = 0; b < 256; ++b) {
    auto c = static_cast<unsigned char>(b);
    char32_t u = OneByteToUnicode(c);
    TEncoded back = UnicodeToOneByte(std::u32string(1, u));
    ASSERT_TRUE(back.Ok()) << b;
    // FF is only á's collation key: it shows as á and is stored as á.
    EXPECT_EQ(back.Bytes, std::string(1, static_cast<char>(c == 0xFF ? 0xA0 : c))) << b;
    if (c != 0xFF) {
      EXPECT_TRUE(seen.insert(u).second) << b;
    }
  }
}

TEST(OneByteUnicode, CapitalsOnPunctuation) {
  EXPECT_EQ(OneByteToUnicode('^'), U'Á');
  EXPECT_EQ(OneByteToUnicode('@'), U'Ỵ');
  EXPECT_EQ(OneByteToUnicode('{'), U'Ặ');
  // The bytes hold the capitals; the punctuation itself has no byte, so it is refused
  // rather than turned into a letter ("a@b.com" is no "aỴb.com").
  EXPECT_EQ(UnicodeToOneByte(U"Ỵ").Bytes, "@");
  for (char32_t c : std::u32string_view(U"@^`{|}~")) {
    TEncoded e = UnicodeToOneByte(std::u32string(1, c));
    EXPECT_FALSE(e.Ok()) << static_cast<char>(c);
    EXPECT_EQ(e.Unencodable, std::u32string(1, c));
  }
  // Every other ASCII character is itself.
  for (char32_t c = 0; c < 0x80; ++c) {
    if (OneByteToUnicode(static_cast<unsigned char>(c)) == c) {
      EXPECT_TRUE(UnicodeToOneByte(std::u32string(1, c)).Ok());
    }
  }
}

TEST(ComposeLatin, DecomposedVietnameseComposes) {
  const struct {
    std::u32string_view In, Out;
  } cases[] = {
      {U"Tie\u0302\u0301ng Vie\u0323\u0302t", U"Tiếng Việt"},  // marks in canonical order...
      {U"Vie\u0302\u0323t", U"Việt"},                            // ...and out of it
      {U"u\u031B\u0300", U"ừ"},
      {U"D\u0323", U"Ḍ"},
      {U"a\u0300\u0300", U"à\u0300"},  // a second grave stays a mark
      {U"\u0301a", U"\u0301a"},         // a mark with no letter before it
      {U"đ漢\u0303", U"đ漢\u0303"},
  };
  for (const auto& c : cases) EXPECT_EQ(ComposeLatin(std::u32string(c.In)), c.Out) << EncodeUtf8(c.In);
  // Precomposed letters stay as they are.
  for (int row = 0; row < VniLetterCount; ++row) {
    const char32_t letter = VniLetterToUnicode(row);
    EXPECT_EQ(ComposeLatin(std::u32string(1, letter)), std::u32string(1, letter));
  }
}

TEST(OneByteUnicode, ReportsWhatItCannotEncode) {
  TEncoded e = UnicodeToOneByte(U"a€b中");
  EXPECT_FALSE(e.Ok());
  EXPECT_EQ(e.Unencodable, U"€中");
  EXPECT_EQ(e.Bytes, "a?b?");
  EXPECT_FALSE(UnicodeToOneByte(U"ä").Ok());
  EXPECT_TRUE(UnicodeToOneByte(U"Tiếng Việt").Ok());
}

TEST(VniLetters, AreDistinctPrecomposedLetters) {
  std::set<char32_t> seen;
  for (int row = 0; row < VniLetterCount; ++row) {
    char32_t u = VniLetterToUnicode(row);
    EXPECT_TRUE(seen.insert(u).second) << row;
    EXPECT_TRUE(u < 0x80 || (u >= 0xC0 && u <= 0x1B0) || (u >= 0x1EA0 && u <= 0x1EF9)) << row;
    EXPECT_EQ(OneByteToUnicode(VniLetterTable[row].OneByte), u);
    EXPECT_EQ(TwoByteToUnicode(VniLetterTable[row].TwoByteForm()), std::u32string(1, u));
    EXPECT_EQ(UnicodeToTwoByte(std::u32string(1, u)).Bytes, VniLetterTable[row].TwoByteForm());
  }
}

TEST(TwoByteUnicode, EveryByteAndPairRoundTrips) {
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      std::string text = Bytes({a, b});
      TEncoded back = UnicodeToTwoByte(TwoByteToUnicode(text));
      ASSERT_TRUE(back.Ok()) << a << " " << b;
      ASSERT_EQ(back.Bytes, text) << a << " " << b;
    }
  }
}

TEST(TwoByteUnicode, Text) {
  EXPECT_EQ(TwoByteToUnicode("Tie\xE1ng Vie\xE4t"), U"Tiếng Việt");
  EXPECT_EQ(TwoByteToUnicode("\x93q\x94"), U"“q”");  // typographic quotes stay quotes
  EXPECT_EQ(TwoByteToUnicode("y\xEF"), U"y\xF0EF");     // no ỵ there: a stray mark
  TEncoded e = UnicodeToTwoByte(U"Đường 中");
  EXPECT_EQ(e.Bytes, "\xD1\xF6\xF4\xF8ng ?");
  EXPECT_EQ(e.Unencodable, U"中");
}

TEST(SymbolToUnicode, GlyphsInUse) {
  EXPECT_EQ(SymbolToUnicode(0xAC), U'✶');
  EXPECT_EQ(SymbolToUnicode('q'), U'❑');
  EXPECT_EQ(SymbolToUnicode('w'), U'♦');
  EXPECT_EQ(SymbolToUnicode(233), U'⬆');
  EXPECT_EQ(SymbolToUnicode(234), U'⬇');
  EXPECT_EQ(SymbolToUnicode(241), U'⇧');
  EXPECT_EQ(SymbolToUnicode('#'), char32_t{0xF023});
}

TEST(Utf8, RoundTripsAndRejectsBadInput) {
  std::u32string all;
  for (char32_t u = 1; u < 0x110000; u += (u < 0x800 ? 1 : 97))
    if (u < 0xD800 || u > 0xDFFF) all.push_back(u);
  EXPECT_EQ(DecodeUtf8(EncodeUtf8(all)), all);

  const std::pair<std::string, std::u32string> bad[] = {
      {"\xC0\xAF", U"\xFFFD\xFFFD"},          // overlong '/'
      {"\xED\xA0\x80", U"\xFFFD\xFFFD\xFFFD"},  // a surrogate
      {"\xE1\x80", U"\xFFFD\xFFFD"},          // truncated
      {"a\x80z", U"a\xFFFDz"},                // stray continuation
      {"\xF5\x80\x80\x80", U"\xFFFD\xFFFD\xFFFD\xFFFD"},
  };
  for (const auto& [in, out] : bad) EXPECT_EQ(DecodeUtf8(in), out);
  EXPECT_EQ(EncodeUtf8(U"\xD800"), "\xEF\xBF\xBD");
  EXPECT_EQ(EncodeUtf8(std::u32string{U'a', char32_t{0x110000}, U'\x10FFFF', U'z'}), "a\xEF\xBF\xBD\xF4\x8F\xBF\xBFz");
}

}  // namespace
}  // namespace tudien
