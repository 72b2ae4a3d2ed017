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
  // What the user types is what the code holds: '@' and Ỵ are one byte.
  EXPECT_EQ(UnicodeToOneByte(U"@").Bytes, "@");
  EXPECT_EQ(UnicodeToOneByte(U"Ỵ").Bytes, "@");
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
}

}  // namespace
}  // namespace tudien
