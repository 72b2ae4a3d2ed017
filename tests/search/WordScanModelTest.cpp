// The word search against a model of its own: a wildcard match over Unicode strings with
// capitals folded by Unicode's rules, knowing nothing of the one-byte code, its folding
// or the stored order. Every letter stands first, in the middle and last, as a capital
// and as a small letter, beside every letter.
#include <map>
#include <set>

#include "CaseModel.h"
#include "SearchFixture.h"

namespace tudien::search::test {

namespace {

const std::u32string Letters =
    U"aáàảãạăắằẳẵặâấầẩẫậeéèẻẽẹêếềểễệiíìỉĩịoóòỏõọôốồổỗộơớờởỡợuúùủũụưứừửữựyýỳỷỹỵđ"
    U"bcdfghjklmnpqrstvwxz";

// '*' any run, '?' one character, capitals as their small letters.
bool ModelMatch(std::u32string_view word, std::u32string_view pattern) {
  if (pattern.empty()) return word.empty();
  if (pattern[0] == U'*') {
    for (std::size_t skip = 0; skip <= word.size(); ++skip)
      if (ModelMatch(word.substr(skip), pattern.substr(1))) return true;
    return false;
  }
  if (word.empty()) return false;
  if (pattern[0] != U'?' && ModelLower(pattern[0]) != ModelLower(word[0])) return false;
  return ModelMatch(word.substr(1), pattern.substr(1));
}

std::u32string Cased(char32_t c, bool upper) { return std::u32string(1, upper ? ModelUpper(c) : c); }

// One case for the letter in question and one for its neighbours.
struct TCaseScheme {
  const char* Name;
  bool Upper;
  bool NeighbourUpper;
};
void PrintTo(const TCaseScheme& scheme, std::ostream* out) { *out << scheme.Name; }

class WordScanModel : public SearchTest, public ::testing::WithParamInterface<TCaseScheme> {
 protected:
  // Two-letter words XY, and three-letter words Y X Y' with Y' the letter after Y, so that
  // every letter stands first, middle and last with every letter before and after it.
  void Fill() {
    const TCaseScheme& scheme = GetParam();
    const std::size_t n = Letters.size();
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        Words.push_back(Cased(Letters[i], scheme.Upper) + Cased(Letters[j], scheme.NeighbourUpper));
        Words.push_back(Cased(Letters[j], scheme.NeighbourUpper) + Cased(Letters[i], scheme.Upper) +
                        Cased(Letters[(j + 1) % n], scheme.NeighbourUpper));
      }
    }
    std::vector<TImportEntry> entries;
    for (const std::u32string& w : Words) {
      TImportEntry e;
      e.Word = OneByte(w);
      e.HasText = true;
      e.Text = "\x01x";
      entries.push_back(std::move(e));
    }
    std::sort(entries.begin(), entries.end(),
              [](const TImportEntry& a, const TImportEntry& b) { return CompareVnText(a.Word, b.Word) == '<'; });
    std::vector<TImportSkipped> skipped;
    ASSERT_TRUE(ImportEntries(entries, skipped));
    ASSERT_EQ(EntryCount(), static_cast<int>(Words.size())) << "two words of the model met in the store";
    for (const std::u32string& w : Words) ByFirstTwo[Fold(w.substr(0, 2))].push_back(w);
  }

  static std::u32string Fold(std::u32string s) {
    for (char32_t& c : s) c = ModelLower(c);
    return s;
  }

  std::multiset<std::u32string> Model(const std::u32string& pattern) const {
    std::multiset<std::u32string> found;
    const bool literalStart =
        pattern.size() >= 2 && pattern[0] != U'*' && pattern[0] != U'?' && pattern[1] != U'*' && pattern[1] != U'?';
    if (literalStart) {  // only words that begin so can match: the model need not read the rest
      const auto bucket = ByFirstTwo.find(Fold(pattern.substr(0, 2)));
      if (bucket != ByFirstTwo.end())
        for (const std::u32string& w : bucket->second)
          if (ModelMatch(w, pattern)) found.insert(w);
      return found;
    }
    for (const std::u32string& w : Words)
      if (ModelMatch(w, pattern)) found.insert(w);
    return found;
  }

  static std::multiset<std::u32string> WordsOf(const std::vector<int>& indexes) {
    std::multiset<std::u32string> words;
    for (int i : indexes) words.insert(OneByteToUnicode(ReadWord(i)));
    return words;
  }

  // The library's scan, which the window and the tool run, against the model.
  void Check(const std::u32string& pattern) {
    const std::string bytes = OneByte(pattern);
    std::vector<int> library;
    TSearchHooks hooks;
    hooks.Match = [&library](int i) { library.push_back(i); };
    ASSERT_TRUE(ScanWords(Current(), bytes, false, hooks));
    const std::multiset<std::u32string> expected = Model(pattern);
    EXPECT_EQ(WordsOf(library), expected) << "library, pattern " << EncodeUtf8(pattern);
    ++Checked;
    Matched += expected.size();
  }

  std::vector<std::u32string> Words;
  std::map<std::u32string, std::vector<std::u32string>> ByFirstTwo;
  std::size_t Checked = 0, Matched = 0;
};

TEST_P(WordScanModel, EveryLetterInEveryPlaceAgreesWithTheModel) {
  Fill();
  const std::size_t n = Letters.size();
  for (std::size_t i = 0; i < n; ++i) {
    for (bool upper : {false, true}) {
      const std::u32string x = Cased(Letters[i], upper);
      for (const std::u32string& p : {x + U"*", U"*" + x, U"?" + x + U"?", x}) Check(p);
    }
    // The pattern's cases change from letter to letter, so that each meets each.
    for (std::size_t j = 0; j < n; ++j) {
      const std::u32string x = Cased(Letters[i], (i + j) % 2 == 1);
      const std::u32string y = Cased(Letters[j], (i / 2 + j) % 2 == 1);
      const std::u32string after = Cased(Letters[(j + 1) % n], j % 3 == 0);
      Check(x + y);
      Check(x + y + U"*");
      Check(y + x + after);
    }
  }
  EXPECT_GT(Matched, Checked);  // most patterns found their words
}

INSTANTIATE_TEST_SUITE_P(Cases, WordScanModel,
                         ::testing::Values(TCaseScheme{"Small", false, false}, TCaseScheme{"Capitals", true, true},
                                           TCaseScheme{"CapitalAmongSmall", true, false},
                                           TCaseScheme{"SmallAmongCapitals", false, true}),
                         [](const ::testing::TestParamInfo<TCaseScheme>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace

}  // namespace tudien::search::test
