// A lookup in every dictionary of a group: equal entries, else loose matches, a
// dictionary with nothing to say left out, a locked one skipped, and the group's order
// and members as the settings keep them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ProgramFolder.h"
#include "search/ShelfLookup.h"
#include "store/DictionaryRegistry.h"
#include "store/ShelfGroup.h"
#include "vietnamese/Collation.h"
#include "vietnamese/Unicode.h"

namespace tudien::search {
namespace {

// Converts UTF-8 to the one-byte code through Unicode, since the store's words and LookUp's
// argument are in that code; only the bytes are kept.
std::string OneByte(std::string_view utf8) { return UnicodeToOneByte(DecodeUtf8(utf8)).Bytes; }

class ShelfLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the trailing XXXXXX in place, so the pattern must be a writable buffer
    // ending in those six characters; each test gets a folder of its own.
    std::string pattern = (std::filesystem::temp_directory_path() / "tudien-shelf-XXXXXX").string();
    // Root ends in '/' because Make and Members append folder names straight onto it.
    Root = std::string(mkdtemp(pattern.data())) + "/";
    SetProgramFolder(Root);
    // With the settings file inside Root, the group that WriteGroup and ReadGroup keep is removed
    // with the folder in TearDown.
    SetSettingsFileName(Root + "tudien.ini");
  }
  void TearDown() override {
    // The registry is process-wide; it is pruned before the folders go so that nothing opened in
    // one test is found in the next.
    TDictionaryRegistry::Instance().Prune();
    SetProgramFolder("");
    SetSettingsFileName("");
    // The error_code overload keeps a failed removal from throwing during teardown.
    std::error_code ec;
    std::filesystem::remove_all(Root, ec);
  }
  // A shelf dictionary with the words (UTF-8), each with the text "NAME: WORD".
  void Make(const std::string& name, std::vector<std::string> words, const std::string& password = "") {
    std::string path;
    ASSERT_TRUE(CreateShelfDictionary(Root, name, path).Ok());
    TDictionary dict(path);
    std::vector<TImportEntry> entries;
    for (const std::string& w : words) {
      // The word is stored in the one-byte code, while the text carries the dictionary's name so
      // an answer can be traced to its source.
      entries.push_back({.Word = OneByte(w), .Text = name + ": " + w, .HasText = true});
    }
    // CompareVnText returns a character, '<' for less, so entries enter the store in its collation
    // order.
    std::sort(entries.begin(), entries.end(),
              [](const TImportEntry& a, const TImportEntry& b) { return CompareVnText(a.Word, b.Word) == '<'; });
    std::vector<TImportSkipped> skipped;
    ASSERT_TRUE(dict.ImportEntries(entries, skipped));
    // A password is written only when given; this is how the second test makes a locked
    // dictionary.
    if (!password.empty()) {
      ASSERT_TRUE(dict.WritePassword(password));
    }
    dict.Close();
  }
  std::vector<TShelfMember> Members() {
    std::vector<TShelfMember> members;
    // Only members marked On reach the lookup, in the group's order; with B switched off in the
    // third test, the lookup sees C, A and D.
    for (const TGroupMember& m : ReadGroup(Root))
      if (m.On) members.push_back({m.Name, Root + m.Folder + "/", m.Shown});
    return members;
  }
  static std::vector<std::string> Words(const TShelfAnswer& answer) {
    std::vector<std::string> words;
    // Entries are indexes into the answering dictionary, read back and turned into UTF-8 to
    // compare with the cases.
    for (int e : answer.Entries) words.push_back(EncodeUtf8(OneByteToUnicode(answer.Dictionary->ReadWord(e))));
    return words;
  }
  std::string Root;
};

