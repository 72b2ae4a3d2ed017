/*
 * Checks that TSearchIndex answers with the same entry numbers, in the same order, as ScanTexts
 * gives for a pattern. Search returns no value until RefreshStep has run to Finished, and also
 * when the index cannot narrow a pattern, which then goes to the scan. The tests cover random and
 * fixed patterns, loose folding, the program's own changes bracketed by BeforeChange, EntryChanged
 * and AfterChange, and changes from a forked process that show only after ReopenDictionary. They
 * also cover cache files that are damaged or foreign and must be made anew, an unusable cache
 * folder, two processes at once, slice budgets and a refresh killed midway.
 */
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "SearchFixture.h"
#include "store/DictionaryRegistry.h"
#include "store/StoreConstants.h"
#include "vietnamese/WordPattern.h"

namespace tudien::search::test {

namespace {

// A run of three letters or digits between wildcards: the index narrows by it and must
// answer; without one it may leave the pattern to the scan.
bool HasLongRun(std::string_view pattern) {
  // The loose fold keeps one byte per byte, so byte runs here line up with the pattern. A '?',
  // '*', space or punctuation resets the run. For example, "a?bcd" counts a=1, then ?=0, then b=1,
  // c=2, d=3, which gives true.
  const std::string folded = FoldPattern(pattern, true);
  int run = 0;
  for (unsigned char b : folded) {
    // Bytes of 0x80 and up count as letters, so marked letters of the one-byte code lengthen a run
    // just as ASCII letters do.
    const bool token = b >= 0x80 || std::isalnum(b);
    run = token ? run + 1 : 0;
    if (run >= 3) return true;
  }
  return false;
}

// A pattern cut from a real text: a piece of it, with bytes turned into wildcards, stars
// put in, capitals and small letters swapped.
std::string RandomPattern(std::mt19937& random, int count) {
  std::string text;
  // Up to 50 random entries are tried, so that short or empty texts are passed over.
  for (int tries = 0; text.size() < 4 && tries < 50; ++tries)
    text = EntrySearchableBytes(Current(), MarkedTexts(), random() % count);
  // "xin" is a syllable of the generated texts.
  if (text.size() < 4) return "xin";
  // The piece is 3 to 14 bytes long and never longer than the text. For a 10-byte text, min(12, 7)
  // = 7, so the length is 3 to 9 and start ranges over 0 … 10 − length.
  const std::size_t length = 3 + random() % std::min<std::size_t>(12, text.size() - 3);
  const std::size_t start = random() % (text.size() - length + 1);
  std::string p = text.substr(start, length);
  for (char& c : p) {
    // Each byte has a 1 in 20 chance to become '?', 1 in 20 to become '*', and, if it is an ASCII
    // small letter, 1 in 20 to become a capital. Most bytes stay as they were.
    const unsigned r = random() % 20;
    if (r == 0)
      c = '?';
    else if (r == 1)
      c = '*';
    else if (r == 2 && c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 0x20);
  }
  if (random() % 5 == 0) p += "zq";  // most likely found nowhere
  return p;
}

// A failed stat gives −1, which differs from any real inode number.
std::int64_t InodeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_ino) : -1;
}

}  // namespace

