// Collation, case folding, tone and modifier tables of the one-byte VNI code,
// and the digit form that turns dictionary names into folder names.
#pragma once

#include <string>
#include <string_view>

namespace tudien {

// The letter numbering shared by the tables: tones 1 acute, 2 grave, 3 hook above,
// 4 tilde, 5 dot below; modifiers 1 circumflex, 2 horn, 3 breve, 4 bar.
inline constexpr int ToneCount = 5;

// Returns '<', '=' or '>'. Case is ignored; bytes outside the collation order are all
// equal to each other and sort before the space.
char CompareVnChar(unsigned char a, unsigned char b);
// Position by position, then the shorter text first.
char CompareVnText(std::string_view a, std::string_view b);

unsigned char FoldChar(unsigned char c);
std::string FoldText(std::string_view s);
// Folds the bytes before the terminating zero.
void FoldTextInPlace(char* p);
// The fold that matching needs: every letter, capital or small, to one byte. FoldChar
// is applied once, as the stored order was built with it, so it leaves the capital Á
// (5E) on the small á (A0) rather than on the key FF that á folds to.
unsigned char MatchFoldChar(unsigned char c);
std::string MatchFoldText(std::string_view s);

bool IsCollationChar(unsigned char c);
// The byte after c in the collation order; space when c is not in it, 0 after 'z'.
unsigned char NextCollationChar(unsigned char c);

// Drops leading and trailing spaces, squeezes inner runs to one space, and writes the
// collation key FF as the letter A0 it stands for.
std::string NormalizeWordSpaces(std::string_view s);

int ToneClass(unsigned char c);
int ModifierClass(unsigned char c);
unsigned char ApplyTone(unsigned char c, int tone);          // tone 1..5
unsigned char ApplyModifier(unsigned char c, int modifier);  // modifier 1..4
// '1'..'5' tone, '6' circumflex, '7' horn, '8' breve, '9' bar; other digits change nothing.
unsigned char ApplyAccentDigit(unsigned char c, unsigned char digit);

// "Tiếng Việt" <-> "Tie16ng Vie56t": each marked letter as its base letter and digits.
std::string ToDigitForm(std::string_view s);
std::string FromDigitForm(std::string_view s);

}  // namespace tudien
