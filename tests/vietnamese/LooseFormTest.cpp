#include <gtest/gtest.h>

#include "vietnamese/LooseForm.h"
#include "vietnamese/Unicode.h"

namespace tudien {
namespace {

// Every Vietnamese vowel with each tone: none, grave, acute, hook above, tilde, dot below.
struct TVowelRow {
  std::u32string_view Lower, Upper;
  char32_t Modifier;  // the combining mark of the modifier, 0 for none
  char32_t Base;      // the loose form
};

constexpr char32_t Tones[] = {0, 0x300, 0x301, 0x309, 0x303, 0x323};

constexpr TVowelRow Vowels[] = {
    {U"aàáảãạ", U"AÀÁẢÃẠ", 0, 'a'}, {U"ăằắẳẵặ", U"ĂẰẮẲẴẶ", 0x306, 'a'}, {U"âầấẩẫậ", U"ÂẦẤẨẪẬ", 0x302, 'a'},
    {U"eèéẻẽẹ", U"EÈÉẺẼẸ", 0, 'e'}, {U"êềếểễệ", U"ÊỀẾỂỄỆ", 0x302, 'e'}, {U"iìíỉĩị", U"IÌÍỈĨỊ", 0, 'i'},
    {U"oòóỏõọ", U"OÒÓỎÕỌ", 0, 'o'}, {U"ôồốổỗộ", U"ÔỒỐỔỖỘ", 0x302, 'o'}, {U"ơờớởỡợ", U"ƠỜỚỞỠỢ", 0x31B, 'o'},
    {U"uùúủũụ", U"UÙÚỦŨỤ", 0, 'u'}, {U"ưừứửữự", U"ƯỪỨỬỮỰ", 0x31B, 'u'}, {U"yỳýỷỹỵ", U"YỲÝỶỸỴ", 0, 'y'},
};

// The 144 vowels of both cases and đ Đ, each with the loose form it must have.
std::vector<std::pair<char32_t, char32_t>> EveryLetter() {
  std::vector<std::pair<char32_t, char32_t>> letters;
  for (const TVowelRow& row : Vowels)
    for (std::size_t t = 0; t < std::size(Tones); ++t) {
      letters.push_back({row.Lower[t], row.Base});
      letters.push_back({row.Upper[t], row.Base});
    }
  letters.push_back({U'đ', 'd'});
  letters.push_back({U'Đ', 'd'});
  return letters;
}

TEST(LooseForm, EveryVietnameseLetter) {
  const auto letters = EveryLetter();
  ASSERT_EQ(letters.size(), 146u);
  for (const auto& [letter, base] : letters) {
    EXPECT_EQ(LooseForm(std::u32string(1, letter)), std::u32string(1, base)) << EncodeUtf8(std::u32string(1, letter));
    EXPECT_EQ(LooseChar(letter), base);
  }
}

TEST(LooseForm, DecomposedLettersAsPrecomposed) {
  for (const TVowelRow& row : Vowels)
    for (std::size_t t = 0; t < std::size(Tones); ++t)
      for (bool upper : {false, true}) {
        std::u32string decomposed(1, upper ? row.Base - 0x20 : row.Base);
        if (row.Modifier) decomposed += row.Modifier;
        if (Tones[t]) decomposed += Tones[t];
        const char32_t precomposed = upper ? row.Upper[t] : row.Lower[t];
        // The table above is right: the decomposed letter composes to it.
        ASSERT_EQ(ComposeLatin(decomposed), std::u32string(1, precomposed)) << EncodeUtf8(decomposed);
        EXPECT_EQ(LooseForm(decomposed), std::u32string(1, row.Base)) << EncodeUtf8(decomposed);
        // Marks in the other order, as some input methods type them.
        if (row.Modifier && Tones[t]) {
          std::u32string swapped = decomposed;
          std::swap(swapped[1], swapped[2]);
          EXPECT_EQ(LooseForm(swapped), std::u32string(1, row.Base)) << EncodeUtf8(swapped);
        }
      }
}

TEST(LooseForm, EveryLetterInTheOneByteCode) {
  for (const auto& [letter, base] : EveryLetter()) {
    const TEncoded vni = UnicodeToOneByte(std::u32string(1, letter));
    ASSERT_TRUE(vni.Ok()) << EncodeUtf8(std::u32string(1, letter));
    EXPECT_EQ(LooseFormOfVniWord(vni.Bytes), std::string(1, static_cast<char>(base)))
        << EncodeUtf8(std::u32string(1, letter));
  }
}

TEST(LooseForm, EveryByteOfTheOneByteCodeAsItsUnicode) {
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(LooseFormOfVniWord(byte), EncodeUtf8(LooseForm(OneByteToUnicode(byte)))) << b;
  }
}

struct TTextCase {
  std::string_view Text, Loose;
};

TEST(LooseForm, Texts) {
  constexpr TTextCase cases[] = {
      {"Tiếng Việt", "tieng viet"},
      {"ĐẶNG THỊ NGỌC", "dang thi ngoc"},
      {"người", "nguoi"},
      {"Tie\u0302\u0301ng Vie\u0323\u0302t", "tieng viet"},  // decomposed, marks in either order
      {"a-b 1,2 (x)?*", "a-b 1,2 (x)?*"},                    // what is no letter stays
      {"", ""},
      // Other Latin letters lose their marks too; letters with no plain base keep lower case.
      {"Café Ñandú Çà Ženský Ångström", "cafe nandu ca zensky angstrom"},
      {"Øre ÆØÅ Łódź ß", "øre æøa łodz ß"},
      {"ΣΟΦΙΑ Москва", "σοφια москва"},
      {"中文", "中文"},
  };
  for (const TTextCase& c : cases) EXPECT_EQ(LooseFormUtf8(c.Text), c.Loose) << c.Text;
}

TEST(LooseForm, AppendsToWhatIsThere) {
  std::string out = "x|";
  AppendLooseFormOfVniWord(out, UnicodeToOneByte(U"Việt").Bytes);
  EXPECT_EQ(out, "x|viet");
}

}  // namespace
}  // namespace tudien
