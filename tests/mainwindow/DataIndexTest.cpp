// Search in Data through the full-text index, as the user meets it in the pattern search
// window: "Ignore marks", answers equal to the scan's, the program's own edits found at
// once, another program's import taken up in the background, and a cache folder that
// cannot be written.
#include <QAction>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "MainWindowFixture.h"
#include "dialogs/CdAdd.h"
#include "dialogs/WordsPatternf.h"
#include "dialogs/undelform.h"
#include "mainwindow/DataIndex.h"
#include "search/SearchIndex.h"
#include "search/SearchScan.h"
#include "widgets/WordListBox.h"

namespace tudien::test {
namespace {

const std::vector<std::pair<QString, QString>> Entries = {
    {"an", "*bình an\r\n-yên ổn, không có gì xảy ra"},
    {"ba", "*người cha\r\n-số ba"},
    {"cá", "*con cá\r\n-cá sống dưới nước"},
    {"đường", "*con đường\r\n-đường sá, phố xá"},
    {"nước", "*nước ngọt\r\n-nước ĐÁ lạnh"},
    {"tiếng", "*tiếng Việt\r\n-ngôn ngữ của người Việt"},
    {"việt", "*người Việt\r\n-tiếng việt nam"},
    {"xe", "*xe đạp\r\n-xe máy"},
    {"yên", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 y\\u234?n l\\u7863?ng, kh\\u244?ng \\u7891?n}"},
};

class DataIndexTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    TDataIndex::SetStartDelay(0);
    TDataIndex::SetSliceBudget(0);  // a walk takes several slices, so its progress shows
    TDataIndex::SetPollInterval(10);
    TWordsPattern::SetYieldInterval(0);
  }
  void TearDown() override {
    TWordsPattern::CloseCurrent();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MainWindowTest::TearDown();
    TDataIndex::SetStartDelay(-1);
    TDataIndex::SetSliceBudget(-1);
    TDataIndex::SetPollInterval(-1);
    TWordsPattern::SetYieldInterval(10);
  }

  void Open(const std::vector<std::pair<QString, QString>>& entries = Entries) {
    MakeDictionary("Chỉ mục", entries);
    UseDictionary("Chỉ mục");
    Folder = Root.filePath(QString::fromStdString("+" + ToDigitForm(*QStringToVni("Chỉ mục"))));
    Start();
  }
  bool WaitForIndex() {
    return WaitFor([this] { return Session().DataIndex().Current(); }, 30000);
  }
  // Search > Select words, as the user opens it.
  TWordsPattern* PatternWindow() {
    Action("SelectWords1")->trigger();
    TWordsPattern* window = TWordsPattern::Current();
    EXPECT_NE(window, nullptr);
    return window;
  }
  // Search in Data for the pattern; a search that finds nothing says so, and is answered.
  QStringList SearchData(TWordsPattern* window, const QString& pattern, bool ignoreMarks, bool expectNone = false) {
    window->RadioButton2->click();
    if (window->IgnoreMarks->isChecked() != ignoreMarks) window->IgnoreMarks->click();
    window->Edit1->setText(pattern);
    if (expectNone) Dialogs.Answer("OK");
    window->BitBtn1->click();
    EXPECT_EQ(Dialogs.Pending(), 0u) << pattern.toStdString();
    QStringList words;
    for (int i = 0; i < window->ResultCount(); ++i) words << WordAt(window->Result(i));
    return words;
  }
  // The same search by the present scan, as the window runs it without the index.
  static QStringList Scan(const QString& pattern, bool ignoreMarks) {
    const std::string bytes = *QStringToVni(pattern);
    std::vector<int> found;
    search::TSearchHooks hooks;
    hooks.Match = [&found](int i) { found.push_back(i); };
    EXPECT_TRUE(search::ScanTexts(*CurrentDictionary(), CurrentDictionary()->Settings(), bytes, ignoreMarks, hooks));
    QStringList words;
    for (int i : found) words << VniToQString(ReadWord(i));
    return words;
  }
  void AnswerName(const QString& name) {
    Dialogs.Answer([name](QWidget* w) {
      auto* d = qobject_cast<TCDAddWordDlg*>(w);
      ASSERT_NE(d, nullptr);
      d->SongName->setText(name);
      ASSERT_TRUE(TModalAnswerer::Click(d, "OKBtn"));
    });
  }
  // The real tool, as another program.
  void Tool(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + "/tudien-tool", args);
    ASSERT_TRUE(p.waitForStarted());
    p.write(input);
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  }

  QString Folder;
};

