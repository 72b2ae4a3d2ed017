// For each modifying operation, fail file operation N for every N until the operation
// succeeds; after each failure the dictionary must open, be sorted, and hold every entry
// it held before, with its text and attachment, or the operation's whole result.
#include <functional>

#include "StoreFixture.h"
#include "platform/FailingFileSystem.h"
#include "vietnamese/Collation.h"

namespace tudien {
namespace {

using test::StoreTest;

struct TEntryState {
  std::optional<std::string> Text;
  std::optional<std::string> AttachmentName;
  std::optional<std::string> Attachment;
  bool operator==(const TEntryState&) const = default;
};

using TState = std::map<std::string, TEntryState>;

void PrintTo(const TEntryState& e, std::ostream* os) {
  *os << e.Text.value_or("<nil>") << " / " << e.AttachmentName.value_or("-");
}

struct TOperation {
  const char* Name;
  std::function<bool(const std::string& root)> Run;
};

// Gives -1 when the word is absent, where FindWord alone would give the nearest entry.
int IndexOf(const char* word) {
  bool found;
  int i = FindWord(word, found);
  return found ? i : -1;
}

// Each operation runs on the dictionary built in SetUp: "ba" and "ca" exist, "da" is the only
// deleted entry, and "ca" in the import list is a duplicate.
const TOperation Operations[] = {
    {"Add",
     [](const std::string&) {
       int i;
       return AddEntry("bo", i);
     }},
    {"Delete", [](const std::string&) { return DeleteEntry(IndexOf("ba")); }},
    {"Undelete", [](const std::string&) { return UndeleteEntry(0); }},
    {"Rename",
     [](const std::string&) {
       int i = IndexOf("ba");
       return RenameEntry(i, "xe");
     }},
    {"SaveText", [](const std::string&) { return WriteEntryText(IndexOf("ca"), "new text of ca"); }},
    {"ImportAttachment", [](const std::string& root) { return ImportAttachment(IndexOf("ba"), root + "/new.bin"); }},
    {"Import",
     [](const std::string&) {
       std::vector<TImportEntry> list{{"bb", "text of bb", true}, {"ca", "skipped", true}, {"zz", "", false}};
       std::vector<TImportSkipped> skipped;
       return ImportEntries(list, skipped);
     }},
};

// Once fails only operation N; FromThenOn fails N and every later one; TornOnce fails N once with
// torn writes switched on.
enum class TMode { Once, FromThenOn, TornOnce };

struct TSweepCase {
  const TOperation* Op;
  TMode Mode;
};

class FaultSweep : public StoreTest, public ::testing::WithParamInterface<TSweepCase> {
 protected:
  // Entries sort as an, ba, ca, da, so index 1 is "ba" and index 2 is "ca". "em" gets no text and
  // "da" ends up deleted. The files are then snapshotted so every run starts from the same bytes.
  void SetUp() override {
    StoreTest::SetUp();
    MakeAndOpen();
    ImportOriginals({{"an", "original an"}, {"ba", "original ba"}, {"ca", "original ca"}, {"da", "original da"}});
    ASSERT_TRUE(WriteEntryText(1, "user ba"));
    WriteFile(Root + "/c.zip", "zip of ca");
    WriteFile(Root + "/new.bin", std::string(3000, 'n'));
    ASSERT_TRUE(ImportAttachment(2, Root + "/c.zip"));
    Add("em");
    ASSERT_TRUE(DeleteEntry(IndexOf("da")));
    CloseDictionary();
    for (std::string_view f : Files()) Pristine[std::string(f)] = ReadFile(PathOf(f));
  }

  static std::vector<std::string_view> Files() {
    return {IndexFileName,      DataFileName, UserFileName,      WordFileName,
            AnnotationFileName, FreeFileName, AttachmentFileName};
  }

  // The temp file is not among the snapshotted files, so a leftover one from a failed run is
  // removed here.
  void Restore() {
    for (auto& [f, bytes] : Pristine) WriteFile(PathOf(f), bytes);
    std::filesystem::remove(PathOf(TempFileName));
  }

