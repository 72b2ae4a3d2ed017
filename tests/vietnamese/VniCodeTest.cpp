/*
 * Tests the VNI letter table and the conversions between its one-byte and two-byte forms. The
 * table is checked for duplicates and for exact coverage of the one-byte code. Single letters and
 * edge bytes are checked in each direction. A sweep over every pair of units checks that
 * converting to two bytes and back returns the text unchanged.
 */
#include "vietnamese/VniCode.h"

#include <gtest/gtest.h>

#include <set>

#include "TestText.h"

namespace tudien {
namespace {

using test::Bytes;
using test::Vn;

TEST(VniLetterTable, CoversTheOneByteCodeOnce) {
  std::set<unsigned char> oneByte;
  std::set<std::string> twoByte;
  for (const TVniLetter& l : VniLetterTable) {
    // insert().second is false for a value already in the set, so each one-byte code and each
    // two-byte form must belong to just one letter.
    EXPECT_TRUE(oneByte.insert(l.OneByte).second) << int(l.OneByte);
    EXPECT_TRUE(twoByte.insert(std::string(l.TwoByteForm())).second);
  }
  // Every byte from 0x80 to 0xFE must be some letter's one-byte code, while 0xFF is left to pass
  // through unchanged.
  for (int b = 0x80; b <= 0xFE; ++b) EXPECT_TRUE(oneByte.count(static_cast<unsigned char>(b))) << b;
  EXPECT_FALSE(oneByte.count(0xFF));
  // The capitals kept on ASCII punctuation, and the plain vowels.
  for (unsigned char c : std::string_view("^`|}~{@aeiouyAEIOUY")) EXPECT_TRUE(oneByte.count(c)) << c;
  // The 127 high bytes from 0x80 to 0xFE plus the 19 ASCII bytes listed above make 146, so the
  // table holds no other one-byte codes.
  EXPECT_EQ(oneByte.size(), 146u);
}

TEST(VniLetterTable, TwoByteForms) {
  struct {
    const char* Letter;
    std::string TwoByte;
  } cases[] = {
      {"á", "a\xF9"}, {"Á", "A\xD9"}, {"Ấ", "A\xC1"}, {"Ặ", "A\xCB"}, {"Í", "\xCD"},  {"Ỵ", "\xCE"},
      {"Đ", "\xD1"},  {"Ớ", "\xD4\xD9"}, {"ơ", "\xF4"}, {"ự", "\xF6\xEF"}, {"ỵ", "\xEE"}, {"ý", "y\xF9"},
      {"ẵ", "a\xFC"}, {"ệ", "e\xE4"}, {"ĩ", "\xF3"},  {"đ", "\xF1"},
  };
  for (const auto& c : cases) EXPECT_EQ(OneByteToTwoByte(Vn(c.Letter)), c.TwoByte) << c.Letter;
}

TEST(VniConversion, EdgeCases) {
  EXPECT_EQ(OneByteToTwoByte(Bytes({'T', 'i', 0x89, 'n', 'g'})), Bytes({'T', 'i', 'e', 0xE1, 'n', 'g'}));
  EXPECT_EQ(TwoByteToOneByte(Bytes({'T', 'i', 'e', 0xE1, 'n', 'g'})), Bytes({'T', 'i', 0x89, 'n', 'g'}));
  // The pair collapses into one byte, and the 'o' before it is kept rather than joined to the
  // pair.
  EXPECT_EQ(TwoByteToOneByte(Bytes({'o', 0xF4, 0xF9})), Bytes({'o', 0xF4}));  // F4 F9 is ớ
  // A lone mark byte with no letter before it has nothing to join, so it stays as it is.
  EXPECT_EQ(TwoByteToOneByte(Bytes({0xF9})), Bytes({0xF9}));
  EXPECT_EQ(OneByteToTwoByte("^"), Bytes({0x41, 0xD9}));
  // 0xFF is no letter's code, so it passes through unchanged.
  EXPECT_EQ(OneByteToTwoByte(Bytes({0xFF})), Bytes({0xFF}));
  EXPECT_EQ(TwoByteToOneByte(Bytes({'y', 0xEF})), Bytes({'y', 0xEF}));
  EXPECT_EQ(TwoByteToOneByte(""), "");
  EXPECT_EQ(TwoByteToOneByte("a"), "a");
}

// The two conversions are inverses on every pair of letters and ASCII bytes, so no
// letter's mark can be mistaken for part of its neighbour.
TEST(VniConversion, InversesOnEveryPair) {
  std::vector<std::string> units;
  for (int b = 1; b < 0x80; ++b) units.push_back(std::string(1, static_cast<char>(b)));
  // Units are every ASCII byte except NUL, then every letter's one-byte form: 127 + 146 = 273
  // units, so 74529 two-unit texts are checked.
  for (const TVniLetter& l : VniLetterTable) units.push_back(std::string(1, static_cast<char>(l.OneByte)));
  for (const auto& a : units) {
    for (const auto& b : units) {
      std::string text = a + b;
      ASSERT_EQ(TwoByteToOneByte(OneByteToTwoByte(text)), text) << int(static_cast<unsigned char>(a[0])) << " "
                                                                << int(static_cast<unsigned char>(b[0]));
    }
  }
}

}  // namespace
}  // namespace tudien
