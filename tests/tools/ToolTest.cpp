// tudien-tool, run as a program on dictionaries in a temporary folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "platform/ProgramFolder.h"
#include "store/StoreConstants.h"
#include "store/dictcheck.h"
#include "store/dictools.h"
#include "ToolFixture.h"

namespace tudien {
namespace {

TEST_F(ToolTest, HelpAndUsage) {
  TRun help = Run({"--help"});
  EXPECT_EQ(help.Status, 0);
  for (const char* c : {"create", "import", "export", "lookup", "check"})
    EXPECT_NE(help.Out.find(c), std::string::npos);
  EXPECT_EQ(Run({}).Status, 2);
  TRun unknown = Run({"frobnicate"});
  EXPECT_EQ(unknown.Status, 2);
  EXPECT_NE(unknown.Err.find("unknown command"), std::string::npos);
  for (const char* c : {"create", "import", "export", "lookup", "check"}) {
    EXPECT_EQ(Run({c, "--help"}).Status, 0) << c;
    EXPECT_EQ(Run({c}).Status, 2) << c;
  }
}

TEST_F(ToolTest, CreateMakesAnEmptyDictionary) {
  std::string folder = Dict();
  EXPECT_EQ(std::filesystem::file_size(folder + "/qddat.dic"), 120u);
  EXPECT_EQ(Run({"check", folder}).Status, 0);
  TRun out = Run({"export", folder});
  EXPECT_EQ(out.Status, 0);
  EXPECT_EQ(out.Out, "");
  TRun again = Run({"create", folder, "x"});
  EXPECT_EQ(again.Status, 1);
  EXPECT_NE(again.Err.find("not empty"), std::string::npos);
  EXPECT_EQ(Run({"create", Root + "/+bad", "漢"}).Status, 1);
}

const std::string Sample =
    "tiếng Việt\tngôn ngữ của người Việt\\nhai dòng\n"
    "anh\tanh trai\n"
    "ba\tsố ba \\\\ và gạch chéo\n"
    "chữ Hán\t漢字, chữ viết\n"
    "rich\t{\\\\rtf1\\\\ansi {\\\\b đậm}}\n"
    "trống\t\n";

TEST_F(ToolTest, ExportThenImportIsARoundTrip) {
  std::string first = Dict("+a");
  Import(first, Sample);
  TRun exported = Run({"export", "--rich", first});
  ASSERT_EQ(exported.Status, 0);
  // Index order, and every definition comes back.
  EXPECT_EQ(exported.Out.substr(0, 13), "anh\tanh trai\n");
  EXPECT_NE(exported.Out.find("tiếng Việt\tngôn ngữ của người Việt\\nhai dòng\n"), std::string::npos);
  EXPECT_NE(exported.Out.find("ba\tsố ba \\\\ và gạch chéo\n"), std::string::npos);
  // Rich text typed in UTF-8 is kept as \uN escapes, the same letters in 7-bit form.
  EXPECT_NE(exported.Out.find("rich\t{\\\\rtf1\\\\ansi {\\\\b {\\\\uc1\\\\u273?}{\\\\uc1\\\\u7853?}m}}\n"),
            std::string::npos)
      << exported.Out;
  EXPECT_NE(exported.Out.find("\\\\u28450?"), std::string::npos);  // 漢 as rich text
  std::string second = Dict("+b");
  Import(second, exported.Out);
  EXPECT_EQ(Run({"export", "--rich", second}).Out, exported.Out);
  EXPECT_EQ(Run({"check", second}).Status, 0);
}

TEST_F(ToolTest, ExportWritesRichTextAsItsPlainText) {
  std::string folder = Dict();
  Import(folder,
         "rich\t{\\\\rtf1\\\\ansi {\\\\b \\\\u273?\\\\u7853?m}\\\\par hai\\\\tab\\\\\\\\}\n"
         "chữ Hán\t漢字, chữ viết\n");
  TRun r = Run({"export", folder});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out, "chữ Hán\t漢字, chữ viết\nrich\tđậm\\nhai\\t\\\\\n");
}

TEST_F(ToolTest, RichTextTypedInUtf8KeepsItsLetters) {
  std::string folder = Dict();
  Import(folder, "a\t{\\RTF1\\ansi {\\b đậm} 漢}\n");
  EXPECT_EQ(Run({"export", folder}).Out, "a\tđậm 漢\n");
  TRun rich = Run({"export", "--rich", folder});
  EXPECT_EQ(rich.Out.find("\xC4"), std::string::npos) << rich.Out;  // stored 7-bit, as \uN
}

TEST_F(ToolTest, BadLinesAndDuplicatesAreReportedAndSkipped) {
  std::string folder = Dict();
  Import(folder, "an\tone\n");
  std::string err = Import(folder,
                           "ba\tfirst\n"          // 1
                           "no tab here\n"        // 2
                           "BA\tsecond\n"         // 3
                           "\tno word\n"          // 4
                           "漢\tunencodable\n"    // 5
                           "An\talready there\n"  // 6
                               + std::string(300, 'x') +
                               "\ttoo long\n"  // 7
                               "ca\tthird\n");
  for (const char* expected : {":2: no TAB", ":3: duplicate of line 1", ":4: no word", ":5: word cannot be written",
                               ":6: word already in the dictionary", ":7: word is longer than 255 bytes"})
    EXPECT_NE(err.find(expected), std::string::npos) << expected << "\n" << err;
  EXPECT_EQ(Run({"export", folder}).Out, "an\tone\nba\tfirst\nca\tthird\n");
}

TEST_F(ToolTest, LookupGivesTheNearestEntry) {
  std::string folder = Dict();
  Import(folder, "an\t1\nanh\t2\nba\t3\n");
  TRun r = Run({"lookup", folder, "anh", "b", "am", "c", "ANH"});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out, "anh\t2\nba\t3\nan\t1\nba\t3\nanh\t2\n");
  TRun fromStdin = Run({"lookup", folder, "-"}, "ba\nan\n");
  EXPECT_EQ(fromStdin.Out, "ba\t3\nan\t1\n");
}

