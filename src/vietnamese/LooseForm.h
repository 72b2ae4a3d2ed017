// The loose form of a text: how a reader without a Vietnamese keyboard types it.
#pragma once

#include <string>
#include <string_view>

namespace tudien {

// Lower case, every tone and modifier removed: ă â -> a, ê -> e, ô ơ -> o, ư -> u, đ -> d;
// Á and á alike. Other Latin letters lose their marks too (é -> e); letters without a
// plain base (ø, æ, ß) keep their lower case. Decomposed input gives the same result as
// precomposed: combining marks are dropped.
std::u32string LooseForm(std::u32string_view text);
std::string LooseFormUtf8(std::string_view utf8);
// The loose form of a word in the one-byte VNI code (as the store keeps words), as UTF-8.
std::string LooseFormOfVniWord(std::string_view oneByteVni);
// The same, appended to `out`: for building indexes without a string per word.
void AppendLooseFormOfVniWord(std::string& out, std::string_view oneByteVni);

// One character's loose form; 0 for a combining mark, which has none.
char32_t LooseChar(char32_t c);

}  // namespace tudien