TEST_F(ShelfLookupTest, EqualEntriesElseLooseMatchesAndTheSilentLeftOut) {
  Make("Anh Viet", {"dog", "dot", "tiếng", "cat"});
  Make("Viet Viet", {"tiếng", "tiền", "tiến", "người"});
  Make("Words", {"horse"});
  // "Words" answers no case. "tien" has no equal entry, so both Vietnamese dictionaries fall back
  // to loose matches, and "Dog" finds "dog" despite its capital.
  TShelfLookup lookup(Members());
  struct TCase {
    std::string Word;
    std::vector<std::string> Names;  // the dictionaries that answer, in order
    std::vector<bool> Exact;
    std::vector<std::vector<std::string>> Words;
  } cases[] = {
      {"tiếng", {"Anh Viet", "Viet Viet"}, {true, true}, {{"tiếng"}, {"tiếng"}}},
      {"Dog", {"Anh Viet"}, {true}, {{"dog"}}},
      {"tien", {"Anh Viet", "Viet Viet"}, {false, false}, {{"tiếng"}, {"tiền", "tiến", "tiếng"}}},
      {"do", {"Anh Viet"}, {false}, {{"dog", "dot"}}},
      {"zebra", {}, {}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Word);
    const TShelfResult result = lookup.LookUp(OneByte(c.Word));
    ASSERT_EQ(result.Answers.size(), c.Names.size());
    for (std::size_t i = 0; i < c.Names.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(result.Answers[i].Name, c.Names[i]);
      EXPECT_EQ(result.Answers[i].Exact, c.Exact[i]);
      std::vector<std::string> got = Words(result.Answers[i]), want = c.Words[i];
      // Only membership is checked, not order within an answer, so both lists are sorted first.
      std::sort(got.begin(), got.end());
      std::sort(want.begin(), want.end());
      EXPECT_EQ(got, want);
    }
    EXPECT_TRUE(result.SkippedLocked.empty());
  }
  // ExactOnly drops the loose fallback; no dictionary holds "tien" itself, so nothing answers.
  EXPECT_TRUE(lookup.LookUp(OneByte("tien"), {.ExactOnly = true}).Answers.empty());
}

TEST_F(ShelfLookupTest, ALockedDictionaryTakesPartOnlyOnceUnlocked) {
  Make("Open", {"word"});
  Make("Secret", {"word"}, "pw");
  TShelfLookup lookup(Members());
  // "word" is plain ASCII, so its one-byte form is the string itself.
  TShelfResult result = lookup.LookUp("word");
  ASSERT_EQ(result.Answers.size(), 1u);
  EXPECT_EQ(result.Answers[0].Name, "Open");
  EXPECT_EQ(result.SkippedLocked, std::vector<std::string>{"Secret"});
  // The lookup uses the registry's dictionaries, so unlocking the one found here changes the next
  // LookUp, which then appends Secret after Open.
  TDictionaryRegistry::Instance().Find(Root + DictionaryFolderName("Secret"))->SetUnlocked(true);
  result = lookup.LookUp("word");
  ASSERT_EQ(result.Answers.size(), 2u);
  EXPECT_EQ(result.Answers[1].Name, "Secret");
  EXPECT_TRUE(result.SkippedLocked.empty());
}

TEST_F(ShelfLookupTest, TheGroupKeepsItsOrderAndLeftOutAndTakesNewDictionariesLast) {
  Make("A", {"x"});
  Make("B", {"x"});
  Make("C", {"x"});
  std::vector<TGroupMember> group = ReadGroup(Root);
  ASSERT_EQ(group.size(), 3u);
  EXPECT_EQ(group[0].Name, "A");
  // Swapping the first and last gives C B A, then B is switched off and the group written back.
  std::swap(group[0], group[2]);  // C B A
  group[1].On = false;
  ASSERT_TRUE(WriteGroup(group));
  // A dictionary made after the group was written joins it last, switched on.
  Make("D", {"x"});
  group = ReadGroup(Root);
  std::vector<std::string> names;
  for (const TGroupMember& m : group) names.push_back(m.Name + (m.On ? "" : "-"));
  EXPECT_EQ(names, (std::vector<std::string>{"C", "B-", "A", "D"}));
  TShelfLookup lookup(Members());
  names.clear();
  for (const TShelfAnswer& a : lookup.LookUp("x").Answers) names.push_back(a.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"C", "A", "D"}));
}

TEST_F(ShelfLookupTest, ALooseIndexFollowsAChangeOfTheWords) {
  Make("V", {"tiếng"});
  TShelfLookup lookup(Members());
  EXPECT_EQ(lookup.LookUp("tie").Answers.size(), 1u);
  EXPECT_TRUE(lookup.LooseReady(0));
  // The first LookUp built member 0's loose index, so asking without building reports no member as
  // not ready.
  EXPECT_TRUE(lookup.LookUp("tie", {.BuildLoose = false}).LooseNotReady.empty());
  std::shared_ptr<TDictionary> dict = TDictionaryRegistry::Instance().Find(Root + DictionaryFolderName("V"));
  int index = -1;
  // AddEntry needs the dictionary reopened read-write.
  dict->SetOptions({.Settings = {}, .Mode = TOpenMode::ReadWrite});
  ASSERT_TRUE(dict->AddEntry(OneByte("tiền"), index));
  // Adding a word leaves the loose index stale until the next LookUp rebuilds it and finds both
  // "tiếng" and "tiền".
  EXPECT_FALSE(lookup.LooseReady(0));
  const TShelfResult result = lookup.LookUp("tie");
  ASSERT_EQ(result.Answers.size(), 1u);
  EXPECT_EQ(result.Answers[0].Entries.size(), 2u);
}

}  // namespace
}  // namespace tudien::search