  // Every entry of the open dictionary; checks the order on the way.
  TState State() {
    TState s;
    std::string previous;
    for (int i = 0; i < EntryCount(); ++i) {
      const char* w = ReadWord(i);
      EXPECT_NE(w, nullptr) << "entry " << i;
      if (!w) continue;
      std::string word = w;
      if (i > 0) {
        // CompareVnText returns '<' only when the first word sorts strictly before the second, so
        // any equal or out-of-order neighbours fail here.
        EXPECT_EQ(CompareVnText(previous, word), '<') << previous << " / " << word;
      }
      previous = word;
      TEntryState e;
      e.Text = Text(i);
      if (const char* n = AttachmentName(i)) {
        e.AttachmentName = n;
        std::string out = Root + "/export.bin";
        // The attachment is exported to a scratch file to compare its bytes, not just its name.
        EXPECT_TRUE(ExportAttachment(i, out));
        e.Attachment = ReadFile(out);
      }
      s[word] = e;
    }
    return s;
  }

  std::map<std::string, std::string> Pristine;
};

TEST_P(FaultSweep, EveryFailureLeavesTheOldOrTheNewDictionary) {
  const TOperation& op = *GetParam().Op;
  ASSERT_TRUE(OpenDictionary("test"));
  TState before = State();
  // An unfailed run first, to learn the old and new states that every failing run is judged
  // against.
  ASSERT_TRUE(op.Run(Root));
  TState after = State();
  CloseDictionary();
  // An operation that changes nothing would let every run pass trivially.
  ASSERT_NE(before, after);

  TFailingFileSystem fs;
  fs.SetTornWrites(GetParam().Mode == TMode::TornOnce);
  for (int n = 1;; ++n) {
    ASSERT_LT(n, 1000) << "the operation never succeeds";
    Restore();
    // The dictionary is opened before the failing file system is installed, so the opening's own
    // file calls are not counted.
    ASSERT_TRUE(OpenDictionary("test"));
    fs.ResetCount();
    // ResetCount makes N count from the first file call of the operation itself.
    fs.FailAt(n, GetParam().Mode == TMode::FromThenOn);
    SetFileSystem(&fs);
    bool ok = op.Run(Root);
    SetFileSystem(nullptr);
    SCOPED_TRACE(::testing::Message() << op.Name << " failing operation " << n << " of " << fs.Count());

    // What the open store shows must be what the files hold.
    TState live = State();
    CloseDictionary();
    ASSERT_TRUE(OpenDictionary("test"));
    TState reopened = State();
    // A failure must not leave the open store showing something different from what a reopen
    // reads.
    EXPECT_EQ(live, reopened);
    if (ok) {
      EXPECT_EQ(reopened, after);
    } else {
      EXPECT_TRUE(reopened == before || reopened == after) << ::testing::PrintToString(reopened);
    }
    CloseDictionary();
    // When no failure was injected, N was past the operation's last file call; the run must have
    // succeeded, and the sweep ends.
    if (fs.Failures() == 0) {
      EXPECT_TRUE(ok);
      break;
    }
  }
}

std::vector<TSweepCase> Cases() {
  std::vector<TSweepCase> cases;
  for (const TOperation& op : Operations) {
    cases.push_back({&op, TMode::Once});
    cases.push_back({&op, TMode::FromThenOn});
    // Appends and whole-file rewrites survive torn writes; the in-place 35-byte record
    // update of saving a text or an attachment relies on a record write not tearing.
    std::string name = op.Name;
    if (name != "SaveText" && name != "ImportAttachment") cases.push_back({&op, TMode::TornOnce});
  }
  return cases;
}

std::string CaseName(const ::testing::TestParamInfo<TSweepCase>& info) {
  // Indexed by the TMode value, so the order must match the enum's declaration.
  static const char* const Modes[] = {"Once", "FromThenOn", "TornOnce"};
  return std::string(info.param.Op->Name) + Modes[static_cast<int>(info.param.Mode)];
}

INSTANTIATE_TEST_SUITE_P(Operations, FaultSweep, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
}  // namespace tudien