// A plain text of a dictionary whose Formated setting is 0 shows as it stands, and a
// word that begins its line is found, by the scan and through the index.
TEST_F(DataIndexTest, AWordThatBeginsAPlainLineIsFound) {
  Open({{"wallaby", "kangaroo 29\r\nwombat"}, {"emu", "a bird"}});
  TWordsPattern* window = PatternWindow();
  EXPECT_EQ(SearchData(window, "kangaroo", false), QStringList{"wallaby"});
  EXPECT_EQ(SearchData(window, "wombat", true), QStringList{"wallaby"});
  ASSERT_TRUE(WaitForIndex());
  EXPECT_EQ(SearchData(window, "kangaroo", false), QStringList{"wallaby"});
  EXPECT_EQ(SearchData(window, "wombat", true), QStringList{"wallaby"});
}

TEST_F(DataIndexTest, IgnoreMarksFindsMarkedTextsFromAnUnmarkedPattern) {
  Open();
  ASSERT_TRUE(WaitForIndex());
  TWordsPattern* window = PatternWindow();
  EXPECT_EQ(window->IgnoreMarks->text(), "&Ignore marks");
  window->RadioButton2->click();
  window->IgnoreMarks->click();
  window->Edit1->setFocus();
  QTest::keyClicks(window->Edit1, "tieng viet");
  ASSERT_EQ(window->Edit1->text(), "tieng viet");
  QTest::keyClick(window->Edit1, Qt::Key_Return);
  QStringList found;
  for (int i = 0; i < window->ResultCount(); ++i) found << WordAt(window->Result(i));
  EXPECT_EQ(found, (QStringList{"tiếng", "việt"}));
  EXPECT_TRUE(window->AnsweredByIndex());
  // Marks typed are ignored too, and capitals are small letters.
  EXPECT_EQ(SearchData(window, "NUOC DA", true), QStringList{"nước"});
  EXPECT_EQ(SearchData(window, "yen lang", true), QStringList{"yên"});
  EXPECT_EQ(SearchData(window, "dương", true), QStringList{"đường"});
  // Without the box, marks count.
  EXPECT_EQ(SearchData(window, "tieng viet", false, true), QStringList{});
  EXPECT_EQ(SearchData(window, "tiếng việt", false), (QStringList{"tiếng", "việt"}));
  EXPECT_TRUE(window->AnsweredByIndex());
}

// A large answer of the index comes in slices, as a scan's does: the window takes its
// events between them, shows the results found so far and the progress, and Stop ends
// the search with what it found.
TEST_F(DataIndexTest, ALargeAnswerOfTheIndexComesInSlicesWithProgressAndStop) {
  std::vector<std::pair<QString, QString>> entries;
  for (int i = 0; i < 60; ++i)
    entries.emplace_back("word" + QString::number(1000 + i), "*the text " + QString::number(i) + "\r\n-other");
  entries.emplace_back("zebra", "*a striped horse");
  Open(entries);
  ASSERT_TRUE(WaitForIndex());
  TWordsPattern* window = PatternWindow();
  window->RadioButton2->click();
  window->Edit1->setFocus();
  QTest::keyClicks(window->Edit1, "*the*");

  struct TTurn {
    int Results;
    bool ProgressShown, StopShown, SearchHidden;
  };
  std::vector<TTurn> turns;
  int stopAt = -1;  // the turn at which Stop is clicked; -1 never
  QTimer turn;
  turn.setInterval(0);
  QObject::connect(&turn, &QTimer::timeout, [&] {
    if (!window->Scanning()) return;
    turns.push_back({window->SelectWordList->ItemCount(), window->ProgressBar->isVisible(),
                     window->StopButton->isVisible(), !window->BitBtn1->isVisible()});
    if (static_cast<int>(turns.size()) == stopAt) QTest::mouseClick(window->StopButton, Qt::LeftButton);
  });
  turn.start();
  QTest::keyClick(window->Edit1, Qt::Key_Return);
  EXPECT_TRUE(window->AnsweredByIndex());
  EXPECT_EQ(window->ResultCount(), 60);
  ASSERT_GT(turns.size(), 3u) << "the answer came in one piece";
  for (const TTurn& t : turns) EXPECT_TRUE(t.ProgressShown && t.StopShown && t.SearchHidden);
  EXPECT_LT(turns.front().Results, 60);
  EXPECT_GT(turns.back().Results, turns.front().Results);  // results showed while it ran
  EXPECT_FALSE(window->ProgressBar->isVisible());
  EXPECT_TRUE(window->BitBtn1->isVisible());

  // Stop half way: what was found stays, and no "No more matches found." shows.
  stopAt = static_cast<int>(turns.size()) / 2;
  turns.clear();
  QTest::keyClick(window->Edit1, Qt::Key_Return);
  turn.stop();
  EXPECT_EQ(static_cast<int>(turns.size()), stopAt);
  EXPECT_FALSE(window->Scanning());
  EXPECT_LT(window->ResultCount(), 60);
  EXPECT_EQ(window->SelectWordList->ItemCount(), window->ResultCount());
  EXPECT_EQ(Dialogs.Pending(), 0u);
  // The next search runs whole again.
  EXPECT_EQ(SearchData(window, "striped", false), QStringList{"zebra"});
}