TEST_F(ToolTest, LookupInAnEmptyDictionaryFails) {
  std::string folder = Dict();
  TRun r = Run({"lookup", folder, "a"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("no entries"), std::string::npos);
}

TEST_F(ToolTest, ErrorsNameTheFile) {
  std::string folder = Dict();
  std::filesystem::remove(folder + "/qdattach.dic");
  TRun r = Run({"export", folder});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find(folder + "/qdattach.dic: missing"), std::string::npos) << r.Err;
  TRun c = Run({"check", folder});
  EXPECT_EQ(c.Status, 1);
  EXPECT_NE(c.Err.find(folder + "/qdattach.dic: missing"), std::string::npos) << c.Err;
  TRun i = Run({"import", folder, Root + "/none.tsv"});
  EXPECT_EQ(i.Status, 1);
  EXPECT_NE(i.Err.find("none.tsv: cannot be read"), std::string::npos);
}

TEST_F(ToolTest, CheckReportsDamage) {
  std::string folder = Dict();
  Import(folder, "an\t1\nba\t2\nca\t3\n");
  std::string idx = Read(folder + "/qdidx.dic");
  std::swap_ranges(idx.begin(), idx.begin() + 35, idx.begin() + 70);  // out of order
  idx[35 + 4] = 0;                                                    // word length 0
  Write(folder + "/qdidx.dic", idx + "xy");
  std::string dat = Read(folder + "/qddat.dic");
  dat[140] ^= 0x40;  // inside the first block
  Write(folder + "/qddat.dic", dat);
  TRun r = Run({"check", folder});
  EXPECT_EQ(r.Status, 1);
  for (const char* expected : {"qdidx.dic: size 107 is not a multiple of 35", "qdidx.dic: record 1: word length is 0",
                               "not after the word of record", "does not decompress"})
    EXPECT_NE(r.Err.find(expected), std::string::npos) << expected << "\n" << r.Err;
}