TEST_F(SearchTest, IndexFindsWhatTheScanFindsInTheSameOrder) {
  Generate(600);
  TSearchIndex index(Current(), MarkedTexts());
  ASSERT_TRUE(index.Usable()) << index.Notice();
  // Before any refresh slice has run, the index gives no answer at all, not an empty one.
  EXPECT_FALSE(index.Search("xin", false)) << "an index never built does not answer";
  RefreshAll(index);
  ASSERT_TRUE(index.Current());
  std::mt19937 random(11);
  int answered = 0, nonEmpty = 0;
  for (int i = 0; i < 400; ++i) {
    const std::string pattern = RandomPattern(random, EntryCount());
    const bool loose = i % 2 == 1;
    const std::optional<std::vector<int>> indexed = index.Search(pattern, loose);
    // Declining is allowed only when no run of three letters exists, because with such a run the
    // index can narrow and so must answer.
    if (!indexed) {
      EXPECT_FALSE(HasLongRun(pattern)) << pattern;
      continue;
    }
    ++answered;
    const std::vector<int> scanned = ScanResults(pattern, loose);
    nonEmpty += !scanned.empty();
    // ASSERT stops at the first disagreement, so one wrong pattern is reported instead of
    // hundreds.
    ASSERT_EQ(*indexed, scanned) << "pattern \"" << pattern << "\" loose " << loose;
  }
  // These floors keep the test from passing by answering seldom or finding nothing.
  EXPECT_GT(answered, 250);
  EXPECT_GT(nonEmpty, 150);
}

TEST_F(SearchTest, FixedPatterns) {
  Generate(300);
  TSearchIndex index(Current(), MarkedTexts());
  // Each pattern is checked both strictly and loosely.
  RefreshAll(index);
  // Brackets are no GLOB sets, '?' is one character, stars at the ends change nothing,
  // separators inside a run, a piece found in no text.
  for (const std::string& pattern :
       {std::string("a[b]c *synthesis"), std::string("a[b?c*the"), std::string("x-ray"), std::string("*photo*synth*"),
        std::string("**synthesis"), std::string("photo synthesis"), std::string("qqqzzz"), OneByte("Đường"),
        OneByte("ĐƯỜNG"), OneByte("tiếng việt"), std::string("tieng viet")})
    for (bool loose : {false, true}) ExpectSameAsScan(index, pattern, loose);
}

TEST_F(SearchTest, LooseMatchIgnoresCaseTonesAndMarks) {
  const std::string tiengViet = OneByte("tiếng Việt");
  int i = -1;
  ASSERT_TRUE(AddEntry(OneByte("tiếng Việt"), i));
  ASSERT_TRUE(WriteEntryText(i, "\x01" + OneByte("Tiếng Việt, ngôn ngữ của người Việt: ĐƯỜNG đi")));
  ASSERT_TRUE(AddEntry("tia", i));
  // This text has no marks, so strict "tieng viet" finds only "tia", while loose finds both
  // entries.
  ASSERT_TRUE(WriteEntryText(i, "\x01tieng viet khong dau"));
  TSearchIndex index(Current(), MarkedTexts());
  RefreshAll(index);
  struct TCase {
    std::string Pattern;
    bool Loose;
    std::vector<std::string> Words;
  };
  const TCase cases[] = {
      {"tieng viet", true, {"tia", OneByte("tiếng Việt")}},
      {"tieng viet", false, {"tia"}},
      {OneByte("TIẾNG việt"), false, {OneByte("tiếng Việt")}},
      {"nguoi viet", true, {OneByte("tiếng Việt")}},
      {"duong", true, {OneByte("tiếng Việt")}},
      {"DUONG", true, {OneByte("tiếng Việt")}},
      {"duong", false, {}},
  };
  // Found entries become words, and the expected words are sorted by CompareVnText to match the
  // result order. Strict "duong" finds nothing, since the text holds only the marked capital form.
  for (const TCase& c : cases) {
    const std::optional<std::vector<int>> found = index.Search(c.Pattern, c.Loose);
    ASSERT_TRUE(found) << c.Pattern;
    std::vector<std::string> words;
    for (int k : *found) words.emplace_back(ReadWord(k));
    std::vector<std::string> expected = c.Words;
    std::sort(expected.begin(), expected.end(),
              [](const std::string& a, const std::string& b) { return CompareVnText(a, b) == '<'; });
    EXPECT_EQ(words, expected) << c.Pattern << " loose " << c.Loose;
  }
  // Words too: the whole word, loosely.
  std::vector<int> words;
  TSearchHooks hooks;
  hooks.Match = [&words](int k) { words.push_back(k); };
  // ScanWords matches the whole word, loosely. "TIENG*" fits "tiếng Việt" but not "tia".
  ASSERT_TRUE(ScanWords(Current(), "TIENG*", true, hooks));
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(std::string(ReadWord(words[0])), tiengViet);
}

