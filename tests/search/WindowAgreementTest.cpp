// The search library's scans, which the word pattern search window and the tool run, and
// the index find the entries that a reading of every entry finds. That reading is the test's own: each word and each
// text taken from the store as it stands, made plain and folded to small letters by Unicode's rules, and matched with a
// plain recursive wildcard match, sharing no code with the scans.
#include <random>

#include "CaseModel.h"
#include "SearchFixture.h"
#include "rtf/RtfDocument.h"
#include "vietnamese/LooseForm.h"

namespace tudien::search::test {

namespace {

// '*' any run, '?' one character, every other character itself; a run of two stars or
// more at the end of the pattern stands for one character at least.
bool OracleMatch(std::u32string_view text, std::u32string_view pattern) {
  if (pattern.empty()) return text.empty();
  if (pattern[0] == U'*') {
    const std::size_t rest = pattern.find_first_not_of(U'*');
    if (rest == std::u32string_view::npos) return pattern.size() == 1 || !text.empty();
    for (std::size_t skip = 0; skip <= text.size(); ++skip)
      if (OracleMatch(text.substr(skip), pattern.substr(rest))) return true;
    return false;
  }
  if (text.empty()) return false;
  if (pattern[0] != U'?' && pattern[0] != text[0]) return false;
  return OracleMatch(text.substr(1), pattern.substr(1));
}

std::u32string Folded(std::u32string text, bool loose) {
  if (loose) return LooseForm(text);
  for (char32_t& c : text) c = ModelLower(c);
  return text;
}

// An entry's current text as a reader sees it: rich text's plain text, or the lines of
// marked text without the mark that begins each, joined by '\n'.
std::u32string OracleText(int index) {
  bool inRange = false;
  const char* stored = ReadEntryText(index, inRange);
  if (!stored) return {};
  const std::string_view text(stored);
  if (rtf::IsRtf(text)) return DecodeUtf8(rtf::PlainText(rtf::ReadRtf(text)));
  std::string plain;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(text.find("\r\n", start), text.size());
    if (end > start) plain += text.substr(start + 1, end - start - 1);
    if (end == text.size()) break;
    plain += '\n';
    start = end + 2;
  }
  return OneByteToUnicode(plain);
}

// Every entry whose word matches the pattern as a whole, or whose text holds it
// somewhere, in entry order. Each entry is read once, folded both ways.
class TOracle {
 public:
  TOracle() {
    for (int i = 0; i < EntryCount(); ++i) {
      const std::u32string word = OneByteToUnicode(ReadWord(i)), text = OracleText(i);
      for (const bool loose : {false, true}) {
        FWords[loose].push_back(Folded(word, loose));
        FTexts[loose].push_back(Folded(text, loose));
      }
    }
  }

  std::vector<int> Find(std::string_view oneBytePattern, bool data, bool loose) const {
    std::u32string pattern = Folded(OneByteToUnicode(oneBytePattern), loose);
    if (data) {
      const std::size_t first = pattern.find_first_not_of(U'*');
      const std::size_t last = pattern.find_last_not_of(U'*');
      pattern = first == std::u32string::npos ? U"*" : U"*" + pattern.substr(first, last - first + 1) + U"*";
    }
    const std::vector<std::u32string>& texts = data ? FTexts[loose] : FWords[loose];
    std::vector<int> found;
    for (std::size_t i = 0; i < texts.size(); ++i)
      if (OracleMatch(texts[i], pattern)) found.push_back(static_cast<int>(i));
    return found;
  }

 private:
  std::vector<std::u32string> FWords[2], FTexts[2];  // by loose
};

std::vector<int> LibraryScan(std::string_view pattern, bool data, bool loose) {
  std::vector<int> found;
  TSearchHooks hooks;
  hooks.Match = [&found](int i) { found.push_back(i); };
  EXPECT_TRUE(data ? ScanTexts(Current(), MarkedTexts(), pattern, loose, hooks)
                   : ScanWords(Current(), pattern, loose, hooks));
  return found;
}

}  // namespace

TEST_F(SearchTest, TheScansAndTheIndexFindWhatAReadingOfEveryEntryFinds) {
  Generate(400, 5);
  TSearchIndex index(Current(), MarkedTexts());
  RefreshAll(index);
  const TOracle oracle;
  std::mt19937 random(3);
  const std::string alphabet = "aeinotx*?[ " + OneByte("ếĐđƯư");
  std::size_t matched = 0;
  for (int i = 0; i < 300; ++i) {
    std::string pattern;
    if (i % 2 == 0) {
      const std::string word = ReadWord(static_cast<int>(random() % EntryCount()));
      pattern = word.substr(0, 1 + random() % word.size());
      if (random() % 2) pattern += '*';
    } else {
      // A character that the one-byte code cannot hold comes out as '?', a wildcard.
      const std::string plain = UnicodeToOneByte(OracleText(static_cast<int>(random() % EntryCount()))).Bytes;
      const std::size_t start = plain.empty() ? 0 : random() % plain.size();
      pattern = plain.substr(start, 3 + random() % 6);
    }
    if (pattern.empty()) continue;
    if (random() % 3 == 0) pattern[random() % pattern.size()] = alphabet[random() % alphabet.size()];
    SCOPED_TRACE(pattern);
    const std::vector<int> words = oracle.Find(pattern, false, false);
    const std::vector<int> texts = oracle.Find(pattern, true, false);
    matched += words.size() + texts.size();
    EXPECT_EQ(LibraryScan(pattern, false, false), words);
    EXPECT_EQ(LibraryScan(pattern, true, false), texts);
    if (const std::optional<std::vector<int>> indexed = index.Search(pattern, false)) {
      EXPECT_EQ(*indexed, texts);
    }
    if (i % 3 == 0) {
      const std::vector<int> looseTexts = oracle.Find(pattern, true, true);
      EXPECT_EQ(LibraryScan(pattern, false, true), oracle.Find(pattern, false, true));
      EXPECT_EQ(LibraryScan(pattern, true, true), looseTexts);
      if (const std::optional<std::vector<int>> indexed = index.Search(pattern, true)) {
        EXPECT_EQ(*indexed, looseTexts);
      }
    }
  }
  EXPECT_GT(matched, 300u);  // most patterns found something
}

}  // namespace tudien::search::test
