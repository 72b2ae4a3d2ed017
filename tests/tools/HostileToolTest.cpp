// Writers at the same time, and dictionary folders built to hurt: the tool and the store
// run against real processes, links, FIFOs, limits and read-only media.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "ReaderFixtures.h"
#include "ToolFixture.h"
#include "store/StoreConstants.h"
#include "store/dictcheck.h"
#include "store/dictools.h"

namespace tudien {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif
#else
constexpr bool Sanitized = false;
#endif

class HostileTest : public ToolTest {
 protected:
  void TearDown() override {
    SetLockWaitHandler({});
    ToolTest::TearDown();
  }

  // A command line through the shell, for redirections and limits; its exit status.
  static int Shell(const std::string& command) {
    int status = std::system(("bash -c " + Quote(command)).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Tool() const { return Quote(TUDIEN_TOOL); }

  static std::string Tsv(const std::string& prefix, int n) {
    std::string tsv;
    for (int i = 0; i < n; ++i) tsv += prefix + std::to_string(10000 + i) + "\tđịnh nghĩa " + std::to_string(i) + "\n";
    return tsv;
  }

  int Clean(const std::string& folder) {
    return CheckDictionary(folder, DefaultBufferSize, [](const std::string& file, const std::string& problem) {
      ADD_FAILURE() << file << ": " << problem;
    });
  }

  static int CountFound(const std::string& folder, const std::string& prefix, int n) {
    if (!OpenDictionaryFolder(folder, "Tho")) return -1;
    int found = 0;
    for (int i = 0; i < n; ++i) {
      bool f;
      FindWord(prefix + std::to_string(10000 + i), f);
      found += f;
    }
    CloseDictionary();
    return found;
  }
};

// Two imports into one folder at the same moment: each one's exit status says truly
// whether its entries are there, and the dictionary stays whole.
TEST_F(HostileTest, TwoImportsAtOnceBothLand) {
  const int n = 1500;
  Write(Root + "/a.tsv", Tsv("a", n));
  Write(Root + "/b.tsv", Tsv("b", n));
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    std::string folder = Root + "/+r" + std::string(1, static_cast<char>('a' + round));  // a digit would read as a mark
    ASSERT_EQ(Run({"create", folder, "Thơ"}).Status, 0);
    pid_t pids[2];
    for (int p = 0; p < 2; ++p) {
      std::string file = Root + (p == 0 ? "/a.tsv" : "/b.tsv");
      std::string err = Root + "/err" + std::to_string(p);
      pids[p] = fork();
      ASSERT_GE(pids[p], 0);
      if (pids[p] == 0) {
        freopen(err.c_str(), "w", stderr);
        execl(TUDIEN_TOOL, TUDIEN_TOOL, "import", "--quiet", folder.c_str(), file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
    }
    for (int p = 0; p < 2; ++p) {
      int status;
      waitpid(pids[p], &status, 0);
      ASSERT_TRUE(WIFEXITED(status));
      std::string err = Read(Root + "/err" + std::to_string(p));
      int found = CountFound(folder, p == 0 ? "a" : "b", n);
      EXPECT_EQ(WEXITSTATUS(status), 0) << err;
      EXPECT_EQ(found, n) << err;
      EXPECT_NE(err.find("imported " + std::to_string(n) + " entries"), std::string::npos) << err;
    }
    EXPECT_EQ(Clean(folder), 0);
  }
}

// A writer that finds the dictionary locked waits, says so, and gives up cleanly; the
// dictionary is untouched.
TEST_F(HostileTest, ASecondWriterWaitsThenFailsClearly) {
  std::string folder = Dict();
  Import(folder, "an\t1\n");
  int fd = open((folder + "/qddat.dic").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);

  // In this process, through the store: the handler hears the wait and ends it.
  ASSERT_TRUE(OpenDictionaryFolder(folder, "Tho"));
  double heard = 0;
  SetLockWaitHandler([&](double waited) {
    heard = waited;
    return waited < 0.2;
  });
  int index;
  EXPECT_FALSE(AddEntry("ba", index));
  EXPECT_EQ(LastStoreError().Kind, TStoreFailure::Busy);
  EXPECT_GE(heard, 0.2);
  EXPECT_EQ(EntryCount(), 1);
  CloseDictionary();

  // The tool, killed while it waits: it said why it waits, and nothing changed.
  Write(Root + "/b.tsv", "ba\t2\n");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    freopen((Root + "/err").c_str(), "w", stderr);
    execl(TUDIEN_TOOL, TUDIEN_TOOL, "import", "--quiet", folder.c_str(), (Root + "/b.tsv").c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int i = 0; i < 100 && Read(Root + "/err").empty(); ++i) usleep(50000);
  EXPECT_NE(Read(Root + "/err").find("another program is changing the dictionary; waiting"), std::string::npos);
  // Released: the waiting import goes on and lands.
  flock(fd, LOCK_UN);
  int status;
  waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << Read(Root + "/err");
  close(fd);
  EXPECT_EQ(Run({"export", folder}).Out, "an\t1\nba\t2\n");
}

// A store that another process changed refuses changes by index, which might name
// another entry now, and follows the change on reopening; a change by word goes on.
TEST_F(HostileTest, AChangeByAnotherProcessIsNoticed) {
  std::string folder = Dict();
  Import(folder, "ba\t2\nca\t3\n");
  ASSERT_TRUE(OpenDictionaryFolder(folder, "Tho"));
  EXPECT_FALSE(DictionaryChanged());
  Import(folder, Tsv("a", 300));  // sorts before "ba": every index moves
  EXPECT_TRUE(DictionaryChanged());
  EXPECT_EQ(EntryCount(), 2);
  EXPECT_FALSE(WriteEntryText(0, "mine"));
  EXPECT_EQ(LastStoreError().Kind, TStoreFailure::Changed);
  EXPECT_FALSE(DeleteEntry(1));
  int index;
  EXPECT_TRUE(AddEntry("da", index));
  EXPECT_EQ(index, 302);
  EXPECT_EQ(EntryCount(), 303);
  EXPECT_TRUE(DictionaryChanged());
  ASSERT_TRUE(ReopenDictionary());
  EXPECT_FALSE(DictionaryChanged());
  EXPECT_EQ(EntryCount(), 303);
  bool found;
  int ba = FindWord("ba", found);
  EXPECT_TRUE(WriteEntryText(ba, "mine"));
  EXPECT_FALSE(DictionaryChanged());
  CloseDictionary();
  EXPECT_NE(Run({"export", folder}).Out.find("ba\tmine\nca\t3\nda\t\n"), std::string::npos);
  EXPECT_EQ(Clean(folder), 0);
}

// Export and lookup never put an empty field where data could not be read.
TEST_F(HostileTest, ExportReportsWhatItCannotRead) {
  struct TCase {
    const char* Name;
    void (*Damage)(const std::string& folder);
    const char* Expected;
  };
  const TCase cases[] = {
      {"empty word file", [](const std::string& f) { std::filesystem::resize_file(f + "/qditem.dic", 0); },
       "entry 0: the word cannot be read"},
      {"data file cut short", [](const std::string& f) { std::filesystem::resize_file(f + "/qddat.dic", 150); },
       "entry 0: the text lies outside its file"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string folder = Dict(std::string("+") + c.Name);
    Import(folder, "an\tmột\nba\thai\nca\t\n");
    c.Damage(folder);
    TRun r = Run({"export", folder});
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find(c.Expected), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("could not be read in full"), std::string::npos) << r.Err;
    std::istringstream lines(r.Out);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_NE(line.front(), '\t') << line;
      EXPECT_TRUE(line == "ca\t" || line.back() != '\t') << line;
    }
    TRun l = Run({"lookup", folder, "an"});
    EXPECT_EQ(l.Status, 1);
    EXPECT_EQ(l.Out, "");
  }
  std::string folder = Dict();
  Import(folder, "an\tmột\n");
  EXPECT_EQ(Shell(Tool() + " lookup " + Quote(folder) + " an >/dev/full 2>/dev/null"), 1);
  EXPECT_EQ(Shell(Tool() + " export " + Quote(folder) + " >/dev/full 2>/dev/null"), 1);
  EXPECT_EQ(Shell(Tool() + " lookup " + Quote(folder) + " an >/dev/null"), 0);
}

// A link planted in the folder is never written through, and files that are links or
// FIFOs are refused, by the tool and by the store.
TEST_F(HostileTest, LinksAndSpecialFilesAreNotFollowed) {
  const std::string victim = Root + "/victim";
  Write(victim, "precious");
  std::string folder = Dict();
  Import(folder, "an\t1\nba\t2\n");
  std::filesystem::create_symlink(victim, folder + "/" + std::string(TempFileName));
  Import(folder, "ca\t3\n");
  ASSERT_TRUE(OpenDictionaryFolder(folder, "Tho"));
  int index = 0;
  EXPECT_TRUE(AddEntry("da", index));
  EXPECT_TRUE(DeleteEntry(0));
  index = 0;
  EXPECT_TRUE(RenameEntry(index, "bb"));
  EXPECT_TRUE(UndeleteEntry(0));
  CloseDictionary();
  EXPECT_EQ(Read(victim), "precious");
  EXPECT_EQ(Clean(folder), 0);
  for (const auto& e : std::filesystem::directory_iterator(folder))
    EXPECT_TRUE(e.is_regular_file() && !e.is_symlink()) << e.path();

  struct TCase {
    const char* File;
    bool Fifo;
  };
  for (TCase c : {TCase{"qdidx.dic", false}, TCase{"qddat.dic", false}, TCase{"qdattach.dic", true},
                  TCase{"qdanot.dic", true}}) {
    SCOPED_TRACE(c.File);
    std::string copy = Root + "/+copy";
    std::filesystem::remove_all(copy);
    std::filesystem::copy(folder, copy);
    std::string path = copy + "/" + c.File;
    std::filesystem::rename(path, Root + "/moved");
    if (c.Fifo)
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    else
      std::filesystem::create_symlink(Root + "/moved", path);
    for (const char* command : {"export", "import"}) {
      Write(Root + "/in.tsv", "xa\t1\n");
      std::string args = std::string(command) == "export" ? " export " + Quote(copy)
                                                          : " import --quiet " + Quote(copy) + " " + Quote(Root + "/in.tsv");
      // A FIFO must not hang anything: timeout's 124 would show it.
      EXPECT_EQ(Shell("timeout 20 " + Tool() + args + " >/dev/null 2>" + Quote(Root + "/err")), 1) << command;
      EXPECT_NE(Read(Root + "/err").find(path + ": not a regular file"), std::string::npos) << Read(Root + "/err");
    }
    EXPECT_EQ(Shell("timeout 20 " + Tool() + " check " + Quote(copy) + " 2>" + Quote(Root + "/err")), 1);
    EXPECT_NE(Read(Root + "/err").find(std::string(c.File) + ": not a regular file"), std::string::npos)
        << Read(Root + "/err");
    EXPECT_FALSE(OpenDictionaryFolder(copy, "Tho"));
    CloseDictionary();
  }
}

// An index that claims 100 GB (sparse) under a 1 GiB address space: lookup fails
// cleanly instead of aborting.
TEST_F(HostileTest, HugeSparseIndexFailsCleanly) {
  if (Sanitized) GTEST_SKIP() << "a sanitizer's shadow memory does not fit a 1 GiB address space";
  std::string folder = Dict();
  Import(folder, "an\t1\n");
  std::filesystem::resize_file(folder + "/qdidx.dic", 100ull << 30);
  int status = Shell("ulimit -v 1048576; " + Tool() + " lookup " + Quote(folder) + " an >" + Quote(Root + "/out") +
                     " 2>" + Quote(Root + "/err"));
  EXPECT_EQ(status, 1) << Read(Root + "/err");
  EXPECT_NE(Read(Root + "/err").find("cannot be read"), std::string::npos) << Read(Root + "/err");
  EXPECT_EQ(Read(Root + "/out"), "");
}

// Files of other programs' dictionaries built to hurt the import: each ends in a message
// that names the file, exit 1, without blocking, filling the disk or aborting.
TEST_F(HostileTest, ImportRefusesAFifoInPlaceOfAnyReaderFile) {
  using namespace formats::fixtures;
  const std::string folder = Dict();
  TStarDict star;
  star.Entries = {{"an", "một"}, {"ba", "hai"}};
  star.Synonyms = {{"bốn", 0}};
  TDictd dictd;
  dictd.Entries = {{"an", "an\n một\n"}};
  const struct {
    const char* Fifo;
    bool StarDict;
  } cases[] = {{"s.ifo", true}, {"s.idx", true}, {"s.syn", true}, {"s.dict.dz", true},
               {"d.index", false}, {"d.dict.dz", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Fifo);
    // A folder of its own each: writing to the last one's FIFO would wait for a reader.
    const std::string at = Root + "/" + std::to_string(&c - cases);
    std::filesystem::create_directory(at);
    const std::string source = c.StarDict ? star.Write(at, "s") : dictd.Write(at, "d");
    MakeFifo(at + "/" + c.Fifo);
    // timeout only ends a tool that would block for ever: it is no measure of time.
    const int status = Shell("timeout 120 " + Tool() + " import " + Quote(folder) + " " + Quote(source) + " 2>" +
                             Quote(Root + "/err"));
    EXPECT_EQ(status, 1);
    EXPECT_NE(Read(Root + "/err").find(std::string(c.Fifo) + ": not a regular file (a FIFO)"), std::string::npos)
        << Read(Root + "/err");
  }
  EXPECT_EQ(Run({"export", folder}).Out, "");
}

// Input without an end: a TSV line and a looked-up word have limits.
TEST_F(HostileTest, EndlessLinesAreRefusedWithTheirPlace) {
  const std::string folder = Dict();
  Import(folder, "an\tmột\n");
  int status = Shell(Tool() + " import " + Quote(folder) + " /dev/zero 2>" + Quote(Root + "/err"));
  EXPECT_EQ(status, 1);
  EXPECT_NE(Read(Root + "/err").find("/dev/zero:1: the line is longer than the limit of 67108864 bytes"),
            std::string::npos)
      << Read(Root + "/err");
  // 300 MB of one word on stdin, then a word that is there.
  status = Shell("{ head -c 300000000 /dev/zero | tr '\\0' a; printf '\\nan\\n'; } | " + Tool() + " lookup " +
                 Quote(folder) + " - >" + Quote(Root + "/out") + " 2>" + Quote(Root + "/err"));
  EXPECT_EQ(status, 1);
  EXPECT_NE(Read(Root + "/err").find("stdin:1: the line is longer than the limit of 65536 bytes for a word"),
            std::string::npos)
      << Read(Root + "/err");
  EXPECT_EQ(Read(Root + "/out"), "");
}

// A megabyte of .idx.gz that inflates to a GiB of zeros is refused at the index's limit,
// while inflating: the tool may write no file larger than that.
TEST_F(HostileTest, AGzipBombIsRefusedWhileItInflates) {
  using namespace formats::fixtures;
  const std::string folder = Dict();
  TStarDict star;
  star.Entries = {{"an", "một"}};
  star.IdxGz = true;
  const std::string ifo = star.Write(Root, "bomb");
  WriteFile(Root + "/bomb.idx.gz", GzipOfZeros(1ull << 30));
  TStarDict data;
  data.Entries = {{"an", std::string(4 << 20, 'x')}};
  data.Dict = TCompression::Gzip;
  data.Write(Root, "whole");
  WriteFile(Root + "/whole.dict.dz", GzipOfZeros(2ull << 30));
  const std::string tmp = Root + "/tmp";
  std::filesystem::create_directory(tmp);
  for (const auto& [source, message] :
       {std::pair{ifo, "bomb.idx.gz: the uncompressed data is larger than the limit of 268435456 bytes"},
        std::pair{Root + "/whole.ifo", "whole.dict.dz: the uncompressed data is larger than the limit of 1073741824"}}) {
    SCOPED_TRACE(source);
    // ulimit -f: a file past 1.1 GiB would end the tool with SIGXFSZ.
    const int status = Shell("ulimit -f 1153434; TMPDIR=" + Quote(tmp) + " " + Tool() + " import " + Quote(folder) +
                             " " + Quote(source) + " 2>" + Quote(Root + "/err"));
    EXPECT_EQ(status, 1);
    EXPECT_NE(Read(Root + "/err").find(message), std::string::npos) << Read(Root + "/err");
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
  }
}

// Out of memory is a message that names the file and exit 1, never an abort; a text that
// 1,500 entries point at is held once, and fits where 1,500 copies would not.
TEST_F(HostileTest, MemoryLimitsEndInAMessage) {
  if (Sanitized) GTEST_SKIP() << "a sanitizer's shadow memory does not fit a limited address space";
  using namespace formats::fixtures;
  const std::string folder = Dict();
  TStarDict shared;
  shared.Idx.clear();
  const std::string text = SampleText(1000000);
  for (int i = 0; i < 1500; ++i) shared.Idx += "w" + std::to_string(10000 + i) + '\0' + Be32(0) + Be32(1000000);
  shared.Entries = {{"w10000", text}};
  shared.Dict = TCompression::None;
  shared.WordCount = 1500;
  const std::string sharedIfo = shared.Write(Root, "shared");
  // 8 MiB of nested <b>: the markup converter keeps to its budget.
  TStarDict nested;
  nested.SameTypes = "h";
  nested.Dict = TCompression::None;
  std::string bold;
  while (bold.size() < (8u << 20) - 8) bold += "<b>";
  nested.Entries = {{"b", bold + "x"}};
  const std::string nestedIfo = nested.Write(Root, "nested");
  // A TSV line of 60 MB: within the line limit, past the memory limit.
  std::ofstream(Root + "/long.tsv") << "an\t" << std::string(60000000, 'x') << "\n";
  const struct {
    std::string Source;
    int Status;
    std::string Message;
  } cases[] = {{sharedIfo, 0, "imported 1500 entries"},
               {nestedIfo, 0, "imported 1 entry"},
               {Root + "/long.tsv", 1, Root + "/long.tsv: not enough memory to import it"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Source);
    const std::string dict = Dict(std::string("+M") + static_cast<char>('a' + (&c - cases)));
    const int status = Shell("ulimit -v 600000; " + Tool() + " import " + Quote(dict) + " " + Quote(c.Source) +
                             " 2>" + Quote(Root + "/err"));
    EXPECT_EQ(status, c.Status) << Read(Root + "/err");
    EXPECT_NE(Read(Root + "/err").find(c.Message), std::string::npos) << Read(Root + "/err");
  }
  // Every entry has the whole text (its line breaks written as \n).
  const TRun r = Run({"lookup", Root + "/+Ma", "w11499"});
  EXPECT_TRUE(r.Out.starts_with("w11499\t")) << r.Err;
  EXPECT_EQ(r.Out.size(), 8 + text.size() + std::count(text.begin(), text.end(), '\n'));
}

// Without a thread to be had (each one's stack, as large as the limit on stacks, does
// not fit the address space), the import and the search index do their work on the one
// thread there is: the same entries and the same answers, never an abort.
TEST_F(HostileTest, NoThreadToBeHadIsNoAbort) {
  if (Sanitized) GTEST_SKIP() << "a sanitizer's shadow memory does not fit a limited address space";
  const std::string folder = Dict();
  Write(Root + "/in.tsv", Tsv("w", 3000));
  const std::string limits = "ulimit -s 2000000 && ulimit -v 1000000 || exit 77; ";
  const std::string cache = "XDG_CACHE_HOME=" + Quote(Root + "/cache") + " ";
  const std::string out = " >" + Quote(Root + "/out") + " 2>" + Quote(Root + "/err");
  int status = Shell(limits + Tool() + " import --quiet " + Quote(folder) + " " + Quote(Root + "/in.tsv") + out);
  if (status == 77) GTEST_SKIP() << "the limits cannot be set here";
  EXPECT_EQ(status, 0) << Read(Root + "/err");
  EXPECT_EQ(CountFound(folder, "w", 3000), 3000);
  status = Shell(limits + cache + Tool() + " search --data " + Quote(folder) + " 'nghĩa 2999'" + out);
  EXPECT_EQ(status, 0) << Read(Root + "/err");
  EXPECT_EQ(Read(Root + "/out"), "w12999\n");
  EXPECT_EQ(Read(Root + "/err"), "");
}

// A dictionary whose text buffer cannot be had (its BufferSize past the address space)
// is still asked by a lookup of the shelf, and its password slot still read: it has
// none, and its text that cannot be read is named, never taken for a password.
TEST_F(HostileTest, NoMemoryForATextIsNoPassword) {
  if (Sanitized) GTEST_SKIP() << "a sanitizer's shadow memory does not fit a limited address space";
  const std::string shelf = Root + "/shelf";
  std::filesystem::create_directory(shelf);
  for (const char* name : {"Anh", "Big"}) {
    const std::string folder = shelf + "/+" + name;
    ASSERT_EQ(Run({"create", folder, name}).Status, 0);
    Import(folder, "tiếng\tlanguage\n");
  }
  Write(Root + "/tudien.ini", "[Big]\nBufferSize=2000000000\n");
  const int status = Shell("ulimit -v 1000000 || exit 77; " + Tool() + " --settings " + Quote(Root + "/tudien.ini") +
                           " lookup --shelf " + Quote(shelf) + " tiếng >" + Quote(Root + "/out") + " 2>" +
                           Quote(Root + "/err"));
  if (status == 77) GTEST_SKIP() << "the limit cannot be set here";
  const std::string err = Read(Root + "/err");
  EXPECT_EQ(status, 1) << err;
  EXPECT_EQ(err.find("password"), std::string::npos) << err;
  EXPECT_NE(err.find("the text lies outside its file or cannot be read"), std::string::npos) << err;
  EXPECT_EQ(Read(Root + "/out").find("[Anh]\ntiếng\tlanguage\n"), 0u) << Read(Root + "/out");
}

// The smaller ones: a name too long for the header, and an output folder that is a file.
TEST_F(HostileTest, CreateAndExportSayWhatIsWrong) {
  const TRun name = Run({"create", Root + "/+Long", std::string(300, 'a')});
  EXPECT_EQ(name.Status, 1);
  EXPECT_NE(name.Err.find("the name takes 300 bytes in the one-byte VNI code, more than the limit of " +
                          std::to_string(MaxHeaderNameLength)),
            std::string::npos)
      << name.Err;
  EXPECT_FALSE(std::filesystem::exists(Root + "/+Long"));
  const std::string folder = Dict();
  Import(folder, "an\tmột\n");
  Write(Root + "/out", "a file");
  const TRun out = Run({"export", "--format", "stardict", folder, Root + "/out"});
  EXPECT_EQ(out.Status, 1);
  EXPECT_NE(out.Err.find(Root + "/out: not a folder (a file of that name is there)"), std::string::npos) << out.Err;
}

// On a read-only medium the reading commands work; import says why it cannot.
TEST_F(HostileTest, ReadOnlyMedium) {
  std::string folder = Dict();
  Import(folder, "an\tmột\nba\thai\n");
  std::string tsv = Root + "/more.tsv";
  Write(tsv, "ca\tba\n");
  const std::string commands = Tool() + " export " + Quote(folder) + " >" + Quote(Root + "/export") + " && " +
                               Tool() + " lookup " + Quote(folder) + " ba >" + Quote(Root + "/lookup") + " && " +
                               Tool() + " check " + Quote(folder) + "; " + Tool() + " import --quiet " +
                               Quote(folder) + " " + Quote(tsv) + " 2>" + Quote(Root + "/err") + "; echo $? >" +
                               Quote(Root + "/status");
  // A read-only bind mount in a mount namespace of its own, where we may make one.
  if (getuid() != 0 || Shell("unshare -m true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespace here";
  ASSERT_EQ(Shell("unshare -m bash -c " +
                  Quote("mount --bind " + Quote(folder) + " " + Quote(folder) + " && mount -o remount,bind,ro " +
                        Quote(folder) + " " + Quote(folder) + " && { " + commands + "; }")),
            0);
  EXPECT_EQ(Read(Root + "/export"), "an\tmột\nba\thai\n");
  EXPECT_EQ(Read(Root + "/lookup"), "ba\thai\n");
  EXPECT_EQ(Read(Root + "/status"), "1\n");
  EXPECT_NE(Read(Root + "/err").find("Read-only file system"), std::string::npos) << Read(Root + "/err");
}

// An import that runs out of room says which file and why, and takes back the bytes it
// had appended. A file size limit stands in for a full disk: writes past it fail with
// EFBIG, whether or not the shell ignores SIGXFSZ for the tool, which ignores it itself.
TEST_F(HostileTest, FailedImportSaysWhyAndLeavesNoBytes) {
  const std::string folder = Dict();
  // Texts bzip2 cannot shrink much: the dictionary's data file is some 180 KB.
  auto randomTsv = [](const std::string& prefix, int n, std::uint32_t seed) {
    std::string tsv;
    for (int i = 0; i < n; ++i) {
      tsv += prefix + std::to_string(10000 + i) + "\t";
      for (int k = 0; k < 600; ++k) {
        seed = seed * 1664525u + 1013904223u;
        tsv += static_cast<char>('a' + (seed >> 24) % 26);
      }
      tsv += "\n";
    }
    return tsv;
  };
  Import(folder, "an\t1\n" + randomTsv("d", 500, 5));
  auto sizes = [&] {
    std::vector<std::uintmax_t> s;
    for (std::string_view f : {WordFileName, DataFileName, IndexFileName}) s.push_back(std::filesystem::file_size(folder + "/" + std::string(f)));
    return s;
  };
  const auto before = sizes();
  const std::string exported = Run({"export", folder}).Out;
  Write(Root + "/big.tsv", Tsv("w", 20000));
  // Some 60 KB of blocks: they fit a working file under the limit, not the data file.
  Write(Root + "/more.tsv", randomTsv("m", 150, 9));
  const std::string dataLimit = std::to_string((before[1] + 20000) / 1024);
  const struct {
    std::string Limit;  // the shell's words before the tool
    std::string Source;
    std::string Named;  // the file the message names
  } cases[] = {
      {"trap '' XFSZ; ulimit -f 64; ", "big.tsv", folder + "/.import-"},
      {"ulimit -f 64; ", "big.tsv", folder + "/.import-"},
      {"prlimit --fsize=65536 ", "big.tsv", folder + "/.import-"},
      {"ulimit -f " + dataLimit + "; ", "more.tsv", folder + "/qddat.dic: File too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Limit + c.Source);
    const int status = Shell(c.Limit + Tool() + " import --quiet " + Quote(folder) + " " + Quote(Root + "/" + c.Source) +
                             " 2>" + Quote(Root + "/err"));
    const std::string err = Read(Root + "/err");
    EXPECT_EQ(status, 1) << err;
    EXPECT_NE(err.find("File too large"), std::string::npos) << err;
    // The texts wait in a file of the folder before they go to the dictionary's own: that
    // one is named when it is the one that failed, and it is gone.
    EXPECT_NE(err.find(c.Named), std::string::npos) << err;
    EXPECT_NE(err.find("the dictionary is unchanged"), std::string::npos) << err;
    EXPECT_EQ(sizes(), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()),
              static_cast<std::ptrdiff_t>(StoreFileNames.size()));
    EXPECT_EQ(Run({"export", folder}).Out, exported);
    EXPECT_EQ(Clean(folder), 0);
  }
}

TEST_F(HostileTest, LineEndsOfEveryKind) {
  std::string folder = Dict();
  Import(folder, "an\t1\rba\t2\r\nca\t3\nda\t4");
  EXPECT_EQ(Run({"export", folder}).Out, "an\t1\nba\t2\nca\t3\nda\t4\n");
  TRun r = Run({"lookup", folder, "-"}, "ba\rda\r\nan");
  EXPECT_EQ(r.Out, "ba\t2\nda\t4\nan\t1\n");
}

TEST_F(HostileTest, CheckReportsControlCharactersInWords) {
  std::string folder = Dict();
  Import(folder, "an\t1\nba\t2\n");
  std::string words = Read(folder + "/qditem.dic");
  words[1] = static_cast<char>(0x07 ^ WordScrambleMask);  // "a\x07"
  Write(folder + "/qditem.dic", words);
  TRun r = Run({"check", folder});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("record 0: word holds a control character"), std::string::npos) << r.Err;
}

// Entries too large to lay out formatted are legal: check warns of them and passes.
TEST_F(HostileTest, CheckWarnsOfEntriesTooLargeToFormat) {
  std::string folder = Dict();
  std::string runs;
  for (int i = 0; i < 3000; ++i) runs += "{\\\\b x}{y}";
  Import(folder, "long\t" + std::string(100000, 'a') + "\nok\tfine\nruns\t{\\\\rtf1 " + runs + "}\n");
  TRun r = Run({"check", folder});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Err.find("record 0: warning: a line has 100,000 characters without a space"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("record 2: warning: paragraph 1 has 6,000 runs"), std::string::npos) << r.Err;
  EXPECT_EQ(r.Err.find("record 1"), std::string::npos) << r.Err;
}

// Links nested a thousand deep keep their text when shown; check says what the reader
// does with them and passes.
TEST_F(HostileTest, CheckWarnsOfLinksNestedTooDeep) {
  std::string folder = Dict();
  std::string links;
  for (int i = 0; i < 1000; ++i) links += "{\\\\field{\\\\*\\\\fldinst HYPERLINK w}{\\\\fldrslt t" + std::to_string(i) + " ";
  for (int i = 0; i < 1000; ++i) links += "}}";
  Import(folder, "deep\t{\\\\rtf1 " + links + "}\nok\tfine\n");
  TRun r = Run({"check", folder});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Err.find("record 0: warning: the rich text nests groups more than 1024 deep"), std::string::npos) << r.Err;
  EXPECT_EQ(r.Err.find("record 1"), std::string::npos) << r.Err;
  EXPECT_NE(Run({"export", folder}).Out.find("t999"), std::string::npos);
}

}  // namespace
}  // namespace tudien
