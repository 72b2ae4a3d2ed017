// Entries made to freeze or exhaust a program that lays them out or copies their formats
// naively; each fits the store's default buffer. Shared by the reader's tests and the
// editor's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tudien::rtf::test {

inline std::string Repeat(std::string_view s, std::size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

// 335,680 runs, bold and not by turns, inside one hyperlink whose target is 1,024
// characters past U+FFFF.
inline constexpr std::size_t HostileLinkRuns = 335'680;
inline constexpr std::size_t HostileLinkLength = 1'024;
inline std::string LinkRunsEntry() {
  return "{\\rtf1\\ansi{\\field{\\*\\fldinst HYPERLINK \"" + Repeat("\\u-10179?\\u-8694?", HostileLinkLength) +
         "\"}{\\fldrslt " + Repeat("{\\b a}a", HostileLinkRuns / 2) + "}}}";
}

// 1.19 MB of one letter without a space, as plain text and as rich text.
inline constexpr std::size_t OneLetterLength = 1'190'000;
inline std::string OneLetterPlainEntry() { return std::string(OneLetterLength, 'a'); }
inline std::string OneLetterRichEntry() { return "{\\rtf1 " + OneLetterPlainEntry() + "}"; }

// 340,000 runs of alternating format in one paragraph.
inline constexpr std::size_t ManyRuns = 340'000;
inline std::string ManyRunsEntry() { return "{\\rtf1 " + Repeat("{\\b a}a", ManyRuns / 2) + "}"; }

}  // namespace tudien::rtf::test
