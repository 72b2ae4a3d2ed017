// The keyboard's letter tables, one per character set, in one fixed layout:
// entries 0..71 the lower-case vowel families (a ă â e ê i o ô ơ u ư y, six forms each
// in tone order), 72..143 the same in upper case, then d, đ, D, Đ. A one-byte letter is
// its byte followed by a space.
#pragma once

#include <array>
#include <string_view>

namespace tudien {

enum TCharSet { VniAnsi, VniAscii, VWareF, TCVN, Other };

inline constexpr int KeyTableEntries = 148;
inline constexpr int KeyFamilyEntries = 72;  // per case
inline constexpr int KeyEntryLowerD = 144, KeyEntryLowerDBar = 145, KeyEntryUpperD = 146, KeyEntryUpperDBar = 147;

using TKeyEntry = std::array<unsigned char, 2>;
using TKeyTable = std::array<TKeyEntry, KeyTableEntries>;

// Other has no table of its own and gives VniAscii's.
const TKeyTable& LetterTableOf(TCharSet set);

// The letter's bytes: one or two.
inline std::string_view KeyEntryBytes(const TKeyEntry& e) {
  return {reinterpret_cast<const char*>(e.data()), e[1] == ' ' ? 1u : 2u};
}

// First entry, in table order, whose bytes equal letter; -1 when none does.
int FindKeyEntry(const TKeyTable& table, std::string_view letter);

}  // namespace tudien