// For every byte value, the loose fold gives one byte and leaves that byte unchanged when folded
// again.
TEST(SearchFold, LooseFoldIsByteForByteAndKeepsWildcards) {
  for (int b = 0; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    const std::string loose = FoldPattern(one, true);
    ASSERT_EQ(loose.size(), 1u);
    EXPECT_EQ(FoldPattern(loose, true), loose) << "byte " << b;
    // No other byte folds to '*' or '?', so folding never turns a literal byte into a wildcard.
    EXPECT_EQ(loose == "*" || loose == "?", b == '*' || b == '?') << "byte " << b;
    // Loose only ever widens: two bytes folded alike strictly are alike loosely.
    EXPECT_EQ(FoldPattern(FoldPattern(one, false), true), loose) << "byte " << b;
  }
  EXPECT_EQ(FoldPattern(OneByte("ĐẶNG Thị Ưng Ở"), true), "dang thi ung o");
}

TEST_F(SearchTest, OwnChangesKeepTheIndexCurrent) {
  Generate(120);
  TSearchIndex index(Current(), MarkedTexts());
  RefreshAll(index);
  ASSERT_TRUE(index.Current());
  // Each change is bracketed: BeforeChange, the store operation, then EntryChanged for each word
  // touched, then AfterChange. The index must stay Current without a refresh walk.
  auto change = [&](const std::vector<std::string>& words, const auto& operation) {
    SCOPED_TRACE(words.front());
    index.BeforeChange();
    ASSERT_TRUE(operation()) << StoreErrorText();
    for (const std::string& w : words) index.EntryChanged(w);
    index.AfterChange();
    EXPECT_TRUE(index.Current());
    for (const char* p : {"kumquat", "zebra", "xin", "tieng"})
      for (bool loose : {false, true}) ExpectSameAsScan(index, p, loose);
  };
  int i = -1;
  change({"kumquat"}, [&] { return AddEntry("kumquat", i) && WriteEntryText(i, "\x01zebra stripes"); });
  change({"kumquat"}, [&] {
    bool f;
    return WriteEntryText(FindWord("kumquat", f), "\x01kumquat tree, no zebra");
  });
  // A rename reports both the old word and the new one.
  change({"kumquat", "zebra fruit"}, [&] {
    bool f;
    int k = FindWord("kumquat", f);
    return RenameEntry(k, "zebra fruit");
  });
  change({"zebra fruit"}, [&] {
    bool f;
    return DeleteEntry(FindWord("zebra fruit", f));
  });
  // The argument is the last position in the deleted list, DeletedCount() − 1.
  change({"zebra fruit"}, [&] { return UndeleteEntry(DeletedCount() - 1); });
  change({"zebra fruit"}, [&] {
    bool f;
    return RestoreOriginal(FindWord("zebra fruit", f)) || true;  // it has no original: nothing changes
  });
  int restored = 0;
  IndexRecord record;
  while (!(HasUserText(restored) && ReadIndexRecord(restored, record) && record.OriginalOffset != NoOffset)) ++restored;
  change({ReadWord(restored)}, [&] { return RestoreOriginal(restored); });
}

