/*
 * Tests TKeyEngine by typing keys into TEdit, which turns each result into edits of a byte string,
 * so a test can check both the messages the engine sends and the text that ends up in the control.
 * In VniAscii a composed letter replaces the earlier byte. In VniAnsi only the bytes that differ
 * are sent again. Other tests check the Armed and PrevLetter state, the rules of ComposeLetter,
 * the accent key map, and that every letter table entry decodes to its own letter.
 */
#include "vietnamese/Keyboard.h"

#include <gtest/gtest.h>

#include "TestText.h"
#include "vietnamese/Unicode.h"

namespace tudien {
namespace {

using test::Bytes;
using KM = TKeyMessage;

// An edit control as the messages see it: a character message types its byte and a
// Backspace character erases one; a key-down alone changes nothing.
struct TEdit {
  TKeyEngine Engine;
  std::string Text;

  // Only Char messages in Sent change the text, in order, and then the typed byte is applied last.
  // Key-down messages are skipped, so EraseOneByte erases one byte and not two.
  TKeyResult Type(unsigned char c) {
    TKeyResult r = Engine.HandleTypedChar(c);
    for (const KM& m : r.Sent)
      if (m.Kind == KM::Char) Apply(m.Ch);
    Apply(r.Typed);
    return r;
  }
  std::string TypeAll(std::string_view keys) {
    for (unsigned char c : keys) Type(c);
    return Text;
  }
  void Apply(unsigned char c) {
    if (c != '\b') Text.push_back(static_cast<char>(c));
    else if (!Text.empty()) Text.pop_back();
  }
};

// A Backspace key-down followed by its Backspace character, which erases exactly one byte in
// TEdit.
const std::vector<KM> EraseOneByte{{KM::KeyDownBackspace, 0}, {KM::Char, '\b'}};

TEST(KeyEngine, VniAsciiReplacesTheLetterEachTime) {
  TEdit e;
  auto r = e.Type('a');
  EXPECT_TRUE(r.Sent.empty());
  // The 'a' becomes one byte, so the engine erases it and types the composed letter's single code.
  r = e.Type('6');
  EXPECT_EQ(r.Sent, EraseOneByte);
  EXPECT_EQ(r.Typed, 0x83);
  // A tone after the circumflex erases 0x83 again (reported in Replaced) and types 0xE3, which
  // keeps both marks.
  r = e.Type('1');
  EXPECT_EQ(r.Sent, EraseOneByte);
  EXPECT_EQ(r.Typed, 0xE3);
  EXPECT_EQ(r.Replaced, Bytes({0x83}));
  EXPECT_EQ(KeyEntryToUnicode(r.ComposedEntry), U'ấ');
  EXPECT_EQ(e.Text, Bytes({0xE3}));
}

TEST(KeyEngine, VniAnsiSendsOnlyWhatDiffers) {
  TEdit e;
  e.Engine.SetCharSet(VniAnsi);
  e.Type('a');
  // In VniAnsi the tone is a trailing byte after the base 'a', so nothing is erased and 0xF9 is
  // simply appended.
  auto r = e.Type('1');
  EXPECT_TRUE(r.Sent.empty());  // the base letter is already there
  EXPECT_EQ(r.Typed, 0xF9);
  // Adding the circumflex keeps the base 'a' and replaces only the trailing byte, with one
  // Backspace character and no key-down.
  r = e.Type('6');
  EXPECT_EQ(r.Sent, (std::vector<KM>{{KM::Char, '\b'}}));
  EXPECT_EQ(r.Typed, 0xE1);
  EXPECT_EQ(e.Text, "a\xE1");

  TEdit o;
  o.Engine.SetCharSet(VniAnsi);
  o.Type('o');
  // Here the letter is a single byte, so the base 'o' itself is erased and replaced.
  r = o.Type('7');
  EXPECT_EQ(r.Sent, EraseOneByte);
  EXPECT_EQ(r.Typed, 0xF4);

  TEdit o17;
  o17.Engine.SetCharSet(VniAnsi);
  o17.TypeAll("o1");
  // Trace: the text "o\xF9" loses both bytes to two Backspace characters, 0xF4 is sent as a
  // character, and the typed 0xF9 follows, giving "\xF4\xF9".
  r = o17.Type('7');
  EXPECT_EQ(r.Sent, (std::vector<KM>{{KM::Char, '\b'}, {KM::Char, '\b'}, {KM::Char, 0xF4}}));
  EXPECT_EQ(r.Typed, 0xF9);
  EXPECT_EQ(o17.Text, "\xF4\xF9");
}

TEST(KeyEngine, TypedSequences) {
  struct {
    TCharSet Set;
    std::string Keys;
    std::string Shown;  // as Unicode
  } cases[] = {
      {VniAscii, "a61", "ấ"},   {VniAscii, "a11", "á"},  {VniAscii, "a19", "á9"}, {VniAscii, "d9", "đ"},
      {VniAscii, "d99", "đ9"},  {VniAscii, "D1", "D1"},  {VniAscii, "i6", "i6"},  {VniAscii, "i61", "i61"},
      {VniAscii, "ab1", "ab1"}, {VniAscii, "A81", "Ắ"},  {VniAscii, "1a", "1a"},  {VniAscii, "o76", "ô"},
      {VniAscii, "u7a1", "ưá"}, {VniAscii, "e66", "ê"},  {VniAscii, "Vie65t", "Việt"},
      {VniAnsi, "Vie65t", "Việt"}, {VniAnsi, "u75", "ự"}, {VniAnsi, "d9", "đ"}, {VniAnsi, "y5", "ỵ"},
      {VWareF, "a61", "ấ"},     {TCVN, "o72", "ờ"},
  };
  // A key that cannot apply to the letter is typed as itself: "a19" gives "á9". After đ composing
  // stops, so "d99" gives "đ9".
  for (const auto& c : cases) {
    TEdit e;
    e.Engine.SetCharSet(c.Set);
    std::string shown;
    e.TypeAll(c.Keys);
    // VWareF and TCVN text is read as exactly one letter through KeyLetterToUnicode, so those
    // cases must produce a single letter.
    if (c.Set == VniAscii) shown = test::Utf8(e.Text);
    else if (c.Set == VniAnsi) shown = EncodeUtf8(TwoByteToUnicode(e.Text));
    else shown = EncodeUtf8(std::u32string(1, KeyLetterToUnicode(c.Set, e.Text)));
    EXPECT_EQ(shown, c.Shown) << c.Keys << " in set " << c.Set;
  }
}

TEST(KeyEngine, StateMachine) {
  TEdit e;
  // Trace: "d9" leaves 0xAD (đ), which disarms. The '6' cannot go on 'i', so it is typed as itself
  // and PrevLetter stays empty.
  e.TypeAll("d9");
  EXPECT_FALSE(e.Engine.Armed);  // đ ends composing
  e.TypeAll("i6");
  EXPECT_FALSE(e.Engine.Armed);
  EXPECT_TRUE(e.Engine.PrevLetter.empty());
  e.Type('a');
  EXPECT_TRUE(e.Engine.Armed);
  // Even while armed, a forgotten previous letter makes the next accent key a plain character.
  e.Engine.ForgetPrevLetter();  // a left arrow: the accent is typed as itself
  e.Type('1');
  EXPECT_EQ(e.Text, Bytes({0xAD, 'i', '6', 'a', '1'}));
}

TEST(KeyEngine, OtherReadsBackAsVniAscii) {
  TKeyEngine k;
  k.SetCharSet(VniAnsi);
  k.SetCharSet(Other);
  // Other is stored as VniAscii and uses VniAscii's letter table.
  EXPECT_EQ(k.CharSet(), VniAscii);
  EXPECT_EQ(&k.KeyTable(), &LetterTableOf(VniAscii));
}

TEST(KeyEngine, SharedCodesFindTheLowerCaseEntryFirst) {
  TKeyEngine k;
  k.SetCharSet(TCVN);
  int entry = -1;
  // This TCVN code is shared by two entries, and the search stops at the lower-case one, below
  // KeyFamilyEntries.
  EXPECT_EQ(k.ComposeLetter("\xB8", acCircumflex, &entry), "\xCA");
  EXPECT_LT(entry, KeyFamilyEntries);
  EXPECT_EQ(FindKeyEntry(k.KeyTable(), "\xA1"), KeyFamilyEntries + 6);  // Ă exists only in upper case
  EXPECT_EQ(k.ComposeLetter("\xA1", acAcute, &entry), "\xBE");
  EXPECT_EQ(KeyEntryToUnicode(entry), U'Ắ');
}

// An empty result means the accent does not apply: empty input, a consonant, a tone on d, a bar on
// a, or a breve on u.
TEST(KeyEngine, ComposeLetterRules) {
  TKeyEngine k;
  EXPECT_EQ(k.ComposeLetter("", acAcute), "");
  EXPECT_EQ(k.ComposeLetter("b", acAcute), "");
  EXPECT_EQ(k.ComposeLetter("d", acAcute), "");
  EXPECT_EQ(k.ComposeLetter("D", acBar), "\xAE");
  EXPECT_EQ(k.ComposeLetter("a", acBar), "");
  EXPECT_EQ(k.ComposeLetter("\xE9", acCircumflex), "\xE3");  // ắ -> ấ keeps the tone
  EXPECT_EQ(k.ComposeLetter("\xE3", acCircumflex), "\xE3");  // never removes a mark
  EXPECT_EQ(k.ComposeLetter("\xE3", acGrave), "\xE4");       // a tone replaces a tone
  EXPECT_EQ(k.ComposeLetter("u", acBreve), "");
}

TEST(AccentKey, KeysAndNumbers) {
  TAccentKey a;
  EXPECT_EQ(a.AccentKeys(), "123456789");
  EXPECT_EQ(a.AccentNumber('6'), 6);
  EXPECT_EQ(a.AccentNumber('x'), 0);
  // Moving the bar to 's' changes the last of the nine keys.
  a.SetKey(acBar, 's');
  EXPECT_EQ(a.Bar(), 's');
  EXPECT_EQ(a.AccentKeys(), "12345678s");
  // Acute and horn now share '1', and AccentNumber reports acute. '7' maps to nothing any more.
  a.SetKey(acHorn, '1');  // one key for two accents: the first wins
  EXPECT_EQ(a.AccentNumber('1'), 1);
  EXPECT_EQ(a.AccentNumber('7'), 0);
}

TEST(LetterTables, EveryEntryIsItsLetter) {
  // Each set's entries, read back through that set's own code, give the entry's letter.
  for (int i = 0; i < KeyTableEntries; ++i) {
    char32_t u = KeyEntryToUnicode(i);
    std::string_view ascii = KeyEntryBytes(LetterTableOf(VniAscii)[i]);
    EXPECT_EQ(OneByteToUnicode(ascii)[0], u) << i;
    EXPECT_EQ(TwoByteToUnicode(KeyEntryBytes(LetterTableOf(VniAnsi)[i])), std::u32string(1, u)) << i;
    for (TCharSet set : {VWareF, TCVN}) {
      int found = FindKeyEntry(LetterTableOf(set), KeyEntryBytes(LetterTableOf(set)[i]));
      // Shared codes find the lower-case entry of the same letter.
      EXPECT_TRUE(found == i || (i >= KeyFamilyEntries && found == i - KeyFamilyEntries)) << set << " " << i;
    }
  }
}

}  // namespace
}  // namespace tudien
