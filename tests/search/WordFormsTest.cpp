// Base forms of inflected words: WordNet's exception lists read safely, and with the
// system's lists and hunspell's English dictionary installed, the forms a reader types.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "search/WordForms.h"

namespace tudien::search {
namespace {

bool Has(const std::vector<std::string>& bases, const std::string& base) {
  return std::find(bases.begin(), bases.end(), base) != bases.end();
}

TEST(WordFormsTest, ExceptionListsGiveTheirBasesAndPassOverBadLines) {
  TWordForms forms;
  EXPECT_FALSE(forms.Available());
  EXPECT_TRUE(forms.BaseForms("went").empty());
  std::istringstream lines("went go\n"
                           "better good well\r\n"
                           "went_on go_on\n"
                           "lonely\n"                          // one word: no base
                           "bad\x01line base\n"                // a control byte
                           "  spaced   base  \n"               // spaces around and between
                           "self self\n"                       // the word itself is no base
                           + std::string(1000, 'x') + " long\n"  // far too long
                           "Geese goose\n"
                           "last line");
  forms.AddExceptions(lines);
  EXPECT_TRUE(forms.Available());
  struct TCase {
    const char* Word;
    std::vector<std::string> Bases;
  };
  const TCase cases[] = {
      {"went", {"go"}},           {"better", {"good", "well"}}, {"went on", {"go on"}}, {"lonely", {}},
      {"spaced", {"base"}},       {"self", {}},                 {"geese", {"goose"}},   {"GEESE", {"goose"}},
      {"last", {"line"}},         {"bad\x01line", {}},          {"", {}},               {"xxxx", {}},
  };
  for (const TCase& c : cases) EXPECT_EQ(forms.BaseForms(c.Word), c.Bases) << c.Word;
}

// Lists read one after another add up; a stream reads no further than any real list
// reaches, so a list at a hostile size costs no more than that.
TEST(WordFormsTest, ListsAddUpAndReadingStopsAtTheBound) {
  TWordForms forms;
  std::istringstream first("went go\nmice mouse\n"), second("went wend\ngeese goose\n");
  forms.AddExceptions(first);
  forms.AddExceptions(second);
  EXPECT_EQ(forms.BaseForms("went"), (std::vector<std::string>{"go", "wend"}));
  EXPECT_EQ(forms.BaseForms("mice"), std::vector<std::string>{"mouse"});
  EXPECT_EQ(forms.BaseForms("geese"), std::vector<std::string>{"goose"});
  std::string huge;
  while (huge.size() < TWordForms::MaxExceptionBytes) huge += "oxen ox\n";
  std::istringstream big(huge + "late word\n");
  forms.AddExceptions(big);
  EXPECT_EQ(forms.BaseForms("oxen"), std::vector<std::string>{"ox"});
  EXPECT_TRUE(forms.BaseForms("late").empty());
}

// Only the hunspell dictionaries whose word lists hold enough of the shelf's words load:
// each costs seconds and megabytes.
TEST(WordFormsTest, HunspellDictionariesLoadForTheLanguagesOfTheSample) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tudien-wordforms-sample";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  auto write = [&](const char* name, const std::string& text) { std::ofstream(folder / name) << text; };
  write("fr_TEST.aff", "SET UTF-8\n");
  write("fr_TEST.dic", "5\nmaison\nchat/S\nchien\nmanger\nfromage\n");
  write("de_TEST.aff", "SET UTF-8\n");
  write("de_TEST.dic", "3\nHaus\nKatze\nHund\n");
  const std::string fr = (folder / "fr_TEST.dic").string();
  const std::string de = (folder / "de_TEST.dic").string();
  const std::vector<std::string> french{"maison", "Chat", "chien", "table", "fromage"}, german{"Haus", "katze", "Hund"};
  EXPECT_TRUE(TWordForms::WordListKnows(fr, french));
  EXPECT_FALSE(TWordForms::WordListKnows(de, french));
  EXPECT_TRUE(TWordForms::WordListKnows(de, german));
  EXPECT_FALSE(TWordForms::WordListKnows(fr, german));
  EXPECT_TRUE(TWordForms::WordListKnows(fr, {})) << "no sample: every dictionary";
  TWordForms forms;
  const int loaded = forms.AddHunspellFolder(folder.string(), french);
  EXPECT_LE(loaded, 1);  // the French one, where the library is built in
  std::filesystem::remove_all(folder);
}

TEST(WordFormsTest, MissingFoldersLoadNothing) {
  TWordForms forms;
  EXPECT_EQ(forms.AddExceptionFolder("/nonexistent/wordnet"), 0);
  EXPECT_EQ(forms.AddHunspellFolder("/nonexistent/hunspell"), 0);
  EXPECT_FALSE(forms.Available());
}

TEST(WordFormsTest, InstalledListsGiveTheBasesOfRegularAndIrregularForms) {
  if (!std::filesystem::exists("/usr/share/hunspell/en_US.dic") || !std::filesystem::exists("/usr/share/wordnet/verb.exc"))
    GTEST_SKIP() << "needs hunspell-en-us and wordnet-base (scripts/deps.sh installs them)";
  TWordForms forms;
  ASSERT_EQ(forms.AddExceptionFolder("/usr/share/wordnet"), 4);
  ASSERT_TRUE(forms.AddHunspell("/usr/share/hunspell/en_US.aff", "/usr/share/hunspell/en_US.dic"))
      << "built without hunspell's library?";
  const std::pair<const char*, const char*> cases[] = {
      {"dogs", "dog"}, {"studies", "study"}, {"went", "go"}, {"children", "child"}, {"better", "good"}};
  for (const auto& [word, base] : cases) EXPECT_TRUE(Has(forms.BaseForms(word), base)) << word << " -> " << base;
  EXPECT_TRUE(forms.BaseForms("dog").empty()) << "a base form has none of its own";
  EXPECT_FALSE(Has(TWordForms::Installed().BaseForms("dogs"), "dogs"));
  EXPECT_TRUE(Has(TWordForms::Installed().BaseForms("dogs"), "dog"));
}

}  // namespace
}  // namespace tudien::search