TEST_F(SearchTest, OutsideChangesAreFoundFromTheFiles) {
  Generate(200);
  {
    TSearchIndex index(Current(), MarkedTexts());
    RefreshAll(index);
  }
  // Another process changes the dictionary: new entries, a new text, one deleted.
  const pid_t child = fork();
  // The child opens the dictionary itself and ends with _exit. It never returns into the test, so
  // the fixture's TearDown does not run there and cannot remove the shared folder.
  if (child == 0) {
    CloseDictionary();
    bool ok = OpenDictionaryFolder(Dict, "test");
    int i = -1;
    ok = ok && AddEntry("kumquat", i) && WriteEntryText(i, "\x01zebra stripes");
    ok = ok && WriteEntryText(3, "\x01now about zebras") && DeleteEntry(7);
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // The parent's store sees that the files changed.
  ASSERT_TRUE(DictionaryChanged());
  TSearchIndex index(Current(), MarkedTexts());
  EXPECT_FALSE(index.Current());
  // While the store still holds the old contents, a slice cannot finish the walk.
  EXPECT_FALSE(index.RefreshStep(std::chrono::milliseconds(100)).Finished) << "the store has not followed yet";
  ASSERT_TRUE(ReopenDictionary());
  // Reopening alone does not bring the index up to date, and until it is refreshed it declines to
  // answer.
  EXPECT_FALSE(index.Current());
  EXPECT_FALSE(index.Search("zebra", false));
  RefreshAll(index);
  for (const char* p : {"zebra", "stripes", "xin", "synthesis"})
    for (bool loose : {false, true}) ExpectSameAsScan(index, p, loose);
}

TEST_F(SearchTest, DamagedForeignAndCutIndexFilesAreRebuilt) {
  Generate(150);
  const std::string file = IndexFileOf(Dict);
  // Another dictionary's complete index, to be put in this one's place.
  const std::string other = OtherDictionaryWithIndex([] {
    int i;
    ASSERT_TRUE(AddEntry("alpha", i) && WriteEntryText(i, "\x01xin chao"));
  });
  auto build = [&] {
    std::filesystem::remove(file);
    TSearchIndex index(Current(), MarkedTexts());
    RefreshAll(index);
  };
  auto sql = [&](const char* statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  };
  struct TCase {
    const char* What;
    std::function<void()> Damage;
  };
  const TCase cases[] = {
      {"not SQLite", [&] { std::ofstream(file, std::ios::trunc) << std::string(9000, 'x'); }},
      {"another program's database",
       [&] {
         std::filesystem::remove(file);
         // This file has a meta table with a schema row but none of the index's other tables.
         sql("CREATE TABLE meta(key, value); INSERT INTO meta VALUES('schema', 1)");
       }},
      {"an older layout",
       [&] {
         build();
         // The schema value is changed, and the rest of the built file is left as it was.
         sql("UPDATE meta SET value=0 WHERE key='schema'");
       }},
      {"another dictionary's index",
       [&] {
         std::filesystem::copy_file(IndexFileOf(other), file, std::filesystem::copy_options::overwrite_existing);
       }},
      {"cut short",
       [&] {
         build();
         // This keeps the first half of the file's bytes.
         std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
       }},
      {"pages overwritten, found by the check before a walk",
       [&] {
         build();
         std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(static_cast<std::streamoff>(std::filesystem::file_size(file) / 3));
         // This writes 8192 bytes of one value, starting a third of the way into the file.
         f << std::string(8192, '\xA7');
         f.close();
         int i;
         ASSERT_TRUE(AddEntry("zzz new", i));  // the files change: a walk is due
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    c.Damage();
    // A second name keeps the damaged file's inode taken, so a new file shows as one.
    const std::string kept = Root + "/kept";
    std::filesystem::remove(kept);
    // The hard link keeps the damaged file's inode in use. A file made anew therefore gets another
    // inode, while one repaired in place keeps it.
    std::filesystem::create_hard_link(file, kept);
    const std::int64_t before = InodeOf(file);
    TSearchIndex index(Current(), MarkedTexts());
    ASSERT_TRUE(index.Usable()) << index.Notice();
    RefreshAll(index);
    ASSERT_TRUE(index.Current());
    // An unchanged inode means the damaged file was reused.
    EXPECT_NE(InodeOf(file), before) << "the file was used, not made anew";
    for (const char* p : {"xin", "chao", "synthesis"}) ExpectSameAsScan(index, p, false);
  }
  // A sound, current index is used as it is.
  const std::int64_t before = InodeOf(file);
  TSearchIndex index(Current(), MarkedTexts());
  // A sound and current file is Current as soon as the index is constructed, with no refresh, and
  // its inode is unchanged.
  EXPECT_TRUE(index.Current());
  EXPECT_EQ(InodeOf(file), before);
}

TEST_F(SearchTest, UnwritableCacheFolderLeavesTheScanWithOneNotice) {
  Generate(40);
  std::ofstream(Root + "/plain-file") << "x";
  // No folder can be made under a regular file, so the cache folder cannot be created.
  SetCacheFolder(Root + "/plain-file/tudien");
  TSearchIndex index(Current(), MarkedTexts());
  EXPECT_FALSE(index.Usable());
  EXPECT_NE(index.Notice().find(Root + "/plain-file/tudien"), std::string::npos) << index.Notice();
  // With no usable cache, slices never finish and Search declines, while the scan still finds the
  // entries.
  EXPECT_FALSE(index.RefreshStep(std::chrono::milliseconds(10)).Finished);
  EXPECT_FALSE(index.Search("xin", false));
  EXPECT_FALSE(ScanResults("xin", false).empty());
}

TEST_F(SearchTest, TwoProcessesRefreshingAndChangingAtOnceLoseNothing) {
  Generate(400);
  // The parent closes its dictionary so that each forked child opens its own.
  CloseDictionary();
  auto worker = [&](bool writer) {
    if (!OpenDictionaryFolder(Dict, "test")) _exit(2);
    TSearchIndex index(Current(), MarkedTexts());
    for (int round = 0; round < 40; ++round) {
      // The writer adds an entry in rounds 0, 4, … 36, which makes ten entries. That matches the
      // ten "zebra" results checked at the end, since no generated syllable is "zebra".
      if (writer && round % 4 == 0) {
        int i = -1;
        const std::string word = "kumquat " + std::to_string(round);
        index.BeforeChange();
        if (!AddEntry(word, i) || !WriteEntryText(i, "\x01zebra number " + std::to_string(round))) _exit(3);
        index.EntryChanged(word);
        index.AfterChange();
      }
      for (int s = 0; s < 20; ++s) {
        // Each child picks up the other's changes by reopening before it runs a refresh slice.
        if (DictionaryChanged() && !ReopenDictionary()) _exit(4);
        index.RefreshStep(std::chrono::milliseconds(1));
      }
    }
    // A nonzero exit code tells the parent which step failed.
    _exit(index.Usable() ? 0 : 5);
  };
  pid_t a = fork();
  if (a == 0) worker(true);
  pid_t b = fork();
  if (b == 0) worker(false);
  for (pid_t p : {a, b}) {
    int status = 0;
    ASSERT_EQ(waitpid(p, &status, 0), p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  ASSERT_TRUE(OpenDictionaryFolder(Dict, "test"));
  TSearchIndex index(Current(), MarkedTexts());
  RefreshAll(index);
  for (const char* p : {"zebra", "kumquat", "number 12", "xin", "synthesis"})
    for (bool loose : {false, true}) ExpectSameAsScan(index, p, loose);
  EXPECT_EQ(index.Search("zebra", false)->size(), 10u);
}

// A walk's slices read batches ahead of what they write; a slice with time left leaves
// them to the next, which writes them unless another walk has written meanwhile.
class SliceBudget : public SearchTest, public ::testing::WithParamInterface<int> {
 protected:
  // Opens the index file read-only and counts its entry rows. It returns −1 if opening, preparing
  // or stepping fails.
  long long RowCount(const TSearchIndex& index) {
    sqlite3* db = nullptr;
    long long count = -1;
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_open_v2(index.FilePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT count(*) FROM entry", -1, &rows, nullptr) == SQLITE_OK &&
        sqlite3_step(rows) == SQLITE_ROW)
      count = sqlite3_column_int64(rows, 0);
    sqlite3_finalize(rows);
    sqlite3_close(db);
    return count;
  }
  void ExpectComplete(TSearchIndex& index) {
    // A complete walk leaves one entry row for each dictionary entry.
    EXPECT_EQ(RowCount(index), EntryCount());
    for (const char* p : {"xin", "chao", "synthesis", "tieng viet"})
      for (bool loose : {false, true}) ExpectSameAsScan(index, p, loose);
  }
  const std::chrono::milliseconds Budget{GetParam()};
};

TEST_P(SliceBudget, AWalkWritesEveryEntry) {
  Generate(600);
  TSearchIndex index(Current(), MarkedTexts());
  bool done = false;
  // With a budget of 0 ms, each slice must still make progress for the walk to finish within
  // 100,000 slices.
  for (int slice = 0; slice < 100000 && !done; ++slice) done = index.RefreshStep(Budget).Finished;
  ASSERT_TRUE(done);
  ExpectComplete(index);
}

// The workers' batches ahead go with the walk that read them.
TEST_P(SliceBudget, AWalkDroppedMidwayIsCompletedByTheNext) {
  Generate(600);
  {
    // Two slices run, then the index is destroyed partway through its walk.
    TSearchIndex dropped(Current(), MarkedTexts());
    dropped.RefreshStep(Budget);
    dropped.RefreshStep(Budget);
  }
  TSearchIndex index(Current(), MarkedTexts());
  RefreshAll(index);
  ExpectComplete(index);
}

// Two walks that start on an empty file and take turns, as two windows of one program
// may: each writes rows the other did not look for.
TEST_P(SliceBudget, TwoWalksIntoOneNewFileTakingTurnsEndCurrentAndComplete) {
  Generate(600);
  TSearchIndex first(Current(), MarkedTexts());
  TSearchIndex second(Current(), MarkedTexts());
  bool done[2] = {false, false};
  for (int turn = 0; turn < 100000 && !(done[0] && done[1]); ++turn) {
    // Odd turns go to the second index and even turns to the first, each on the same file.
    TSearchIndex& index = turn % 2 ? second : first;
    done[turn % 2] = index.RefreshStep(Budget).Finished;
  }
  ASSERT_TRUE(done[0] && done[1]);
  ExpectComplete(first);
  ExpectComplete(second);
}

// The budgets are 0, 1 and 3 milliseconds.
INSTANTIATE_TEST_SUITE_P(Milliseconds, SliceBudget, ::testing::Values(0, 1, 3));

TEST_F(SearchTest, ARefreshKilledMidwayLeavesAnIndexThatIsCompletedLater) {
  Generate(500);
  CloseDictionary();
  const pid_t child = fork();
  if (child == 0) {
    if (!OpenDictionaryFolder(Dict, "test")) _exit(2);
    TSearchIndex index(Current(), MarkedTexts());
    for (;;) {
      // Zero-budget slices make each step small, so Done passes the halfway mark before Finished.
      const TRefreshProgress p = index.RefreshStep(std::chrono::milliseconds(0));
      // Exit code 3 means the walk finished before being killed, and the parent's WIFSIGNALED
      // check then fails.
      if (p.Finished) _exit(3);
      // SIGKILL ends the process at once, with no destructors run and the walk half written.
      if (p.Done > p.Total / 2) raise(SIGKILL);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  ASSERT_TRUE(OpenDictionaryFolder(Dict, "test"));
  TSearchIndex index(Current(), MarkedTexts());
  // The half-written file is not Current, and it does not answer until a refresh completes it.
  EXPECT_FALSE(index.Current());
  EXPECT_FALSE(index.Search("xin", false));
  RefreshAll(index);
  for (const char* p : {"xin", "chao", "synthesis", "tieng viet"})
    for (bool loose : {false, true}) ExpectSameAsScan(index, p, loose);
}

TEST(SearchCache, FolderAndFileName) {
  // With no cache folder set, CacheFolder is derived from the environment.
  SetCacheFolder("");
  setenv("XDG_CACHE_HOME", "/somewhere/cache", 1);
  EXPECT_EQ(CacheFolder(), "/somewhere/cache/tudien");
  setenv("XDG_CACHE_HOME", "relative", 1);  // not absolute: ignored, as the convention says
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(CacheFolder(), "/home/someone/.cache/tudien");
  unsetenv("XDG_CACHE_HOME");
  // One file per dictionary folder, however the folder is written.
  EXPECT_EQ(IndexFileOf("/tmp"), IndexFileOf("/tmp/"));
  EXPECT_EQ(IndexFileOf("/tmp"), IndexFileOf("/usr/../tmp"));
  EXPECT_NE(IndexFileOf("/tmp"), IndexFileOf("/usr"));
  // rfind with position 0 returning 0 means the path starts with that prefix, the cache folder
  // derived from HOME.
  EXPECT_EQ(IndexFileOf("/tmp").rfind("/home/someone/.cache/tudien/", 0), 0u);
}

}  // namespace tudien::search::test

namespace tudien::search::test {

// The index and the scans read the dictionary object they are given, with the settings
// they are given, while the store's current dictionary is another.
TEST_F(SearchTest, TheIndexAndTheScansReadTheirOwnDictionary) {
  Generate(60);
  const std::string folder = Root + "/+other/";
  std::filesystem::create_directory(folder);
  TStoreError error;
  ASSERT_TRUE(CreateDictionaryFiles(folder, "other", error));
  // The registry gives a dictionary object of its own, apart from the store's current one.
  const std::shared_ptr<TDictionary> other = TDictionaryRegistry::Instance().Get(folder, {});
  ASSERT_TRUE(other->Open());
  std::vector<TImportEntry> entries(2);
  entries[0] = {"alpha", "\x01zebra crossing", true};
  entries[1] = {"beta", "\x01no stripes", true};
  std::vector<TImportSkipped> skipped;
  ASSERT_TRUE(other->ImportEntries(entries, skipped));
  ASSERT_NE(CurrentDictionary(), other.get());

  TSearchIndex index(*other, MarkedTexts());
  RefreshAll(index);
  // Only "alpha", entry 0, holds "zebra", and the loose search finds it from capitals.
  EXPECT_EQ(index.Search("zebra", false), std::vector<int>{0});
  EXPECT_EQ(index.Search("ZEBRA", true), std::vector<int>{0});
  auto scan = [&](const TDictionarySettings& settings, std::string_view pattern, bool words) {
    std::vector<int> found;
    TSearchHooks hooks;
    hooks.Match = [&found](int i) { found.push_back(i); };
    EXPECT_TRUE(words ? ScanWords(*other, pattern, false, hooks) : ScanTexts(*other, settings, pattern, false, hooks));
    return found;
  };
  EXPECT_EQ(scan(MarkedTexts(), "b*", true), std::vector<int>{1});
  EXPECT_EQ(scan(MarkedTexts(), "zebra", false), std::vector<int>{0});
  // Marked, a line's first byte is no text; read as it stands, it is one more character.
  EXPECT_EQ(scan(MarkedTexts(), "?zebra", false), std::vector<int>{});
  // The default settings do not mark the text, so the first byte, \x01, is text and '?' matches
  // it.
  EXPECT_EQ(scan(TDictionarySettings{}, "?zebra", false), std::vector<int>{0});
  // The searchable bytes leave out the mark byte.
  EXPECT_EQ(EntrySearchableBytes(*other, MarkedTexts(), 1), "no stripes");
  EXPECT_EQ(EntriesEqualButForCase(*other, "ALPHA"), std::vector<int>{0});
  // The current dictionary is as it was.
  EXPECT_NE(CurrentDictionary(), other.get());
  // The current dictionary still holds its generated entries.
  EXPECT_GT(EntryCount(), 2);
}

}  // namespace tudien::search::test
