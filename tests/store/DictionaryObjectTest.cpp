// Many dictionaries in one process: objects, the registry that shares them, what an idle
// object gives back, and the lock against another process.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "StoreFixture.h"
#include "store/DictionaryRegistry.h"

namespace tudien::test {
namespace {

using namespace std::chrono_literals;

class DictionaryObjectTest : public StoreTest {};

int OpenDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

std::vector<std::string> WordsOf(TDictionary& dict) {
  std::vector<std::string> words;
  for (int i = 0; i < dict.EntryCount(); ++i) words.emplace_back(dict.ReadWord(i) ? dict.ReadWord(i) : "<nil>");
  return words;
}

TEST_F(DictionaryObjectTest, TwoDictionariesAreReadAndChangedInTurn) {
  Make("one");
  Make("two");
  std::shared_ptr<TDictionary> one = Object("one"), two = Object("two");
  int index;
  ASSERT_TRUE(one->AddEntry("ba", index));
  ASSERT_TRUE(two->AddEntry("hai", index));
  ASSERT_TRUE(one->AddEntry("an", index));
  ASSERT_TRUE(two->WriteEntryText(0, "two"));
  ASSERT_TRUE(one->WriteEntryText(0, "one"));
  EXPECT_EQ(WordsOf(*one), (std::vector<std::string>{"an", "ba"}));
  EXPECT_EQ(WordsOf(*two), (std::vector<std::string>{"hai"}));
  bool inRange;
  EXPECT_STREQ(one->ReadEntryText(0, inRange), "one");
  EXPECT_STREQ(two->ReadEntryText(0, inRange), "two");
  // The free functions work on a third at the same time, and leave these alone.
  MakeAndOpen("three");
  EXPECT_EQ(Add("ba"), 0);
  EXPECT_EQ(one->EntryCount(), 2);
  EXPECT_EQ(two->EntryCount(), 1);
}

TEST_F(DictionaryObjectTest, OneFolderIsOneObjectHoweverItIsNamed) {
  Make();
  std::filesystem::create_directory_symlink(Folder(), Root + "/link");
  std::shared_ptr<TDictionary> first = Object();
  for (const std::string& other : {Folder(), Root + "/+test", Root + "/./+test/", Root + "/link/"}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(TDictionaryRegistry::Instance().Get(other, {}), first);
  }
  // The current dictionary of the free functions is the registry's object too, so that a
  // change through one is seen through the other at once.
  ASSERT_TRUE(OpenDictionary("test"));
  EXPECT_EQ(CurrentDictionary(), first.get());
  int index;
  ASSERT_TRUE(first->AddEntry("mot", index));
  EXPECT_EQ(Words(), std::vector<std::string>{"mot"});
  EXPECT_EQ(Add("hai"), 0);
  EXPECT_EQ(WordsOf(*first), (std::vector<std::string>{"hai", "mot"}));
  EXPECT_FALSE(first->Changed());
}

TEST_F(DictionaryObjectTest, ObjectsOpenAtFirstUseAndIdleOnesGiveTheirFilesBack) {
  constexpr int Registered = 50, InUse = 5;
  for (int i = 0; i < Registered; ++i) Make("d" + std::to_string(i));
  const int before = OpenDescriptors();
  std::vector<std::shared_ptr<TDictionary>> held;
  for (int i = 0; i < Registered; ++i) {
    std::shared_ptr<TDictionary> d = Object("d" + std::to_string(i));
    EXPECT_EQ(d->EntryCount(), 0);  // opens it
    if (i < InUse) held.push_back(d);
  }
  // Each ask let go of those that nobody held; the last one let go goes at the next.
  EXPECT_EQ(TDictionaryRegistry::Instance().OpenCount(), static_cast<std::size_t>(InUse + 1));
  EXPECT_EQ(TDictionaryRegistry::Instance().ReleaseIdle(), 1);
  EXPECT_EQ(TDictionaryRegistry::Instance().OpenCount(), static_cast<std::size_t>(InUse));
  // Held but unused since the last look gives its files back too.
  EXPECT_EQ(TDictionaryRegistry::Instance().ReleaseIdle(), InUse);
  EXPECT_EQ(TDictionaryRegistry::Instance().OpenCount(), 0u);
  for (auto& d : held) EXPECT_EQ(d->EntryCount(), 0);
  EXPECT_EQ(OpenDescriptors() - before, InUse * static_cast<int>(StoreFileNames.size()));
  // A released object opens again at its next use.
  std::shared_ptr<TDictionary> back = Object("d9");
  int index;
  EXPECT_TRUE(back->AddEntry("lai", index));
  EXPECT_EQ(WordsOf(*back), std::vector<std::string>{"lai"});
}

TEST_F(DictionaryObjectTest, AReleasedObjectStillSeesWhatAnotherWriterChanged) {
  Make();
  std::shared_ptr<TDictionary> shown = Object();
  int index;
  ASSERT_TRUE(shown->AddEntry("mot", index));
  shown->Release();
  EXPECT_FALSE(shown->IsOpen());
  {
    // Another writer: its own descriptors, as another process has.
    TDictionary other(Folder());
    ASSERT_TRUE(other.AddEntry("hai", index));
  }
  EXPECT_TRUE(shown->Changed());
  // A change by index refuses to act on what may name another entry now.
  EXPECT_FALSE(shown->DeleteEntry(0));
  EXPECT_EQ(shown->LastError().Kind, TStoreFailure::Changed);
  ASSERT_TRUE(shown->Reopen());
  EXPECT_FALSE(shown->Changed());
  EXPECT_EQ(WordsOf(*shown), (std::vector<std::string>{"hai", "mot"}));
}

TEST_F(DictionaryObjectTest, TheCurrentDictionaryLetGoWhileIdleStillTellsOfAnotherWritersChange) {
  MakeAndOpen();
  EXPECT_EQ(Add("mot"), 0);
  TDictionaryRegistry::Instance().ReleaseIdle();  // notes its uses
  TDictionaryRegistry::Instance().ReleaseIdle();  // none since: let go
  ASSERT_FALSE(CurrentDictionary()->IsOpen());
  // Still the window's open dictionary: it opens again when asked.
  EXPECT_TRUE(DictionaryIsOpen());
  EXPECT_GT(BufferSize(), 0);
  TDictionaryRegistry::Instance().ReleaseIdle();
  TDictionaryRegistry::Instance().ReleaseIdle();
  ASSERT_FALSE(CurrentDictionary()->IsOpen());
  {
    TDictionary other(Folder());
    int index;
    ASSERT_TRUE(other.AddEntry("hai", index));
  }
  EXPECT_TRUE(DictionaryChanged());
  ASSERT_TRUE(ReopenDictionary());
  EXPECT_FALSE(DictionaryChanged());
  EXPECT_EQ(Words(), (std::vector<std::string>{"hai", "mot"}));
}

TEST_F(DictionaryObjectTest, ChangeCountTellsOtherHoldersOfThisProcessesChanges) {
  Make();
  std::shared_ptr<TDictionary> a = Object(), b = Object();
  const std::uint64_t seen = b->ChangeCount();
  int index;
  ASSERT_TRUE(a->AddEntry("mot", index));
  EXPECT_GT(b->ChangeCount(), seen);
  EXPECT_FALSE(b->Changed());  // its own process's change is not another's
}

TEST_F(DictionaryObjectTest, UnlockedStateBelongsToTheObjectAndToItsFiles) {
  Make("one");
  Make("two");
  std::shared_ptr<TDictionary> one = Object("one"), two = Object("two");
  ASSERT_TRUE(one->WritePassword("secret"));
  one->SetUnlocked(true);
  EXPECT_TRUE(one->Unlocked());
  EXPECT_FALSE(two->Unlocked());
  EXPECT_TRUE(Object("one")->Unlocked());
  // Another password, or a dictionary made anew in the same folder, is not what was
  // unlocked.
  {
    TDictionary other(Folder("one"));
    ASSERT_TRUE(other.WritePassword("other"));
  }
  EXPECT_FALSE(one->Unlocked());
  one->SetUnlocked(true);
  one->Close();
  for (std::string_view f : StoreFileNames) std::filesystem::remove(PathOf(f, "one"));
  ASSERT_TRUE(CreateDictionaryFiles(Folder("one"), "one"));
  EXPECT_FALSE(one->Unlocked());
}

TEST_F(DictionaryObjectTest, AWriteAskAfterAReadOnlyOneMakesTheObjectWrite) {
  Make();
  std::shared_ptr<TDictionary> reader = Object("test", TOpenMode::ReadOnly);
  int index;
  EXPECT_FALSE(reader->AddEntry("mot", index));
  std::shared_ptr<TDictionary> writer = Object("test", TOpenMode::ReadWrite);
  EXPECT_EQ(reader, writer);
  EXPECT_TRUE(writer->AddEntry("mot", index));
  // A later read-only ask leaves a writing object as it is.
  EXPECT_EQ(Object("test", TOpenMode::ReadOnly)->Mode(), TOpenMode::ReadWrite);
}

// Another process holds the dictionary's lock for `hold`; returns its pid once it holds it.
pid_t HoldLockElsewhere(const std::string& dataFile, std::chrono::milliseconds hold) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    int fd = ::open(dataFile.c_str(), O_RDWR);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
    char c = 1;
    if (write(ready[1], &c, 1) != 1) _exit(1);
    std::this_thread::sleep_for(hold);
    _exit(0);
  }
  close(ready[1]);
  char c;
  if (read(ready[0], &c, 1) != 1) pid = -1;
  close(ready[0]);
  return pid;
}

