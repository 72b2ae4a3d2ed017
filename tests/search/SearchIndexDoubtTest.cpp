// The index as outside input: patterns that repeat a word or run to 128 KB, tokens
// longer than SQLite keeps, a cache file with rows taken out or brought from another
// dictionary, and links planted where the index or its folder should be. In every case
// the answer is the scan's.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "SearchFixture.h"
#include "platform/IniFile.h"

namespace tudien::search::test {

namespace {

std::string Repeated(std::string_view word, std::size_t times, std::string_view between = " ") {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) {
    if (i) out += between;
    out += word;
  }
  return out;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs statements on a database file as another program would; the first column of the
// last row of the last statement comes back.
std::string Sql(const std::string& file, const std::string& statements) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  std::string last;
  auto keep = [](void* out, int, char** values, char**) {
    *static_cast<std::string*>(out) = values[0] ? values[0] : "";
    return 0;
  };
  EXPECT_EQ(sqlite3_exec(db, statements.c_str(), keep, &last, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
  return last;
}

class SearchDoubtTest : public SearchTest {
 protected:
  // Texts with many tokens that hold "the", and one that holds the hostile phrase.
  void GenerateWithThe() {
    Generate(300);
    const char* forms[] = {"the", "there", "other", "theory", "breathe", "lathe", "thee", "thence", "mother"};
    std::vector<TImportEntry> entries;
    for (int i = 0; i < 120; ++i) {
      TImportEntry e;
      e.Word = "zthe " + std::to_string(1000 + i);
      e.HasText = true;
      e.Text = "\x01" + std::string(forms[i % 9]) + std::to_string(i % 40) + " and the rest, " + forms[(i * 5) % 9];
      entries.push_back(e);
    }
    entries.push_back({"zthe phrase", "\x01" + Repeated("the", 70), true});
    std::vector<TImportSkipped> skipped;
    ASSERT_TRUE(ImportEntries(entries, skipped));
  }
};

}  // namespace

// A word repeated, a pattern as long as an argument may be: each piece is asked once, the
// query stays within its caps, and the answer is the scan's.
TEST_F(SearchDoubtTest, RepeatedAndHugePatternsKeepTheQuerySmall) {
  GenerateWithThe();
  TSearchIndex index(Current(), MarkedTexts());
  RefreshAll(index);
  ASSERT_TRUE(index.Current());
  std::string syllables;  // 128 KB of different words
  for (int i = 0; syllables.size() < 128 * 1024; ++i) syllables += "w" + std::to_string(i * 7919) + "x ";
  struct TCase {
    std::string What, Pattern;
    int Groups;  // -1: at most the cap
  };
  const TCase cases[] = {
      {"the x25", Repeated("the", 25), 1},
      {"the x63", Repeated("the", 63), 1},
      {"the x63 joined by stars", Repeated("the", 63, "*"), 1},
      {"128 KB of the", Repeated("the", 128 * 1024 / 4), 1},
      {"128 KB of one run", Repeated("the", 128 * 1024 / 3, ""), 0},
      {"128 KB of other words", syllables, -1},
      {"pieces inside others", "theory the heo", 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    for (bool loose : {false, true}) {
      ExpectSameAsScan(index, c.Pattern, loose);
      EXPECT_LE(index.LastQueryTerms(), 2000);
      EXPECT_LE(index.LastQueryGroups(), 8);
      if (c.Groups >= 0) {
        EXPECT_EQ(index.LastQueryGroups(), c.Groups);
      }
    }
  }
  EXPECT_EQ(index.Search(Repeated("the", 63), false)->size(), 1u);
  // A piece in a third of the texts or more: every entry is read in order, as the scan
  // reads them.
  ExpectSameAsScan(index, "the", false);
  EXPECT_EQ(index.LastCandidates(), EntryCount());
}

// SQLite keeps 32,768 bytes of a token: what lies beyond is found all the same, whether
// the text came by a walk or by the program's own change.
TEST_F(SearchDoubtTest, TokensLongerThanTheIndexKeepsAreFound) {
  Generate(100);
  int i = -1;
  ASSERT_TRUE(AddEntry("long a", i));
  ASSERT_TRUE(WriteEntryText(i, "\x01" + std::string(40000, 'a') + "qqzz end"));
  ASSERT_TRUE(AddEntry("long marked", i));
  ASSERT_TRUE(WriteEntryText(i, "\x01" + Repeated(OneByte("ườ"), 20000, "") + "kiwi"));
  TSearchIndex index(Current(), MarkedTexts());
  RefreshAll(index);
  index.BeforeChange();
  ASSERT_TRUE(AddEntry("long own", i));
  ASSERT_TRUE(WriteEntryText(i, "\x01" + std::string(33000, 'b') + "qqzz"));
  index.EntryChanged("long own");
  index.AfterChange();
  ASSERT_TRUE(index.Current());
  for (const std::string& pattern : {std::string("qqzz"), std::string("aaaqqzz"), std::string("a*qqzz end"),
                                     std::string("bqqzz"), std::string("kiwi"), OneByte("ườkiwi"), std::string("end")})
    for (bool loose : {false, true}) {
      ExpectSameAsScan(index, pattern, loose);
      EXPECT_FALSE(ScanResults(pattern, loose).empty()) << pattern;
    }
  EXPECT_EQ(index.Search("qqzz", false)->size(), 2u);
}

// A cache file with false rows, or another dictionary's relabelled as this one's, is
// found out on its first use in a process and built again.
TEST_F(SearchDoubtTest, ACacheWithFalseRowsIsBuiltAgain) {
  Generate(150);
  const std::string file = IndexFileOf(Dict);
  const std::string other = OtherDictionaryWithIndex([&] { Generate(150, 99); });
  auto build = [&] {
    std::filesystem::remove(file);
    TSearchIndex index(Current(), MarkedTexts());
    RefreshAll(index);
    ASSERT_TRUE(index.Current());
  };
  // Another dictionary's file with this one's folder, stamps and texts, and with its key too.
  auto relabel = [&](bool key) {
    build();
    std::string updates;
    for (const char* name : {"folder", "stamps", "texts", "key"}) {
      if (!key && std::string_view(name) == "key") continue;
      updates += std::string("UPDATE meta SET value=(SELECT value FROM mine.meta WHERE key='") + name +
                 "') WHERE key='" + name + "';";
    }
    const std::string copy = Root + "/relabelled";
    std::filesystem::copy_file(IndexFileOf(other), copy, std::filesystem::copy_options::overwrite_existing);
    Sql(copy, "ATTACH '" + file + "' AS mine;" + updates);
    std::filesystem::rename(copy, file);
    std::filesystem::remove(file + "-wal");
    std::filesystem::remove(file + "-shm");
  };
  struct TCase {
    const char* What;
    std::function<void()> Damage;
  };
  const TCase cases[] = {
      {"a term taken out", [&] { build(), Sql(file, "DELETE FROM term WHERE word='synthesis'"); }},
      {"a term taken out with its trigrams",
       [&] {
         build();
         Sql(file,
             "INSERT INTO term_text(term_text, rowid, word) SELECT 'delete', id, word FROM term WHERE word='photo';"
             "DELETE FROM term WHERE word='photo'");
       }},
      {"an entry's row taken out",
       [&] { build(), Sql(file, "DELETE FROM entry WHERE id IN (SELECT id FROM entry LIMIT 40)"); }},
      {"the texts' index emptied", [&] { build(), Sql(file, "INSERT INTO body(body) VALUES('delete-all')"); }},
      {"another dictionary's index relabelled", [&] { relabel(false); }},
      {"another dictionary's index relabelled with the key", [&] { relabel(true); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    c.Damage();
    TSearchIndex index(Current(), MarkedTexts());
    ASSERT_TRUE(index.Usable()) << index.Notice();
    RefreshAll(index);
    ASSERT_TRUE(index.Current());
    for (const char* p : {"synthesis", "photo", "xin", "x-ray", "tieng viet"}) {
      EXPECT_FALSE(ScanResults(p, false).empty()) << p;
      ExpectSameAsScan(index, p, false);
    }
  }
  // The key lives in the dictionary's section of the settings, made once.
  const std::string key = TIniFile(Root + "/tudien.ini").ReadString("test", "SearchIndexKey", "");
  EXPECT_EQ(key.size(), 32u);
  EXPECT_NE(key, TIniFile(Root + "/tudien.ini").ReadString("other", "SearchIndexKey", ""));
  // A key that changes (the settings of another machine) makes the file another's.
  TIniFile(Root + "/tudien.ini").WriteString("test", "SearchIndexKey", std::string(32, '7'));
  TSearchIndex index(Current(), MarkedTexts());
  EXPECT_FALSE(index.Current()) << "a file of another key was taken";
}

// Links planted at the index's name or its log's, and a cache folder that is a link, of
// another user, or open to others: nothing is written through a link, and the index is
// kept only in a folder of the user's own, closed to others.
TEST_F(SearchDoubtTest, LinksAndForeignCacheFoldersAreNotFollowed) {
  Generate(80);
  const std::string cache = Root + "/cache/tudien";
  const std::string file = IndexFileOf(Dict);
  std::filesystem::create_directories(cache);
  // Another program's database, in the journal mode it chose.
  const std::string victim = Root + "/victim.sqlite";
  Sql(victim, "CREATE TABLE precious(x); INSERT INTO precious VALUES(42)");
  const std::string victimBytes = ReadAll(victim);
  const std::string empty = Root + "/empty.sqlite";
  std::ofstream(empty).close();
  struct TCase {
    const char* What;
    std::string Link, Target;
  };
  const TCase cases[] = {
      {"the index is a link to another database", file, victim},
      {"the index is a link to an empty file", file, empty},
      {"the log is a link", file + "-wal", victim},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    std::filesystem::remove(file);
    std::filesystem::remove(file + "-wal");
    std::filesystem::create_symlink(c.Target, c.Link);
    {
      TSearchIndex index(Current(), MarkedTexts());
      ASSERT_TRUE(index.Usable()) << index.Notice();
      RefreshAll(index);
      ExpectSameAsScan(index, "synthesis", false);
    }
    EXPECT_EQ(ReadAll(victim), victimBytes);
    EXPECT_FALSE(std::filesystem::exists(victim + "-wal"));
    EXPECT_EQ(std::filesystem::file_size(empty), 0u);
    EXPECT_FALSE(std::filesystem::is_symlink(c.Link));
  }

  // A cache folder open to others is closed, and the index files in it are built anew.
  ASSERT_EQ(::chmod(cache.c_str(), 0777), 0);
  const std::string planted = cache + "/search-0000000000000000.sqlite";
  std::ofstream(planted) << "planted";
  {
    TSearchIndex index(Current(), MarkedTexts());
    ASSERT_TRUE(index.Usable()) << index.Notice();
    RefreshAll(index);
    ExpectSameAsScan(index, "synthesis", false);
  }
  struct stat st {};
  ASSERT_EQ(::lstat(cache.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(std::filesystem::exists(planted));

  // A link in the folder's place, or a folder of another user: refused with a notice, and
  // the search scans.
  const std::string elsewhere = Root + "/elsewhere";
  std::filesystem::create_directory(elsewhere);
  ::chmod(elsewhere.c_str(), 0700);
  const std::string linked = Root + "/linked-cache";
  std::filesystem::create_symlink(elsewhere, linked);
  SetCacheFolder(linked);
  {
    TSearchIndex index(Current(), MarkedTexts());
    EXPECT_FALSE(index.Usable());
    EXPECT_NE(index.Notice().find(linked), std::string::npos) << index.Notice();
    EXPECT_FALSE(index.Search("synthesis", false));
  }
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
  if (::getuid() == 0) {
    const std::string foreign = Root + "/foreign-cache";
    std::filesystem::create_directory(foreign);
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    ::chmod(foreign.c_str(), 0700);
    SetCacheFolder(foreign);
    TSearchIndex index(Current(), MarkedTexts());
    EXPECT_FALSE(index.Usable());
    EXPECT_NE(index.Notice().find("another user"), std::string::npos) << index.Notice();
    EXPECT_TRUE(std::filesystem::is_empty(foreign));
  }
}

}  // namespace tudien::search::test
