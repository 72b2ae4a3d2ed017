/*
 * Turns typed characters into composed Vietnamese letters through a small state machine over Armed
 * and PrevLetter. A composable ASCII letter arms it. An accent key, numbered by TAccentKey, then
 * composes PrevLetter through ComposeLetter, which moves inside the current character set's key
 * table: tone keys pick a form within the family, and modifier keys shift the family by
 * ModifierDelta. The result lists the erasing and retyping messages and the byte that replaces the
 * typed one. PrevLetter becomes the composed letter, so further accent keys keep working on it
 * until a non-accent key disarms the engine.
 */
#include "vietnamese/Keyboard.h"

#include "vietnamese/VniCode.h"

namespace tudien {
namespace {

// Larger than any real move, so it cannot be mistaken for one.
constexpr int NoMove = 99;

// Families to move for circumflex, horn and breve; NoMove where the accent does not
// apply. The keyboard never removes a mark, so a repeated accent moves by 0.
constexpr std::array<std::array<int, 3>, VowelFamilyCount> ModifierDelta{{
    {+2, NoMove, +1},          // a
    {+1, NoMove, 0},           // ă
    {0, NoMove, -1},           // â
    {+1, NoMove, NoMove},      // e
    {0, NoMove, NoMove},       // ê
    {NoMove, NoMove, NoMove},  // i
    {+1, +2, NoMove},          // o
    {0, +1, NoMove},           // ô
    {-1, 0, NoMove},           // ơ
    {NoMove, +1, NoMove},      // u
    {NoMove, 0, NoMove},       // ư
    {NoMove, NoMove, NoMove},  // y
}};

bool IsComposable(unsigned char c) {
  // Clearing bit 0x20 makes the lower-case letters match too, e.g. 'a' (0x61) becomes 'A' (0x41).
  switch (c & ~0x20) {  // ASCII upper case; other bytes never match
    case 'A': case 'D': case 'E': case 'I': case 'O': case 'U': case 'Y': return c < 0x80;
    default: return false;
  }
}

}  // namespace

// Rebuild must run here so AccentNumber has its lookup string from the start.
TAccentKey::TAccentKey() : FKeys{'1', '2', '3', '4', '5', '6', '7', '8', '9'} { Rebuild(); }

void TAccentKey::SetKey(TAccent accent, char key) {
  // Index accent-1 because acNone has no key; an out-of-range accent or an unchanged key leaves
  // everything as it is.
  if (accent < acAcute || accent > acBar || FKeys[accent - 1] == key) return;
  FKeys[accent - 1] = key;
  Rebuild();
}

void TAccentKey::Rebuild() { FAccentKeys.assign(FKeys.begin(), FKeys.end()); }

// find takes the first occurrence, so a key shared by two accents gives the lower number; the +1
// leaves 0 for no accent.
int TAccentKey::AccentNumber(char c) const {
  auto p = FAccentKeys.find(c);
  return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

void TKeyEngine::SetCharSet(TCharSet set) {
  if (set == Other) set = VniAscii;
  FCharSet = set;
  FKeyTable = &LetterTableOf(set);
}

std::string TKeyEngine::ComposeLetter(std::string_view prev, int k, int* entry) const {
  const TKeyTable& table = *FKeyTable;
  int found = FindKeyEntry(table, prev);
  int result = -1;
  if (found >= 0) {
    // Only the bar applies to d, and any other accent makes no letter. The entry after d is đ (144
    // to 145, 146 to 147).
    if (prev[0] == 'D' || prev[0] == 'd') {
      // Only the bar applies to d; the result is the letter after it, đ or Đ.
      if (k == acBar && found + 1 < KeyTableEntries) {
        if (entry) *entry = found + 1;
        return std::string(1, static_cast<char>(table[found + 1][0]));
      }
    } else if (found < 2 * KeyFamilyEntries) {
      // Example: found 80 is upper case (72 or more), family (80 / 6) % 12 = 1, form 2. An acute
      // then gives 72 + 6 + 1 = 79. A tone key sets the form outright, so repeating it leaves the
      // tone as it is.
      const int family = (found / 6) % VowelFamilyCount;
      const int form = found % 6;
      const int caseBase = found < KeyFamilyEntries ? 0 : KeyFamilyEntries;
      if (k >= acAcute && k <= acDot) {
        result = caseBase + family * 6 + k;
      } else if (k >= acCircumflex && k <= acBreve) {
        // A modifier keeps the form and moves the family: 'o' at 36 (family 6) with the horn moves
        // +2 to 48, ơ with tone 0.
        int delta = ModifierDelta[family][k - acCircumflex];
        if (delta != NoMove) result = caseBase + (family + delta) * 6 + form;
      }
    }
  }
  if (result < 0) return {};
  if (entry) *entry = result;
  return std::string(KeyEntryBytes(table[result]));
}

TKeyResult TKeyEngine::HandleTypedChar(unsigned char c) {
  TKeyResult r;
  r.Typed = c;
  // Not armed: the byte is only remembered, and a composable letter arms the engine.
  if (!Armed) {
    PrevLetter.assign(1, static_cast<char>(c));
    if (IsComposable(c)) Armed = true;
    return r;
  }
  // A new base letter replaces the old one and keeps the engine armed.
  if (IsComposable(c)) {
    PrevLetter.assign(1, static_cast<char>(c));
    return r;
  }
  const int k = FAccentKey.AccentNumber(static_cast<char>(c));
  if (k == 0) {
    Armed = false;
    PrevLetter.assign(1, static_cast<char>(c));
    return r;
  }
  int entry = -1;
  std::string composed = ComposeLetter(PrevLetter, k, &entry);
  // An accent that makes no letter is typed as itself, and the engine disarms.
  if (composed.empty()) {
    Armed = false;
    PrevLetter.clear();
    return r;
  }
  // Nothing applies after đ, so the engine disarms.
  if (k == acBar && !PrevLetter.empty() && (PrevLetter[0] == 'D' || PrevLetter[0] == 'd')) Armed = false;

  const bool prevTwoBytes = PrevLetter.size() == 2;
  // A one-byte result erases the old letter with a backspace key-down and a backspace character,
  // and one more for a two-byte old letter; the composed byte then replaces the typed one.
  if (composed.size() == 1) {
    r.Sent.push_back({TKeyMessage::KeyDownBackspace, 0});
    r.Sent.push_back({TKeyMessage::Char, '\b'});
    if (prevTwoBytes) r.Sent.push_back({TKeyMessage::Char, '\b'});
    r.Typed = static_cast<unsigned char>(composed[0]);
  } else {
    if (prevTwoBytes) r.Sent.push_back({TKeyMessage::Char, '\b'});
    // When the old first byte equals the new one it stays on screen and only the second byte is
    // typed.
    if (PrevLetter.empty() || PrevLetter[0] != composed[0]) {
      r.Sent.push_back({TKeyMessage::Char, '\b'});
      r.Sent.push_back({TKeyMessage::Char, static_cast<unsigned char>(composed[0])});
    }
    r.Typed = static_cast<unsigned char>(composed[1]);
  }
  r.Replaced = PrevLetter;
  r.Composed = composed;
  r.ComposedEntry = entry;
  // The engine stays armed on the composed letter, so a further accent key works on it.
  PrevLetter = composed;
  return r;
}

}  // namespace tudien
