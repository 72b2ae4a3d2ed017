/*
 * Tests the byte-level Vietnamese text rules the store relies on: comparison of texts and single
 * bytes, case folding, the walk through the collation order, space squeezing, tone and modifier
 * classes, accents toggled by typed digits, the digit form and the matching fold. Several tests
 * loop over all 256 byte values or every row of VniLetterTable, checking a rule rather than single
 * values, so a change to one table entry fails wherever it breaks that rule. The byte meanings the
 * tests rely on (5E, A0, FF) are the ones their own comments give.
 */
#include "vietnamese/Collation.h"

#include <gtest/gtest.h>

#include "TestText.h"
#include "vietnamese/VniCode.h"

namespace tudien {
namespace {

using test::Bytes;
using test::Vn;

// Expected is '<', '=' or '>', the same char CompareVnText returns.
struct TCompareCase {
  std::string A, B;
  char Expected;
};

// Each case is also run reversed, with < and > swapped and = kept, so the order must be
// antisymmetric; a prefix sorts first ("ab" < "abc"), case is ignored, and digits and punctuation
// come before letters (";" < "?" < "a").
TEST(CompareVnText, OrdersByCollation) {
  const TCompareCase cases[] = {
      {"ab", "abc", '<'},      {"ABC", "abc", '='},       {"", "", '='},
      {Vn("a"), Vn("á"), '<'}, {Vn("ạ"), Vn("ă"), '<'},   {Vn("đ"), Vn("e"), '<'},
      {Vn("d"), Vn("đ"), '<'}, {Vn("ặ"), Vn("â"), '<'},   {Vn("ỵ"), Vn("z"), '<'},
      {Vn("ư"), Vn("v"), '<'}, {Vn("Ấ"), Vn("ấ"), '='},   {"abc", "ab", '>'},
      {"1", "a", '<'},         {"?", "a", '<'},           {";", "?", '<'},
      {Vn("Tiếng Việt"), Vn("tiếng việt"), '='},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareVnText(c.A, c.B), c.Expected) << test::Utf8(c.A) << " vs " << test::Utf8(c.B);
    char mirrored = c.Expected == '<' ? '>' : c.Expected == '>' ? '<' : '=';
    EXPECT_EQ(CompareVnText(c.B, c.A), mirrored);
  }
}

// '!' and '#' compare equal and both sort below ' ', and byte 5E does the same, yet it still
// differs from A0.
TEST(CompareVnChar, BytesOutsideTheOrderAreEqualAndFirst) {
  EXPECT_EQ(CompareVnChar('!', '#'), '=');
  EXPECT_EQ(CompareVnChar('!', ' '), '<');
  // Á sits on '^' and folds to A0, which is outside the order; only á itself is ranked.
  EXPECT_EQ(CompareVnChar(0x5E, ' '), '<');
  EXPECT_EQ(CompareVnChar(0x5E, '!'), '=');
  EXPECT_NE(CompareVnChar(0x5E, 0xA0), '=');
  EXPECT_EQ(CompareVnChar(0x80, 0xE3), '=');  // Ấ and ấ
}

// Starts at ' ' and follows NextCollationChar until it returns 0; 116 '<' steps mean 117 ranked
// bytes, the last being 'z'.
TEST(CompareVnText, IsATotalOrderOverTheCollationBytes) {
  // Consecutive letters of the order compare '<', so the stored indexes sort the same.
  unsigned char c = ' ';
  int steps = 0;
  for (unsigned char next = NextCollationChar(c); next != 0; c = next, next = NextCollationChar(c)) {
    EXPECT_EQ(CompareVnChar(c, next), '<') << int(c) << " " << int(next);
    ++steps;
  }
  EXPECT_EQ(steps, 116);
  EXPECT_EQ(c, 'z');
}

// One fold step per byte: 5E becomes A0, and A0 becomes FF, so folding twice differs from folding
// once for that letter.
TEST(FoldText, FoldsOnce) {
  EXPECT_EQ(FoldText(Bytes({0x5E})), Bytes({0xA0}));  // Á -> á
  EXPECT_EQ(FoldText(Bytes({0xA0})), Bytes({0xFF}));  // á -> its key
  EXPECT_EQ(FoldText(Vn("Đ")), Vn("đ"));
  EXPECT_EQ(FoldText(Vn("ĐƯỜNG Phố")), Vn("đường phố"));
  char buffer[] = "AbC";
  FoldTextInPlace(buffer);
  EXPECT_STREQ(buffer, "abc");
  char empty[] = "";
  FoldTextInPlace(empty);
  EXPECT_STREQ(empty, "");
}

// Case folding agrees with Unicode's lower case for every byte of the code.
char32_t UnicodeLower(char32_t u) {
  if (u >= 'A' && u <= 'Z') return u + 32;
  if (u >= 0xC0 && u <= 0xDD && u != 0xD7) return u + 32;
  switch (u) {
    case 0x102: case 0x110: case 0x128: case 0x168: case 0x1A0: return u + 1;
    case 0x1AF: return 0x1B0;
    default: break;
  }
  if (u >= 0x1EA0 && u <= 0x1EF9 && u % 2 == 0) return u + 1;
  return u;
}

// A0 and FF are skipped because folding moves A0 on to FF, not to a Unicode lower case; FF must
// map to itself.
TEST(FoldChar, MatchesUnicodeLowerCaseForEveryByte) {
  for (int b = 0; b < 256; ++b) {
    auto c = static_cast<unsigned char>(b);
    if (c == 0xA0 || c == 0xFF) continue;  // á and its key, checked above
    EXPECT_EQ(OneByteToUnicode(FoldChar(c)), UnicodeLower(OneByteToUnicode(c))) << b;
  }
  EXPECT_EQ(FoldChar(0xFF), 0xFF);
}

// 'a' is followed by FF and 'z' ends the order; FF is ranked while A0 and 'A' are not, so only
// folded bytes are in the order.
TEST(NextCollationChar, FollowsTheOrder) {
  EXPECT_EQ(NextCollationChar('a'), 0xFF);
  EXPECT_EQ(NextCollationChar('z'), 0);
  EXPECT_EQ(NextCollationChar('!'), ' ');
  EXPECT_EQ(NextCollationChar('9'), ';');
  EXPECT_EQ(NextCollationChar('?'), 'a');
  EXPECT_TRUE(IsCollationChar(0xFF));
  EXPECT_FALSE(IsCollationChar(0xA0));
  EXPECT_FALSE(IsCollationChar('A'));
}

// Runs of spaces shrink to one and both ends are trimmed, all-space gives empty, and FF is turned
// back into A0.
TEST(NormalizeWordSpaces, SqueezesAndTrims) {
  EXPECT_EQ(NormalizeWordSpaces("  ab   cd  "), "ab cd");
  EXPECT_EQ(NormalizeWordSpaces("    "), "");
  EXPECT_EQ(NormalizeWordSpaces(""), "");
  EXPECT_EQ(NormalizeWordSpaces("a b"), "a b");
  EXPECT_EQ(NormalizeWordSpaces(Bytes({'x', 0xFF, 'y'})), Bytes({'x', 0xA0, 'y'}));
}

// Classes are read from the folded byte: A0 folds to FF, class 0, while 5E folds to A0 and gets
// class 1; small and capital đ share modifier class 4.
TEST(Classes, LookAtTheFoldedByte) {
  EXPECT_EQ(ToneClass(0xA0), 0);  // á folds to its key, which is no letter
  EXPECT_EQ(ToneClass(0x5E), 1);
  EXPECT_EQ(ToneClass(static_cast<unsigned char>(Vn("ỵ")[0])), 5);
  EXPECT_EQ(ModifierClass(static_cast<unsigned char>(Vn("Ờ")[0])), 2);
  EXPECT_EQ(ModifierClass(static_cast<unsigned char>(Vn("đ")[0])), 4);
  EXPECT_EQ(ModifierClass(static_cast<unsigned char>(Vn("Đ")[0])), 4);
  EXPECT_EQ(ModifierClass(static_cast<unsigned char>(Vn("ẵ")[0])), 3);
  EXPECT_EQ(ModifierClass('d'), 0);
  EXPECT_EQ(ToneClass('x'), 0);
}

// Gives the modifier number ApplyModifier uses for each family: 1 for the Acirc, Ecirc and Ocirc
// families, 2 for Ohorn and Uhorn, 3 for Abreve, 0 otherwise.
int ModifierOfFamily(int family) {
  switch (family) {
    case vfAcirc: case vfEcirc: case vfOcirc: return 1;
    case vfOhorn: case vfUhorn: return 2;
    case vfAbreve: return 3;
    default: return 0;
  }
}

// For every byte, ApplyTone leaves non-vowels (no row, or a d row) unchanged; on a vowel it keeps
// case and family, and a tone already there is removed (0), any other is set. ApplyModifier, when
// it changes a byte, uses 4 only on d, D or class-4 bytes, and 1 to 3 only on vowels, keeping tone
// and case and toggling the modifier likewise.
TEST(AccentTables, FollowTheirRulesForEveryByte) {
  for (int b = 0; b < 256; ++b) {
    auto c = static_cast<unsigned char>(b);
    int row = OneByteRow(c);
    bool vowel = row >= 0 && !IsDRow(row);
    for (int t = 1; t <= 5; ++t) {
      unsigned char r = ApplyTone(c, t);
      if (!vowel) {
        EXPECT_EQ(r, c) << b;
        continue;
      }
      int rr = OneByteRow(r);
      ASSERT_GE(rr, 0);
      EXPECT_EQ(IsUpperRow(rr), IsUpperRow(row));
      EXPECT_EQ(FamilyOfRow(rr), FamilyOfRow(row));
      EXPECT_EQ(ToneOfRow(rr), ToneOfRow(row) == t ? 0 : t) << b << " tone " << t;
    }
    for (int m = 1; m <= 4; ++m) {
      unsigned char r = ApplyModifier(c, m);
      if (r == c) continue;
      int rr = OneByteRow(r);
      if (m == 4) {
        EXPECT_TRUE(c == 'd' || c == 'D' || ModifierClass(c) == 4) << b;
        continue;
      }
      ASSERT_GE(rr, 0);
      ASSERT_TRUE(vowel);
      EXPECT_EQ(ToneOfRow(rr), ToneOfRow(row));
      EXPECT_EQ(IsUpperRow(rr), IsUpperRow(row));
      EXPECT_EQ(ModifierOfFamily(FamilyOfRow(rr)), ModifierOfFamily(FamilyOfRow(row)) == m ? 0 : m) << b;
    }
  }
}

// Digits are applied in order, each toggling: a with 1 then 6 gives ấ, a with 1 twice gives a
// again, ă with 6 switches to â, and '0' or a non-vowel x change nothing.
TEST(AccentTables, ToggleAsTyped) {
  struct {
    const char* From;
    const char* Digits;
    const char* To;
  } cases[] = {
      {"a", "6", "â"}, {"â", "6", "a"}, {"ă", "6", "â"},  {"ơ", "6", "ô"}, {"ô", "7", "ơ"}, {"ơ", "7", "o"},
      {"â", "8", "ă"}, {"ă", "8", "a"}, {"u", "7", "ư"},  {"i", "6", "i"}, {"d", "9", "đ"}, {"Đ", "9", "D"},
      {"á", "1", "a"}, {"a", "16", "ấ"}, {"a", "11", "a"}, {"Ặ", "2", "Ằ"}, {"x", "1", "x"}, {"e", "0", "e"},
  };
  for (const auto& c : cases) {
    auto r = static_cast<unsigned char>(Vn(c.From)[0]);
    for (const char* d = c.Digits; *d; ++d) r = ApplyAccentDigit(r, static_cast<unsigned char>(*d));
    EXPECT_EQ(test::Utf8(std::string(1, static_cast<char>(r))), c.To) << c.From << "+" << c.Digits;
  }
}

// Each accented letter becomes its base letter, then a tone digit, then a modifier digit, as ấ to
// a16 and Ặ to A58; A0 passes through as it is.
TEST(DigitForm, RoundTrips) {
  struct {
    std::string Text, Digits;
  } cases[] = {
      {Vn("Tiếng Việt"), "Tie16ng Vie56t"},
      {Bytes({0xA0}), Bytes({0xA0})},
      {Vn("Á"), "A1"},
      {Vn("ấ"), "a16"},
      {Vn("ắ"), "a18"},
      {Vn("Ặ"), "A58"},
      {Vn("đ"), "d9"},
      {Vn("Ơ"), "O7"},
      {Vn("Từ điển Anh Việt"), "Tu27 d9ie36n Anh Vie56t"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToDigitForm(c.Text), c.Digits);
    EXPECT_EQ(FromDigitForm(c.Digits), c.Text);
  }
}

TEST(DigitForm, EveryLetterRoundTrips) {
  for (const TVniLetter& l : VniLetterTable) {
    std::string s(1, static_cast<char>(l.OneByte));
    EXPECT_EQ(FromDigitForm(ToDigitForm(s)), s) << int(l.OneByte);
  }
}

// A following 1 or 2 is dropped after any byte, even a space or x, but '0' stays.
TEST(FromDigitForm, ConsumesDigitsAfterAnyByte) {
  EXPECT_EQ(FromDigitForm("Bo 2"), "Bo ");
  EXPECT_EQ(FromDigitForm("x1"), "x");
  EXPECT_EQ(FromDigitForm("a0"), "a0");
  EXPECT_EQ(FromDigitForm(""), "");
}

// Matching folds every capital onto its small letter, Á (5E) included, and folding
// again changes nothing.
TEST(MatchFold, EveryCapitalMeetsItsSmallLetter) {
  // The table holds the small letters first and the capitals LettersPerCase rows later in the same
  // order, so row and row - LettersPerCase are one letter's two cases.
  for (int row = LettersPerCase; row < VniLetterCount; ++row) {
    const unsigned char upper = VniLetterTable[row].OneByte, lower = VniLetterTable[row - LettersPerCase].OneByte;
    EXPECT_EQ(MatchFoldChar(upper), MatchFoldChar(lower)) << row;
  }
  for (int c = 'A'; c <= 'Z'; ++c) EXPECT_EQ(MatchFoldChar(static_cast<unsigned char>(c)), c + 32);
  // Unlike FoldChar, which moves A0 on to FF, this fold changes nothing when applied a second
  // time, for every byte.
  for (int c = 0; c < 256; ++c) {
    const unsigned char f = MatchFoldChar(static_cast<unsigned char>(c));
    EXPECT_EQ(MatchFoldChar(f), f) << c;
  }
}

}  // namespace
}  // namespace tudien