// A word repeated as often as the pattern box takes: the index asks for it once, and the
// window takes the keys typed while the search runs, between its slices.
TEST_F(DataIndexTest, ARepeatedWordIsSearchedWhileTheWindowTakesKeys) {
  std::vector<std::pair<QString, QString>> entries;
  const QStringList forms = {"the", "there", "other", "theory", "breathe", "lathe", "thee", "mother"};
  for (int i = 0; i < 120; ++i)
    entries.emplace_back("word" + QString::number(1000 + i),
                         "*" + forms[i % 8] + QString::number(i % 30) + " and the rest\r\n-" + forms[(i * 3) % 8]);
  QStringList the70;
  for (int i = 0; i < 70; ++i) the70 << "the";
  entries.emplace_back("zebra", "*" + the70.join(' '));
  Open(entries);
  ASSERT_TRUE(WaitForIndex());
  TWordsPattern* window = PatternWindow();
  const QString pattern = the70.mid(0, 63).join(' ');
  ASSERT_EQ(pattern.size(), 251);
  for (const bool loose : {false, true}) {
    SCOPED_TRACE(loose ? "loose" : "strict");
    window->RadioButton2->click();
    if (window->IgnoreMarks->isChecked() != loose) window->IgnoreMarks->click();
    window->Edit1->clear();
    window->Edit1->setFocus();
    QTest::keyClicks(window->Edit1, pattern);
    ASSERT_EQ(window->Edit1->text(), pattern);

    int turns = 0;
    bool typedWhileSearching = false;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
      if (!window->Scanning()) return;
      if (++turns == 2) {
        QTest::keyClick(window->Edit1, Qt::Key_Z);
        typedWhileSearching = window->Scanning() && window->Edit1->text() == pattern + "z";
      }
    });
    turn.start();
    QTest::keyClick(window->Edit1, Qt::Key_Return);
    turn.stop();
    EXPECT_TRUE(window->AnsweredByIndex());
    // The word was asked for once, not 63 times over.
    ASSERT_NE(Session().DataIndex().Index(), nullptr);
    EXPECT_EQ(Session().DataIndex().Index()->LastQueryGroups(), 1);
    EXPECT_GT(turns, 2) << "the search ran in one piece";
    EXPECT_TRUE(typedWhileSearching);
    QStringList found;
    for (int i = 0; i < window->ResultCount(); ++i) found << WordAt(window->Result(i));
    EXPECT_EQ(found, QStringList{"zebra"});
    EXPECT_EQ(found, Scan(pattern, loose));
    EXPECT_EQ(Dialogs.Pending(), 0u);
  }
}

TEST_F(DataIndexTest, IgnoreMarksAlsoMatchesWords) {
  Open();
  TWordsPattern* window = PatternWindow();
  window->RadioButton1->click();
  window->IgnoreMarks->click();
  window->Edit1->setText("?uong");
  window->BitBtn1->click();
  ASSERT_EQ(window->ResultCount(), 1);
  EXPECT_EQ(WordAt(window->Result(0)), "đường");
  window->Edit1->setText("VIET");
  window->BitBtn1->click();
  ASSERT_EQ(window->ResultCount(), 1);
  EXPECT_EQ(WordAt(window->Result(0)), "việt");
}

