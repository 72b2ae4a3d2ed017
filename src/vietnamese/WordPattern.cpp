/*
 * Normalises a glob pattern once in the constructor and matches it with a linear scan that
 * remembers only the last star. LiteralPrefix reads the same normalised form. The free functions
 * wrap it for one-off matches and rewrite a pattern for substring search.
 */
#include "vietnamese/WordPattern.h"

namespace tudien {

TWordPattern::TWordPattern(std::string_view pattern) {
  // Trailing stars are counted apart because a run of two or more becomes "?*", while a single one
  // stays "*".
  std::size_t end = pattern.size();
  while (end > 0 && pattern[end - 1] == '*') --end;
  const std::size_t trailingStars = pattern.size() - end;
  FPattern.reserve(pattern.size() + 1);
  for (std::size_t i = 0; i < end; ++i) {
    // Inner runs collapse to one star: "a**b" becomes "a*b".
    if (pattern[i] == '*' && !FPattern.empty() && FPattern.back() == '*') continue;
    FPattern.push_back(pattern[i]);
  }
  if (trailingStars == 1) {
    if (FPattern.empty() || FPattern.back() != '*') FPattern.push_back('*');
  } else if (trailingStars > 1) {
    // "X**" is X followed by at least one byte; a star just before the run adds nothing.
    if (!FPattern.empty() && FPattern.back() == '*') FPattern.pop_back();
    FPattern += "?*";
  }
}

bool TWordPattern::Matches(std::string_view text) const {
  const std::string_view p = FPattern;
  std::size_t i = 0, j = 0;
  std::size_t star = std::string_view::npos, mark = 0;
  while (i < text.size()) {
    if (j < p.size() && p[j] != '*' && (p[j] == '?' || p[j] == text[i])) {
      ++i;
      ++j;
    } else if (j < p.size() && p[j] == '*') {
      // Remembers where the star is and where in the text it began, so a later mismatch can retry
      // from one byte further.
      star = j++;
      mark = i;
    } else if (star != std::string_view::npos) {
      // The last star takes one more byte; earlier stars need never give any back.
      j = star + 1;
      i = ++mark;
    } else {
      return false;
    }
  }
  while (j < p.size() && p[j] == '*') ++j;
  return j == p.size();
}

std::string_view TWordPattern::LiteralPrefix() const {
  std::string_view p = FPattern;
  // With no wildcard, find_first_of gives npos and the whole pattern is the prefix; "ab?c" gives
  // "ab".
  return p.substr(0, p.find_first_of("*?"));
}

bool MatchPattern(std::string_view text, std::string_view pattern) { return TWordPattern(pattern).Matches(text); }

std::string ContainsPattern(std::string_view pattern) {
  const std::size_t first = pattern.find_first_not_of('*');
  if (first == std::string_view::npos) return "*";
  const std::size_t last = pattern.find_last_not_of('*');
  // "**ab*" becomes "*ab*".
  return "*" + std::string(pattern.substr(first, last - first + 1)) + "*";
}

}  // namespace tudien
