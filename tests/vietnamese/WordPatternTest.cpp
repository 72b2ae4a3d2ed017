/*
 * Tests the wildcard matcher, where '*' matches any run of bytes and '?' matches one byte. It is
 * checked against a recursive reference on every small text and pattern, and on listed cases. It
 * is also checked on case-folded input and on patterns that make the reference take exponential
 * time. The literal prefix of a prepared pattern and the pattern that finds text anywhere are
 * tested too.
 */
#include "vietnamese/WordPattern.h"

#include <gtest/gtest.h>

#include "TestText.h"
#include "vietnamese/Collation.h"

namespace tudien {
namespace {

using test::Vn;

// The match as it has always been defined, rule by rule, recursively: the reference
// that the prepared pattern must agree with.
bool Reference(std::string_view text, std::string_view pattern) {
  // A pattern of exactly one star matches anything, even empty text; "**" does not match empty
  // text, because the next line returns first.
  if (pattern == "*") return true;
  // Empty text matches only an empty pattern, since every remaining rule needs a byte of text.
  if (text.empty()) return pattern.empty();
  // A star first tries to match nothing, then swallows one byte of text and stays in place to try
  // again.
  if (!pattern.empty() && pattern[0] == '*') return Reference(text, pattern.substr(1)) || Reference(text.substr(1), pattern);
  if (!pattern.empty() && pattern[0] == '?') return Reference(text.substr(1), pattern.substr(1));
  // There are no escapes: a backslash is an ordinary byte, which is why "a?b" does not match
  // "a\\?b".
  if (pattern.empty() || pattern[0] != text[0]) return false;
  return Reference(text.substr(1), pattern.substr(1));
}

// Every string of up to maxLength letters of the alphabet.
std::vector<std::string> AllStrings(std::string_view alphabet, std::size_t maxLength) {
  // Strings are built one length at a time: [begin, end) holds the strings of the previous length,
  // and each gets every letter appended. With 4 letters and length 5 that gives 1 + 4 + 16 + 64 +
  // 256 + 1024 = 1365 strings.
  std::vector<std::string> all{""};
  for (std::size_t begin = 0, length = 1; length <= maxLength; ++length) {
    const std::size_t end = all.size();
    for (std::size_t i = begin; i < end; ++i)
      for (char c : alphabet) all.push_back(all[i] + c);
    begin = end;
  }
  return all;
}

TEST(MatchPattern, AgreesWithTheRecursiveDefinitionOnEverySmallCase) {
  const auto texts = AllStrings("ab?*", 5);  // wildcard bytes in a text are plain bytes
  // The 1365 texts against the 5461 patterns of up to six letters come to about 7.45 million
  // comparisons.
  const auto patterns = AllStrings("ab?*", 6);
  std::size_t disagreements = 0;
  for (const std::string& p : patterns) {
    const TWordPattern prepared(p);
    for (const std::string& t : texts) {
      // Every disagreement is counted, but only the first nine are reported, so one bad rule
      // cannot flood the output.
      if (prepared.Matches(t) != Reference(t, p) && ++disagreements < 10)
        ADD_FAILURE() << "text \"" << t << "\" pattern \"" << p << "\"";
    }
  }
  EXPECT_EQ(disagreements, 0u);
}

TEST(MatchPattern, GivenCases) {
  const struct {
    const char* Text;
    const char* Pattern;
    bool Matches;
  } cases[] = {
      {"ab", "ab*", true},   {"abc", "ab*", true},  {"a", "ab*", false},   {"ac", "a*c", true},
      {"abbc", "a*c", true}, {"abcd", "a*c", false}, {"ab", "?b", true},   {"b", "?b", false},
      {"ab", "ab?", false},  {"abc", "ab?", true},  {"", "*", true},      {"xyz", "*", true},
      {"ab", "a**", true},   {"a", "a**", false},   {"a", "a*", true},    {"", "**", false},
      {"x", "**", true},     {"ab", "ab", true},    {"abc", "ab", false}, {"", "", true},
      {"a", "", false},      {"anh", "*nh", true},  {"nh", "*nh", true},  {"nha", "*nh", false},
      {"a*b", "a*b", true},  {"a?b", "a\\?b", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchPattern(c.Text, c.Pattern), c.Matches) << c.Text << " / " << c.Pattern;
    EXPECT_EQ(Reference(c.Text, c.Pattern), c.Matches) << c.Text << " / " << c.Pattern;
  }
}

TEST(MatchPattern, FoldedBothSidesIgnoresCase) {
  EXPECT_TRUE(MatchPattern(FoldText("abc"), FoldText("AB*")));
  EXPECT_TRUE(MatchPattern(FoldText(Vn("Tiếng Việt")), FoldText(Vn("TIẾNG*"))));
  EXPECT_FALSE(MatchPattern(FoldText(Vn("tiếng")), FoldText(Vn("tieng"))));  // tones are letters
}

TEST(MatchPattern, LongHostilePatternsStayCheap) {
  // The recursive definition takes exponential time here; the prepared pattern does not.
  const std::string text(255, 'a');
  std::string pattern;
  // One hundred "*a" pairs: the reference would try every way of spreading 255 letters over 100
  // stars before failing on the final 'b'.
  for (int i = 0; i < 100; ++i) pattern += "*a";
  EXPECT_FALSE(MatchPattern(text, pattern + "*b"));
  EXPECT_TRUE(MatchPattern(text, pattern + "*"));
  const std::string longText(100000, 'a');
  // The only 'b' is the last byte of 100001, so the match must reach the end of the text without
  // backtracking on each 'a'.
  EXPECT_TRUE(MatchPattern(longText + "b", "*a*b"));
}

TEST(TWordPattern, LiteralPrefixEndsAtTheFirstWildcard) {
  const struct {
    const char* Pattern;
    const char* Prefix;
  } cases[] = {{"abc", "abc"}, {"ab*c", "ab"}, {"a?c", "a"}, {"*ab", ""}, {"?b", ""}, {"", ""}, {"a**", "a"}};
  // The prefix stops before the first '*' or '?', and it is empty when the pattern starts with
  // one.
  for (const auto& c : cases) EXPECT_EQ(TWordPattern(c.Pattern).LiteralPrefix(), c.Prefix) << c.Pattern;
}

TEST(ContainsPattern, FindsThePatternAnywhere) {
  const struct {
    const char* Pattern;
    const char* Contains;
  } cases[] = {{"ab", "*ab*"}, {"*ab", "*ab*"}, {"ab**", "*ab*"}, {"a?b", "*a?b*"}, {"**", "*"}, {"", "*"}};
  // The pattern is wrapped in stars, with runs of stars at either end collapsed into one; an empty
  // or all-star pattern becomes a single "*".
  for (const auto& c : cases) EXPECT_EQ(ContainsPattern(c.Pattern), c.Contains) << c.Pattern;
  EXPECT_TRUE(MatchPattern("xx ab yy", ContainsPattern("ab")));
  EXPECT_TRUE(MatchPattern("ab", ContainsPattern("ab*")));  // a trailing run needs nothing here
  // The space between 'a' and 'b' is a byte of its own, so "ab" is not found.
  EXPECT_FALSE(MatchPattern("a b", ContainsPattern("ab")));
}

}  // namespace
}  // namespace tudien