TEST_F(DataIndexTest, TheIndexAnswersAsTheScanDoes) {
  std::vector<std::pair<QString, QString>> entries = Entries;
  const QStringList syllables = {"ba",    "bà",   "bá",   "cá",    "ca", "đá", "da", "nhà", "nha", "người",
                                 "ngươi", "việt", "viet", "tiếng", "xe", "ô",  "ơ",  "ư",   "đ"};
  for (int i = 0; i < 60; ++i) {
    QString text = "*";
    for (int k = 0; k < 2 + i % 5; ++k) text += syllables[(i * 7 + k * 3) % syllables.size()] + " ";
    text += "\r\n-" + syllables[(i * 5) % syllables.size()] + QString::number(i % 4);
    entries.push_back({"từ " + QString::number(100 + i), text});
  }
  Open(entries);
  ASSERT_TRUE(WaitForIndex());
  TWordsPattern* window = PatternWindow();
  const QStringList patterns = {"ba", "bà", "BÁ",  "da", "đá", "nha n",   "ng?ời", "vi*t",       "ô",
                                "ư",  "xe", "a 1", "?a", "c*", "tiếng v", "zz",    "người việt", "2"};
  for (const QString& pattern : patterns) {
    for (const bool loose : {false, true}) {
      SCOPED_TRACE(pattern.toStdString() + (loose ? " loose" : ""));
      const QStringList scanned = Scan(pattern, loose);
      EXPECT_EQ(SearchData(window, pattern, loose, scanned.isEmpty()), scanned);
      // Without a run of three letters or digits the index has nothing to narrow by.
      EXPECT_EQ(window->AnsweredByIndex(), pattern.contains(QRegularExpression("[\\p{L}\\p{N}]{3}")));
    }
  }
}

TEST_F(DataIndexTest, TheProgramsOwnEditsAreFoundAtOnce) {
  Open();
  EditMode();
  ASSERT_TRUE(WaitForIndex());
  TWordsPattern* window = PatternWindow();

  // Alt+A: a new entry, its text typed and saved.
  AnswerName("mới");
  QTest::keyClick(Form.get(), Qt::Key_A, Qt::AltModifier);
  ASSERT_EQ(Panel4()->text(), "mới");
  EXPECT_TRUE(Session().DataIndex().Current());
  Editor()->setFocus();
  QTest::keyClicks(Editor(), "quokka");
  ASSERT_TRUE(Button("SaveButton")->isEnabled());
  Dialogs.Answer("Yes");
  Button("SaveButton")->click();
  ASSERT_EQ(Dialogs.Pending(), 0u);
  EXPECT_TRUE(Session().DataIndex().Current());  // no walk needed
  EXPECT_EQ(SearchData(window, "quokka", false), QStringList{"mới"});
  EXPECT_TRUE(window->AnsweredByIndex());

  // Renamed: found under its new word.
  AnswerName("cũ");
  Button("RenameButton")->click();
  EXPECT_EQ(SearchData(window, "quokka", true), QStringList{"cũ"});
  EXPECT_TRUE(window->AnsweredByIndex());

  // Deleted: gone; undeleted: back.
  Dialogs.Answer("Yes");
  Button("DeleteButton")->click();
  EXPECT_EQ(SearchData(window, "quokka", false, true), QStringList{});
  EXPECT_TRUE(window->AnsweredByIndex());
  Dialogs.Answer([](QWidget* w) {
    auto* undelete = qobject_cast<TUndForm*>(w);
    ASSERT_NE(undelete, nullptr);
    // A rename leaves the old word among the deleted too.
    for (int row = 0; row < undelete->WordList->ItemCount(); ++row)
      if (undelete->WordListGetItem(row) == "cũ") undelete->WordList->SetItemIndex(row);
    undelete->Button3->click();
    undelete->Button2->click();
  });
  OpenMenu("ToolsMenu");
  Action("Undelete1")->trigger();
  EXPECT_EQ(SearchData(window, "quokka", false), QStringList{"cũ"});
  EXPECT_TRUE(window->AnsweredByIndex());
}

