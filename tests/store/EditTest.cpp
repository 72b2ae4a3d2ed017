/*
 * Tests adding, deleting, undeleting, renaming and bulk-importing entries on a freshly made
 * dictionary, checking both the word list the store shows and the raw bytes of its files. A delete
 * moves the entry's index record into the free file, and undelete takes records back out of it by
 * position. Words that are equal under the collation, such as "an" and "AN", count as the same
 * word. Refused calls must leave the files byte for byte as they were.
 */
#include "StoreFixture.h"

namespace tudien {
namespace {

using test::StoreTest;

TEST_F(StoreTest, AddToEmptyThenAgain) {
  MakeAndOpen();
  // Starts at -2 so the success value 0 and the failure value -1 both show up as writes by
  // AddEntry.
  int index = -2;
  ASSERT_TRUE(AddEntry("an", index));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(EntryCount(), 1);
  // Snapshot of both files, so the refused duplicate can be shown to change nothing.
  std::string idx = ReadFile(PathOf(IndexFileName)), words = ReadFile(PathOf(WordFileName));
  EXPECT_FALSE(AddEntry("AN", index));
  EXPECT_EQ(index, -1);
  EXPECT_EQ(ReadFile(PathOf(IndexFileName)), idx);
  EXPECT_EQ(ReadFile(PathOf(WordFileName)), words);
}

TEST_F(StoreTest, AddLastGivesOldCount) {
  MakeAndOpen();
  Add("an");
  Add("ba");
  // "xa" sorts after "an" and "ba", so it lands at 2, the old count; "ca" then sorts between "ba"
  // and "xa", so it also lands at 2.
  EXPECT_EQ(Add("xa"), 2);
  EXPECT_EQ(Add("ca"), 2);
  EXPECT_FALSE(std::filesystem::exists(PathOf(TempFileName)));
}

TEST_F(StoreTest, DeleteOnlyEntry) {
  MakeAndOpen();
  Add("an");
  // With one entry, only 0 is a valid index.
  EXPECT_FALSE(DeleteEntry(-1));
  EXPECT_FALSE(DeleteEntry(1));
  ASSERT_TRUE(DeleteEntry(0));
  EXPECT_EQ(EntryCount(), 0);
  EXPECT_EQ(SizeOf(IndexFileName), 0);
  // The deleted entry's record moves whole from the index file to the free file.
  EXPECT_EQ(SizeOf(FreeFileName), IndexRecordSize);
  EXPECT_EQ(DeletedCount(), 1);
  EXPECT_STREQ(ReadDeletedWord(0), "an");
  EXPECT_EQ(ReadDeletedWord(1), nullptr);
}

TEST_F(StoreTest, DeleteThenUndeleteBringsEverythingBack) {
  MakeAndOpen();
  for (const char* w : {"an", "ba", "ca"}) Add(w);
  ASSERT_TRUE(WriteEntryText(1, "text of ba"));
  std::string file = Root + "/a.zip";
  WriteFile(file, "zip contents");
  ASSERT_TRUE(ImportAttachment(1, file));
  // Taken before the delete, so the word file can be shown not to grow when the entry comes back.
  std::int64_t words = SizeOf(WordFileName);
  ASSERT_TRUE(DeleteEntry(1));
  EXPECT_EQ(Words(), (std::vector<std::string>{"an", "ca"}));
  EXPECT_STREQ(ReadDeletedText(0), "text of ba");
  ASSERT_TRUE(UndeleteEntry(0));
  EXPECT_EQ(Words(), (std::vector<std::string>{"an", "ba", "ca"}));
  EXPECT_EQ(Text(1), "text of ba");
  EXPECT_STREQ(AttachmentName(1), "a.zip");
  EXPECT_EQ(DeletedCount(), 0);
  // The entry points at its old word again; nothing new was needed.
  EXPECT_EQ(SizeOf(WordFileName), words);
}

TEST_F(StoreTest, UndeleteKeepsTheOrderOfTheRestOfTheFreeList) {
  MakeAndOpen();
  for (const char* w : {"a", "b", "c", "d"}) Add(w);
  // Each delete at position 0 removes the entry that is first at that moment: "a", then "b", then
  // "c".
  ASSERT_TRUE(DeleteEntry(0));  // a
  ASSERT_TRUE(DeleteEntry(0));  // b
  ASSERT_TRUE(DeleteEntry(0));  // c
  // Position 1 of the free list holds "b"; taking it back leaves "a" and "c" in their old order.
  ASSERT_TRUE(UndeleteEntry(1));
  EXPECT_STREQ(ReadDeletedWord(0), "a");
  EXPECT_STREQ(ReadDeletedWord(1), "c");
  EXPECT_EQ(Words(), (std::vector<std::string>{"b", "d"}));
}

TEST_F(StoreTest, UndeleteOfAWordAddedAgainFails) {
  MakeAndOpen();
  Add("an");
  ASSERT_TRUE(DeleteEntry(0));
  Add("An");
  std::string freeList = ReadFile(PathOf(FreeFileName));
  // "An" equals "an" under the collation, so bringing "an" back would make two equal words.
  EXPECT_FALSE(UndeleteEntry(0));
  EXPECT_FALSE(UndeleteEntry(-1));
  EXPECT_FALSE(UndeleteEntry(1));
  EXPECT_EQ(ReadFile(PathOf(FreeFileName)), freeList);
  EXPECT_EQ(EntryCount(), 1);
}

TEST_F(StoreTest, RenameCarriesTheWholeTextOver) {
  MakeAndOpen();
  for (const char* w : {"an", "ba", "ca"}) Add(w);
  std::string big;
  // Builds a text of more than 70000 bytes from varying numbers, so it is not one repeated byte.
  for (int i = 0; big.size() <= 70000; ++i) big += std::to_string(i * 7919) + ' ';
  ASSERT_TRUE(WriteEntryText(0, big));
  int index = 0;
  // The index is in and out: "an" renamed to "da" now sorts last, so the call sets it to 2.
  ASSERT_TRUE(RenameEntry(index, "da"));
  EXPECT_EQ(index, 2);
  EXPECT_EQ(Words(), (std::vector<std::string>{"ba", "ca", "da"}));
  EXPECT_EQ(Text(2), big);
  EXPECT_EQ(DeletedCount(), 0);
  index = 2;
  ASSERT_TRUE(RenameEntry(index, "a"));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(Words(), (std::vector<std::string>{"a", "ba", "ca"}));
  EXPECT_EQ(Text(0), big);
}

TEST_F(StoreTest, RenameToAnEqualWordFails) {
  MakeAndOpen();
  for (const char* w : {"an", "ba"}) Add(w);
  int index = 0;
  EXPECT_FALSE(RenameEntry(index, "AN"));
  EXPECT_FALSE(RenameEntry(index, "ba"));
  // The empty word is refused as well; index 5 is past the two entries.
  EXPECT_FALSE(RenameEntry(index, ""));
  index = 5;
  EXPECT_FALSE(RenameEntry(index, "xy"));
  EXPECT_EQ(DeletedCount(), 0);
  EXPECT_EQ(Words(), (std::vector<std::string>{"an", "ba"}));
}

// A renamed entry is the same entry under another word: its original, its user version
// and its attachment stay with it, and no copy under the old word waits to be undeleted.
TEST_F(StoreTest, RenameKeepsTheWholeEntryAndLeavesNoGhost) {
  MakeAndOpen();
  ImportOriginals({{"an", "original text"}});
  std::string file = Root + "/a.zip";
  WriteFile(file, "zip");
  ASSERT_TRUE(ImportAttachment(0, file));
  ASSERT_TRUE(WriteEntryText(0, "edited text"));
  int index = 0;
  ASSERT_TRUE(RenameEntry(index, "bo"));
  EXPECT_EQ(Words(), (std::vector<std::string>{"bo"}));
  EXPECT_EQ(Text(index), "edited text");
  EXPECT_STREQ(AttachmentName(index), "a.zip");
  EXPECT_EQ(DeletedCount(), 0);
  ASSERT_TRUE(RestoreOriginal(index));
  EXPECT_EQ(Text(index), "original text");
  // Deleted, it comes back once, under its new word.
  ASSERT_TRUE(DeleteEntry(index));
  ASSERT_EQ(DeletedCount(), 1);
  EXPECT_STREQ(ReadDeletedWord(0), "bo");
  ASSERT_TRUE(UndeleteEntry(0));
  EXPECT_EQ(Words(), (std::vector<std::string>{"bo"}));
  EXPECT_STREQ(AttachmentName(0), "a.zip");
}

TEST_F(StoreTest, RenameKeepsATextLongerThanTheBuffer) {
  MakeAndOpen();
  int i = Add("an");
  // The text is written while the default buffer is in force.
  ASSERT_TRUE(WriteEntryText(i, std::string(3000, 'q')));
  CloseDictionary();
  // Reopens with a 1000-byte buffer, smaller than the 3000-byte text, before renaming.
  WriteSettings("[test]\nBufferSize=1000\n");
  ASSERT_TRUE(OpenDictionary("test"));
  int index = 0;
  ASSERT_TRUE(RenameEntry(index, "bo"));
  CloseDictionary();
  // Reopens with default settings so that the text can be read back whole.
  WriteSettings("");
  ASSERT_TRUE(OpenDictionary("test"));
  EXPECT_EQ(Text(0), std::string(3000, 'q'));
}

TEST_F(StoreTest, ImportSkipsWordsAlreadyThere) {
  MakeAndOpen();
  Add("ba");
  // "BA" equals the existing "ba" and is skipped; "ca" has no text and gets none.
  std::vector<TImportEntry> list{{"an", "1", true}, {"BA", "2", true}, {"ca", "", false}};
  std::vector<TImportSkipped> skipped;
  ASSERT_TRUE(ImportEntries(list, skipped));
  ASSERT_EQ(skipped.size(), 1u);
  // Entry is the position in the import list, not in the dictionary.
  EXPECT_EQ(skipped[0].Entry, 1u);
  EXPECT_EQ(skipped[0].Reason, TImportSkip::Duplicate);
  EXPECT_EQ(Words(), (std::vector<std::string>{"an", "ba", "ca"}));
  EXPECT_EQ(Text(0), "1");
  // "ba" came from Add without any text, so it still has none.
  EXPECT_EQ(Text(1), std::nullopt);
  EXPECT_EQ(Text(2), std::nullopt);
}

TEST_F(StoreTest, ImportSkipsWhatCannotBeStored) {
  WriteSettings("[test]\nBufferSize=300\n");
  MakeAndOpen();
  // With a 300-byte buffer, 301 bytes is too long and exactly 300 still fits; the empty word is
  // refused as a bad word.
  std::vector<TImportEntry> list{
      {"", "x", true}, {"an", std::string(301, 'x'), true}, {"ba", std::string(300, 'y'), true}};
  std::vector<TImportSkipped> skipped;
  ASSERT_TRUE(ImportEntries(list, skipped));
  ASSERT_EQ(skipped.size(), 2u);
  EXPECT_EQ(skipped[0].Reason, TImportSkip::BadWord);
  EXPECT_EQ(skipped[1].Reason, TImportSkip::TooLong);
  EXPECT_EQ(Words(), std::vector<std::string>{"ba"});
  EXPECT_EQ(Text(0), std::string(300, 'y'));
}

TEST_F(StoreTest, CreatingInAMissingFolderFails) { EXPECT_FALSE(CreateDictionaryFiles(Root + "/none/", "x")); }

}  // namespace
}  // namespace tudien
