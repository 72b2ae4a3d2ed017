// The composing engine of the Vietnamese keyboard: a vowel or d, then accent keys, give
// the composed letter in the bytes of the current character set. The engine decides
// what the window must be sent; the widget layer carries it out.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "vietnamese/KeyTables.h"

namespace tudien {

enum TAccent { acNone, acAcute, acGrave, acHook, acTilde, acDot, acCircumflex, acHorn, acBreve, acBar };

// The keys that type each accent; by default the digits '1'..'9' in accent order.
class TAccentKey {
 public:
  TAccentKey();

  char Key(TAccent accent) const { return FKeys[accent - 1]; }
  void SetKey(TAccent accent, char key);

  char Acute() const { return Key(acAcute); }
  char Grave() const { return Key(acGrave); }
  char Hook() const { return Key(acHook); }
  char Tilde() const { return Key(acTilde); }
  char Dot() const { return Key(acDot); }
  char Circumflex() const { return Key(acCircumflex); }
  char Horn() const { return Key(acHorn); }
  char Breve() const { return Key(acBreve); }
  char Bar() const { return Key(acBar); }

  // The nine keys in accent order.
  const std::string& AccentKeys() const { return FAccentKeys; }
  // Position of c in AccentKeys (the first one when a key types two accents), 0 if absent.
  int AccentNumber(char c) const;

 private:
  void Rebuild();

  std::array<char, 9> FKeys;
  std::string FAccentKeys;
};

// A message sent straight to the window before the typed character goes on.
struct TKeyMessage {
  enum TKind { KeyDownBackspace, Char } Kind;
  unsigned char Ch;  // for Char
  bool operator==(const TKeyMessage&) const = default;
};

struct TKeyResult {
  std::vector<TKeyMessage> Sent;
  unsigned char Typed = 0;      // the character the current message carries on with
  std::string Replaced;         // the letter erased by a composition; empty without one
  std::string Composed;         // the letter that takes its place
  int ComposedEntry = -1;       // its entry in the letter table
  bool IsComposition() const { return !Composed.empty(); }
};

class TKeyEngine {
 public:
  TKeyEngine() { SetCharSet(VniAscii); }

  // Other selects VniAscii and reads back as VniAscii.
  void SetCharSet(TCharSet set);
  TCharSet CharSet() const { return FCharSet; }
  const TKeyTable& KeyTable() const { return *FKeyTable; }

  TAccentKey& AccentKey() { return FAccentKey; }
  const TAccentKey& AccentKey() const { return FAccentKey; }

  // The letter that accent k (1..9) makes of prev, or empty when it makes none.
  std::string ComposeLetter(std::string_view prev, int k, int* entry = nullptr) const;

  // One typed character; the result says what to send and what to type instead.
  TKeyResult HandleTypedChar(unsigned char c);

  // A mouse click, an arrow or a keypad key: the next accent key is typed as itself.
  void ForgetPrevLetter() { PrevLetter.clear(); }

  bool Armed = false;
  std::string PrevLetter;  // 0 to 2 bytes

 private:
  TCharSet FCharSet = VniAscii;
  const TKeyTable* FKeyTable = nullptr;
  TAccentKey FAccentKey;
};

}  // namespace tudien