TEST_F(DataIndexTest, RestoringTheOriginalIsFoundAtOnce) {
  MakeDictionary("Gốc", {});
  ASSERT_TRUE(OpenDictionary(ToDigitForm(*QStringToVni("Gốc"))));
  std::vector<TImportSkipped> skipped;
  ASSERT_TRUE(ImportEntries({{"a", "*original walrus\r\n", true}}, skipped));
  ASSERT_TRUE(WriteEntryText(0, "*edited otter\r\n"));
  CloseDictionary();
  UseDictionary("Gốc");
  Start();
  ASSERT_TRUE(WaitForIndex());
  TWordsPattern* window = PatternWindow();
  EXPECT_EQ(SearchData(window, "otter", false), QStringList{"a"});
  Dialogs.Answer("Yes");
  OpenMenu("ToolsMenu");
  Action("RecoverData1")->trigger();
  EXPECT_TRUE(Session().DataIndex().Current());
  EXPECT_EQ(SearchData(window, "walrus", false), QStringList{"a"});
  EXPECT_EQ(SearchData(window, "otter", false, true), QStringList{});
  EXPECT_TRUE(window->AnsweredByIndex());
}

// tudien-tool imports entries while the window is open: the next search takes the change
// up and scans, the index walks in the background with its progress in the window, and
// then answers the same.
TEST_F(DataIndexTest, AnImportByAnotherProgramIsIndexedInTheBackground) {
  Open();
  ASSERT_TRUE(WaitForIndex());
  TWordsPattern* window = PatternWindow();
  QByteArray tsv;
  for (int i = 0; i < 300; ++i)
    tsv += "nhap" + QByteArray::number(1000 + i) + "\t-kangaroo " + QByteArray::number(i) + "\n";
  Tool({"import", "--quiet", Folder, "-"}, tsv);

  int largestTotal = 0;
  bool progressSeen = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (window->IndexProgress->isVisible()) {
      progressSeen = true;
      largestTotal = std::max(largestTotal, window->IndexProgress->maximum());
    }
  });
  watch.start(0);
  const QStringList scanned = SearchData(window, "kangaroo 29", false);
  EXPECT_FALSE(window->AnsweredByIndex());
  EXPECT_EQ(scanned.size(), 11);
  EXPECT_TRUE(scanned.contains("nhap1029"));
  ASSERT_TRUE(WaitForIndex());
  EXPECT_TRUE(progressSeen);
  EXPECT_EQ(largestTotal, 309);
  EXPECT_FALSE(window->IndexProgress->isVisible());
  EXPECT_EQ(SearchData(window, "kangaroo 29", false), scanned);
  EXPECT_TRUE(window->AnsweredByIndex());
}

// The cache folder lies under a regular file, so that it cannot be made even by root.
TEST_F(DataIndexTest, AnUnwritableCacheFolderLeavesTheScanAndSaysSoOnce) {
  QFile file(Root.filePath("plain-file"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  search::SetCacheFolder(Root.filePath("plain-file/cache").toStdString());
  Open();
  ASSERT_TRUE(WaitFor([this] { return !Session().DataIndex().Notice().isEmpty(); }));
  TWordsPattern* window = PatternWindow();
  EXPECT_TRUE(window->IndexNotice->isVisible());
  EXPECT_TRUE(window->IndexNotice->text().contains("plain-file/cache")) << window->IndexNotice->text().toStdString();
  EXPECT_TRUE(window->IndexNotice->text().contains("reads every entry")) << window->IndexNotice->text().toStdString();
  EXPECT_EQ(SearchData(window, "tieng viet", true), (QStringList{"tiếng", "việt"}));
  EXPECT_FALSE(window->AnsweredByIndex());
  EXPECT_EQ(SearchData(window, "xe", false), QStringList{"xe"});
  EXPECT_TRUE(Dialogs.Seen().empty());  // the notice is no dialog
  EXPECT_FALSE(Session().DataIndex().Current());
}

// The window shows before the index is opened: nothing of it is made while the
// dictionary opens.
TEST_F(DataIndexTest, OpeningADictionaryDoesNotWaitForItsIndex) {
  TDataIndex::SetStartDelay(60000);
  Open();
  EXPECT_GT(EntryCount(), 0);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(search::IndexFileOf(Folder.toStdString() + "/"))));
  EXPECT_FALSE(QFile::exists(Root.filePath("cache")));
  TWordsPattern* window = PatternWindow();
  EXPECT_EQ(SearchData(window, "xe", false), QStringList{"xe"});
  EXPECT_FALSE(window->AnsweredByIndex());
}

}  // namespace
}  // namespace tudien::test