TEST_F(DictionaryObjectTest, AnotherProcessesLockIsWaitedForThroughTheHandler) {
  Make();
  std::shared_ptr<TDictionary> dict = Object();
  std::vector<double> calls;
  struct TCase {
    const char* Name;
    std::chrono::milliseconds Hold;
    double GiveUpAfter;
    bool Succeeds;
  };
  for (const TCase& c : {TCase{"gives up", 3000ms, 0.2, false}, TCase{"waits it out", 300ms, 10, true}}) {
    SCOPED_TRACE(c.Name);
    calls.clear();
    dict->SetLockWaitHandler([&](double waited) {
      calls.push_back(waited);
      return waited < c.GiveUpAfter;
    });
    pid_t holder = HoldLockElsewhere(PathOf(DataFileName), c.Hold);
    ASSERT_GT(holder, 0);
    int index;
    EXPECT_EQ(dict->AddEntry(c.Succeeds ? "sau" : "truoc", index), c.Succeeds);
    ASSERT_FALSE(calls.empty());
    if (c.Succeeds) {
      EXPECT_EQ(calls.back(), -1);  // told that the lock came
      EXPECT_EQ(WordsOf(*dict), std::vector<std::string>{"sau"});
    } else {
      EXPECT_EQ(dict->LastError().Kind, TStoreFailure::Busy);
      EXPECT_EQ(dict->ErrorText(), "qddat.dic: another program kept the dictionary locked");
      EXPECT_EQ(dict->EntryCount(), 0);
      kill(holder, SIGTERM);
    }
    int status;
    waitpid(holder, &status, 0);
  }
}

}  // namespace
}  // namespace tudien::test