// Killed at any moment, an import leaves exactly the entries there were before, or all.
TEST_F(ToolTest, KilledImportLeavesTheOldDictionary) {
  std::string folder = Dict();
  Import(folder, "an\t1\nba\t2\nca\t3\n");
  std::string tsv;
  const int n = 20000;
  for (int i = 0; i < n; ++i) tsv += "w" + std::to_string(100000 + i) + "\tdefinition " + std::to_string(i * 7) + "\n";
  Write(Root + "/big.tsv", tsv);
  std::string pristine = Root + "/pristine";
  std::filesystem::copy(folder, pristine);
  bool sawOld = false, sawNew = false;
  // The last run is left to finish.
  for (int delayMs : {0, 2, 10, 30, 60, 100, 150, 250, 400, 700, 1200, -1}) {
    std::filesystem::remove_all(folder);
    std::filesystem::copy(pristine, folder);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      execl(TUDIEN_TOOL, TUDIEN_TOOL, "import", "--quiet", folder.c_str(), (Root + "/big.tsv").c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    if (delayMs >= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      kill(pid, SIGKILL);
    }
    int status;
    waitpid(pid, &status, 0);
    SCOPED_TRACE(delayMs);
    // Whatever the moment, also while the texts were still being read and compressed
    // into the import's own file of the folder, that file is not left behind.
    for (const auto& f : std::filesystem::directory_iterator(folder))
      EXPECT_FALSE(f.path().filename().string().starts_with(".import-")) << f.path();
    ASSERT_TRUE(OpenDictionaryFolder(folder, "Tho"));
    int count = EntryCount();
    EXPECT_TRUE(count == 3 || count == 3 + n) << count;
    sawOld |= count == 3;
    sawNew |= count == 3 + n;
    bool found;
    EXPECT_STREQ(ReadWord(FindWord("ba", found)), "ba");
    bool inRange;
    EXPECT_STREQ(ReadEntryText(1, inRange), "2");
    CloseDictionary();
    EXPECT_EQ(CheckDictionary(folder, DefaultBufferSize, [](const std::string&, const std::string&) {}), 0);
  }
  EXPECT_TRUE(sawOld);
  EXPECT_TRUE(sawNew);
}

// Killed at moments taken from its progress (staging its texts, appending their blocks
// to the dictionary, replacing the index) and a little after them, an import leaves the
// dictionary whole: the entries it had, or all; no working or temporary file in the
// folder or in TMPDIR; and no bytes for good: what it had appended goes at the next
// change, and check meanwhile names it without failing.
TEST_F(ToolTest, KilledImportsLeaveNoBytesForGood) {
  const std::string folder = Dict();
  Import(folder, "an\t1\nba\t2\nca\t3\n");
  // Texts that bzip2 cannot shrink to nothing, so that appending their blocks takes a while.
  std::string tsv;
  std::uint32_t seed = 11;
  const int n = 2000;
  for (int i = 0; i < n; ++i) {
    tsv += "w" + std::to_string(100000 + i) + "\t";
    for (int k = 0; k < 700; ++k) {
      seed = seed * 1664525u + 1013904223u;
      tsv += static_cast<char>('a' + (seed >> 24) % 26);
    }
    tsv += "\n";
  }
  Write(Root + "/big.tsv", tsv);
  Write(Root + "/again.tsv", "ba\tagain\n");  // a change that appends nothing
  const std::string pristine = Root + "/pristine", tmp = Root + "/tmp";
  std::filesystem::copy(folder, pristine);
  std::filesystem::create_directory(tmp);
  const std::string before = Run({"export", folder}).Out;
  auto sizeOf = [](const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
  };
  const std::int64_t dataBefore = sizeOf(pristine + "/qddat.dic"), wordsBefore = sizeOf(pristine + "/qditem.dic");
  // The files of the folder other than its seven that the child has open: its working
  // file while it stages and appends, and besides it the new index while it replaces it.
  auto others = [&](pid_t pid) {
    std::error_code ec;
    int n = 0;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
      const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
      n += target.starts_with(folder + "/") && !target.ends_with(".dic");
    }
    return n;
  };
  enum TMoment { Staging, Appending, Replacing };
  std::mt19937 random(38);
  int appendedAndKilled = 0;
  bool sawNew = false;
  for (int run = 0; run < 20; ++run) {
    const TMoment moment = static_cast<TMoment>(run % 3);
    // Every other run a little later than the moment seen, up to 3 ms.
    const int lateUs = run % 2 ? static_cast<int>(random() % 3000) : 0;
    SCOPED_TRACE("run " + std::to_string(run) + ", moment " + std::to_string(moment) + ", late " +
                 std::to_string(lateUs) + " us");
    std::filesystem::remove_all(folder);
    std::filesystem::copy(pristine, folder);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      setenv("TMPDIR", tmp.c_str(), 1);
      execl(TUDIEN_TOOL, TUDIEN_TOOL, "import", "--quiet", folder.c_str(), (Root + "/big.tsv").c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    // Watched without sleeping, so that a short moment is not missed.
    int status;
    bool ended = false;
    for (;;) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        ended = true;
        break;
      }
      if ((moment == Staging && others(pid) >= 1) || (moment == Appending && sizeOf(folder + "/qddat.dic") > dataBefore) ||
          (moment == Replacing && others(pid) >= 2))
        break;
    }
    if (!ended) {
      if (lateUs) std::this_thread::sleep_for(std::chrono::microseconds(lateUs));
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
    for (const auto& f : std::filesystem::directory_iterator(folder)) {
      const std::string name = f.path().filename().string();
      EXPECT_TRUE(name.ends_with(".dic")) << name;
    }
    const TRun check = Run({"check", folder});
    EXPECT_EQ(check.Status, 0) << check.Err;
    const std::string now = Run({"export", folder}).Out;
    if (now == before) {
      const bool appended = sizeOf(folder + "/qddat.dic") > dataBefore;
      appendedAndKilled += appended;
      if (appended) {
        EXPECT_NE(check.Err.find(folder + "/qddat.dic: note: "), std::string::npos) << check.Err;
      }
      // The next change takes back what the killed import appended.
      EXPECT_EQ(Run({"import", "--quiet", folder, Root + "/again.tsv"}).Status, 0);
      EXPECT_EQ(sizeOf(folder + "/qddat.dic"), dataBefore);
      EXPECT_EQ(sizeOf(folder + "/qditem.dic"), wordsBefore);
      EXPECT_EQ(Run({"check", folder}).Err, "");
      EXPECT_EQ(Run({"export", folder}).Out, before);
    } else {
      sawNew = true;
      EXPECT_EQ(std::count(now.begin(), now.end(), '\n'), 3 + n);
    }
  }
  EXPECT_GT(appendedAndKilled, 0) << "no run was killed while it appended";
  EXPECT_TRUE(sawNew || appendedAndKilled == 20);
}

// Killed while it still reads its file, with its working file of the folder open and
// texts staged in it, an import leaves the dictionary as it was and nothing behind. The
// file comes through a pipe that stays open, so the import is surely still reading.
TEST_F(ToolTest, KilledWhileReadingLeavesNothing) {
  std::string folder = Dict();
  Import(folder, "an\t1\nba\t2\nca\t3\n");
  std::map<std::string, std::string> before;
  for (const auto& f : std::filesystem::directory_iterator(folder)) before[f.path().string()] = Read(f.path().string());
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(pipeEnds[0], STDIN_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    execl(TUDIEN_TOOL, TUDIEN_TOOL, "import", "--quiet", folder.c_str(), "-", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeEnds[0]);
  // Texts that do not compress to nothing, more than the working file holds back.
  std::string lines;
  std::uint32_t seed = 7;
  for (int i = 0; i < 12000; ++i) {
    lines += "w" + std::to_string(100000 + i) + "\t";
    for (int k = 0; k < 120; ++k) {
      seed = seed * 1664525u + 1013904223u;
      lines += static_cast<char>('a' + (seed >> 24) % 26);
    }
    lines += "\n";
  }
  ASSERT_EQ(write(pipeEnds[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  // Its working file: open, already removed from the folder, and written to.
  auto staged = [&] {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator(fds, ec)) {
      const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
      struct stat st;
      // Named and removed at once, or never named where the system allows.
      const bool working = target.find("/.import-") != std::string::npos || target.starts_with(folder + "/#");
      if (working && target.ends_with(" (deleted)") &&
          stat(fd.path().c_str(), &st) == 0 && st.st_size > 0)
        return true;
    }
    return false;
  };
  bool seen = false;
  for (int i = 0; i < 3000 && !(seen = staged()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  kill(pid, SIGKILL);
  int status;
  waitpid(pid, &status, 0);
  close(pipeEnds[1]);
  ASSERT_TRUE(seen) << "the import never staged a text";
  std::map<std::string, std::string> after;
  for (const auto& f : std::filesystem::directory_iterator(folder)) after[f.path().string()] = Read(f.path().string());
  EXPECT_TRUE(after == before) << "the folder changed";
  EXPECT_EQ(CheckDictionary(folder, DefaultBufferSize, [](const std::string&, const std::string&) {}), 0);
}

}  // namespace
}  // namespace tudien
