/*
 * Tests the Select Words window, which scans a dictionary's headwords, or its entries' texts when
 * the second radio button is checked, for a pattern with '*' and '?', and lists the matches. The
 * fixture fills a test dictionary with ten words and makes the scan yield after every entry. A
 * call queued by AtFirstYield therefore runs while the first scan is still going, and can look at
 * it, close the window or change the dictionary. Each test drives the window as a user would,
 * through Edit1, the radio buttons and BitBtn1. It reads the outcome back through the
 * OnSelectEntry and OnClosed callbacks, the list box and TScriptedModals, which records message
 * boxes and gives them scripted answers. Open returns the current window while one exists, so
 * TearDown closes and deletes it before the dictionary goes.
 */
#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

#include "DialogTestUtil.h"
#include "ScriptedModals.h"
#include "dialogs/WordsPatternf.h"
#include "rtf/RtfDocument.h"
#include "search/SearchScan.h"
#include "store/dictools.h"
#include "widgets/QDKeyboard.h"
#include "widgets/VniText.h"
#include "widgets/WordListBox.h"

namespace tudien {
namespace {

using test::DictionaryTest;
using test::TScriptedModals;

// Gives a word or text in the one-byte code that AddEntry and WriteEntryText take in these tests;
// the conversion's result is unwrapped without a check.
std::string Vni(const QString& text) { return QStringToVni(text).value(); }

// Sorted: 1b a ab abbc abc ac anh b ba xanh
const char* const Words[] = {"a", "ab", "abc", "ac", "abbc", "b", "ba", "1b", "anh", "xanh"};

class WordsPattern : public DictionaryTest {
 protected:
  void SetUp() override {
    DictionaryTest::SetUp();
    for (const char* word : Words) {
      int index;
      // AddEntry reports the new entry's index, which is not needed here; tests find each word's
      // sorted place later through IndexOf.
      ASSERT_TRUE(AddEntry(word, index));
    }
    TWordsPattern::SetYieldInterval(0);  // every entry yields: a scan can be met half way
  }
  void TearDown() override {
    // Closes whatever window the test left open, so the next test's Open builds a fresh one with
    // fresh callbacks.
    TWordsPattern::CloseCurrent();
    // Runs the deletions the close posted, so the window is destroyed here rather than after the
    // dictionary it reads.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TWordsPattern::SetYieldInterval(10);
    DictionaryTest::TearDown();
  }

  // Open hands back the window already open when there is one; the callbacks record every selected
  // entry index in Selected and every close in Closed.
  TWordsPattern* Open() {
    TWordsPattern* window = TWordsPattern::Open(nullptr);
    window->OnSelectEntry = [this](int index) { Selected.push_back(index); };
    window->OnClosed = [this] { ++Closed; };
    return window;
  }
  // Search as the user does: the pattern typed, then Search.
  static void Search(TWordsPattern* window, const QString& pattern, bool inData = false) {
    (inData ? window->RadioButton2 : window->RadioButton1)->setChecked(true);
    // The radio button is set before the text, and BitBtn1 is clicked only once the text has
    // enabled it; the click returns after the scan ends, so results can be read right after.
    window->Edit1->setText(pattern);
    window->BitBtn1->click();
  }
  static QStringList Found(TWordsPattern* window) {
    QStringList words;
    // The list box must show exactly the results the window holds, so every test that reads them
    // also checks that the two agree.
    EXPECT_EQ(window->SelectWordList->ItemCount(), window->ResultCount());
    // Result(i) is an entry index; its word is read from the dictionary and turned back into
    // Unicode for comparing.
    for (int i = 0; i < window->ResultCount(); ++i) words << VniToQString(ReadWord(window->Result(i)));
    return words;
  }
  static int IndexOf(const char* word) {
    bool found;
    // FindWord gives the word's place in the sorted list; a missing word fails the test here
    // instead of passing a wrong index on.
    const int index = FindWord(word, found);
    EXPECT_TRUE(found) << word;
    return index;
  }
  // Runs the action at the scan's first yield.
  static void AtFirstYield(TWordsPattern* window, std::function<void()> action) {
    // Queued rather than called, the action waits until the scan next lets events through, which
    // with an interval of 0 is after its first entry.
    QMetaObject::invokeMethod(window, std::move(action), Qt::QueuedConnection);
  }

  std::vector<int> Selected;
  int Closed = 0;
};

TEST_F(WordsPattern, IsOneToolWindowOnTopWithSearchOffUntilAPatternIsTyped) {
  TWordsPattern* window = Open();
  // A second Open gives the same window rather than a second one.
  EXPECT_EQ(TWordsPattern::Open(nullptr), window);
  EXPECT_EQ(TWordsPattern::Current(), window);
  EXPECT_EQ(window->windowTitle(), "Select Words");
  // The width is only a lower bound, while the height is fixed.
  EXPECT_GE(window->width(), 267);
  EXPECT_EQ(window->height(), 293);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(window->isModal());
  EXPECT_TRUE(window->RadioButton1->isChecked());
  EXPECT_EQ(window->SelectWordList->ItemCount(), 0);
  EXPECT_FALSE(window->BitBtn1->isEnabled());
  // Search is enabled by any non-empty text and disabled again once the text is cleared.
  window->Edit1->setText("a");
  EXPECT_TRUE(window->BitBtn1->isEnabled());
  window->Edit1->clear();
  EXPECT_FALSE(window->BitBtn1->isEnabled());
}

TEST_F(WordsPattern, ShowingItSetsTheKeyboardToTheOneByteCode) {
  // The keyboard starts in another code, so the change to VniAscii can only come from opening the
  // window.
  TQDKeyboard keyboard;
  keyboard.SetCharSet(TCVN);
  Open();
  EXPECT_EQ(keyboard.CharSet(), VniAscii);
}

TEST_F(WordsPattern, FindsTheWordsThatMatch) {
  const struct {
    const char* Pattern;
    QStringList Found;
  } cases[] = {
      {"a**", {"ab", "abbc", "abc", "ac", "anh"}},  // not "a": two stars need a letter
      {"AB*", {"ab", "abbc", "abc"}},
      {"a*c", {"abbc", "abc", "ac"}},
      {"?b", {"1b", "ab"}},  // '?' also stands for a digit, which sorts before it
      {"ab?", {"abc"}},
      {"*nh", {"anh", "xanh"}},
      {"b*", {"b", "ba"}},
      {"AB", {"ab"}},
      {"*", {"1b", "a", "ab", "abbc", "abc", "ac", "anh", "b", "ba", "xanh"}},
  };
  TWordsPattern* window = Open();
  // Every case matches something, so no message box may appear; TScriptedModals records any that
  // would.
  TScriptedModals modals;
  for (const auto& c : cases) {
    Search(window, c.Pattern);
    EXPECT_EQ(Found(window), c.Found) << c.Pattern;
    // The title counts them.
    EXPECT_EQ(window->windowTitle(), QString("Select Words \u2014 %1 found").arg(c.Found.size())) << c.Pattern;
  }
  EXPECT_TRUE(modals.Seen().empty());
}

TEST_F(WordsPattern, ScansFromTheLiteralPrefixToTheEndOfTheFirstLettersBlock) {
  const struct {
    const char* Pattern;
    const char* First;
    const char* Last;
  } cases[] = {
      {"a*", "a", "anh"},     {"ab*c", "ab", "anh"}, {"b?", "b", "ba"},     {"x*", "xanh", "xanh"},
      {"*nh", "1b", "xanh"},  {"?b", "1b", "xanh"},  {"AB*", "ab", "xanh"},  // 'A' is outside the order
      {"z*", "xanh", "xanh"},
  };
  for (const auto& c : cases) {
    // WordScanRange gives the first and last entry a pattern can match, from the pattern alone.
    // "ab*c" has the literal prefix "ab", so the range starts at ab and runs to anh, the last word
    // beginning with 'a'. "*nh" and "?b" begin with a wildcard and so cover the whole list, from
    // 1b to xanh. "z*" sorts after every word, and both ends fall on xanh, the last entry.
    const search::TWordRange range = search::WordScanRange(*CurrentDictionary(), c.Pattern);
    EXPECT_EQ(range.First, IndexOf(c.First)) << c.Pattern;
    EXPECT_EQ(range.Last, IndexOf(c.Last)) << c.Pattern;
  }
}

TEST_F(WordsPattern, NoMatchSaysSoAndEmptiesTheList) {
  TWordsPattern* window = Open();
  Search(window, "a*");
  // "a*" leaves six results (a, ab, abbc, abc, ac, anh), so the empty list after "q*" shows that
  // the old results were cleared.
  ASSERT_EQ(window->ResultCount(), 6);
  TScriptedModals modals;
  // The one expected box is answered OK so that the search can return.
  modals.Answer("OK");
  Search(window, "q*");
  EXPECT_EQ(window->SelectWordList->ItemCount(), 0);
  ASSERT_EQ(modals.Seen().size(), 1u);
  EXPECT_EQ(modals.Seen()[0].Title, "Information");
  EXPECT_EQ(modals.Seen()[0].Text, "No more matches found.");
}

TEST_F(WordsPattern, AClickedResultSelectsItsEntryThroughTheCallback) {
  TWordsPattern* window = Open();
  // "*nh" lists anh then xanh, so row 1 is xanh and row 0 is anh.
  Search(window, "*nh");
  EXPECT_TRUE(Selected.empty());  // results arriving select nothing
  // Setting the row, as a click does, reports that row's entry index through OnSelectEntry.
  window->SelectWordList->SetItemIndex(1);
  window->SelectWordList->SetItemIndex(0);
  EXPECT_EQ(Selected, (std::vector<int>{IndexOf("xanh"), IndexOf("anh")}));
  EXPECT_EQ(window->SelectWordList->ItemIndex(), 0);  // the window keeps its own selection
}

TEST_F(WordsPattern, ResultsShowWhileTheScanRuns) {
  TWordsPattern* window = Open();
  // No row is selected before the search.
  window->SelectWordList->SetItemIndex(-1);
  int shownDuringScan = -1;
  bool progressShown = false;
  // At the yield after "a", the first entry and the first match, its row is in the list.
  window->Edit1->setText("a*");
  AtFirstYield(window, [&] {
    // The value stays -1 when the action finds the scan already over, so the check below also
    // proves that the action ran mid-scan.
    shownDuringScan = window->Scanning() ? window->SelectWordList->ItemCount() : -1;
    progressShown = window->ProgressBar->isVisible() && window->StopButton->isVisible();
  });
  // The window is shown because isVisible is false for the progress bar and Stop button of a
  // hidden window.
  window->show();
  window->BitBtn1->click();
  EXPECT_EQ(shownDuringScan, 1);
  EXPECT_TRUE(progressShown);
  // Once the scan is over, the progress bar is hidden again and all six matches of "a*" are there.
  EXPECT_FALSE(window->ProgressBar->isVisible());
  EXPECT_EQ(window->ResultCount(), 6);
}

TEST_F(WordsPattern, ClosingTheWindowStopsTheScanAtOnce) {
  const struct {
    const char* Case;
    std::function<void(TWordsPattern*)> Close;
    bool InEventLoop;  // the search runs from the application's event loop, as it does for the user
  } cases[] = {
      {"Close button", [](TWordsPattern* w) { w->BitBtn2->click(); }, false},
      {"close box", [](TWordsPattern* w) { w->close(); }, false},
      {"Esc", [](TWordsPattern* w) { test::PressKey(w, Qt::Key_Escape); }, false},
      {"the main window switching dictionaries", [](TWordsPattern*) { TWordsPattern::CloseCurrent(); }, false},
      {"close box, in the event loop", [](TWordsPattern* w) { w->close(); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    Closed = 0;
    TWordsPattern* window = Open();
    // The QPointer turns null when the window is deleted, so the checks below can tell a deleted
    // window from a live one.
    QPointer<TWordsPattern> alive = window;
    TScriptedModals modals;  // no "No more matches found." either
    // Each route closes the window after the first entry of "*", which is 1b.
    AtFirstYield(window, [&] { c.Close(window); });
    if (c.InEventLoop) {
      QEventLoop loop;
      // singleShot(0) runs the search from inside loop.exec(), as a user's click is; loop.quit
      // after Search returns ends the nested loop.
      QTimer::singleShot(0, &loop, [&] {
        Search(window, "*");
        loop.quit();
      });
      loop.exec();
    } else {
      Search(window, "*");
    }
    // Whether the window is already deleted here depends on the route; if it lives, its results
    // stop at the one entry read before the close.
    if (alive) {
      EXPECT_EQ(alive->ResultCount(), 1);  // one entry read, then no more
    }
    EXPECT_EQ(TWordsPattern::Current(), nullptr);
    // The close is reported exactly once, whatever the route.
    EXPECT_EQ(Closed, 1);
    // The window only has to be gone once the posted deletions have run.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
  }
}

TEST_F(WordsPattern, ADictionaryChangeStopsTheScan) {
  const struct {
    const char* Case;
    std::function<void(TWordsPattern*)> Change;
    int Results;
  } cases[] = {
      {"an entry deleted", [](TWordsPattern*) { ASSERT_TRUE(DeleteEntry(0)); }, 1},
      {"an entry added",
       [](TWordsPattern*) {
         int i;
         ASSERT_TRUE(AddEntry("zz", i));
       },
       1},
      {"the dictionary closed", [](TWordsPattern*) { CloseDictionary(); }, 1},
      {"the main window says so", [](TWordsPattern* w) { w->DictionaryChanged(); }, 0},
      {"Stop", [](TWordsPattern* w) { w->StopButton->click(); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    // Each case changes the dictionary, so the fixture is torn down and set up again to start each
    // case from the ten words.
    TearDown();
    SetUp();
    TWordsPattern* window = Open();
    TScriptedModals modals;
    // The change comes after the first entry, 1b, has been read.
    AtFirstYield(window, [&] { c.Change(window); });
    Search(window, "*");
    EXPECT_FALSE(window->Scanning());
    // A change to the dictionary, or Stop, keeps the one result read, while DictionaryChanged from
    // the main window leaves none.
    EXPECT_EQ(window->ResultCount(), c.Results);
    EXPECT_EQ(window->SelectWordList->ItemCount(), c.Results);
    // Whenever the window is visible, BitBtn1 must be back in view once the scan has stopped.
    EXPECT_TRUE(window->BitBtn1->isVisible() || !window->isVisible());
  }
}

TEST_F(WordsPattern, SearchInDataFindsWordsInsideRichAndMarkedTexts) {
  rtf::TDocument rich;
  rich.Paragraphs.push_back({});
  // anh's text is one paragraph with a single run in the VNI-Times font, stored below as the RTF
  // that WriteRtf makes.
  rich.Paragraphs[0].Runs.push_back({U"Thủ đô là Hà Nội.", {}});
  rich.Paragraphs[0].Runs[0].Format.FontName = "VNI-Times";
  ASSERT_TRUE(WriteEntryText(IndexOf("anh"), rtf::WriteRtf(rich)));
  // ba's text is in the marked form, its lines starting with '*' and '-', in the one-byte code.
  ASSERT_TRUE(WriteEntryText(IndexOf("ba"), Vni(QString::fromUtf8("*ba\r\n-bông hồng\r\n-số ba"))));
  ASSERT_TRUE(WriteEntryText(IndexOf("b"), "{\\rtf1 broken {\\b bold"));  // damaged: read as far as it goes

  const struct {
    QString Pattern;
    QStringList Found;
  } cases[] = {
      {QString::fromUtf8("hà nội"), {"anh"}},
      {QString::fromUtf8("HỒNG"), {"ba"}},
      {QString::fromUtf8("h?ng"), {"ba"}},
      {QString::fromUtf8("thủ*nội"), {"anh"}},
      {"bold", {"b"}},
      {"-b", {}},  // the mark of a line is no text
      {"rtf", {}},
  };
  TWordsPattern* window = Open();
  for (const auto& c : cases) {
    TScriptedModals modals;
    // Only a search that finds nothing shows the message box, which is answered so that the search
    // returns.
    if (c.Found.empty()) modals.Answer("OK");
    Search(window, c.Pattern, true);
    EXPECT_EQ(Found(window), c.Found) << c.Pattern.toStdString();
  }
}

// Á is kept on its own byte in the one-byte code; a pattern must treat it as á, in the
// words and in the texts, while the stored order stays as it is.
TEST_F(WordsPattern, CapitalsMatchTheirSmallLetters) {
  // Three words sharing the prefix "b" are added in the one-byte code after the ten words.
  for (const char* w : {"bánh", "bánh mì", "bành"}) {
    int index;
    ASSERT_TRUE(AddEntry(Vni(QString::fromUtf8(w)), index));
  }
  // bành's text is a marked line in capitals, so the search in data has to fold capitals too.
  ASSERT_TRUE(WriteEntryText(IndexOf(Vni(QString::fromUtf8("bành")).c_str()), Vni(QString::fromUtf8("-ÁO DÀI"))));
  const struct {
    QString Pattern;
    bool InData;
    QStringList Found;
  } cases[] = {
      {QString::fromUtf8("BÁNH*"), false, {QString::fromUtf8("bánh"), QString::fromUtf8("bánh mì")}},
      {QString::fromUtf8("bÁnh"), false, {QString::fromUtf8("bánh")}},
      {QString::fromUtf8("BÀNH"), false, {QString::fromUtf8("bành")}},
      {QString::fromUtf8("áo"), true, {QString::fromUtf8("bành")}},
      {QString::fromUtf8("ÁO D?I"), true, {QString::fromUtf8("bành")}},
  };
  TWordsPattern* window = Open();
  for (const auto& c : cases) {
    // "bÁnh" and "BÀNH" each find a single word: folding capitals still keeps the tones apart.
    Search(window, c.Pattern, c.InData);
    EXPECT_EQ(Found(window), c.Found) << c.Pattern.toStdString();
  }
}

TEST_F(WordsPattern, IgnoreMarksMatchesWithoutCaseTonesAndMarks) {
  // Four words that differ only in tone, or in đ.
  for (const char* w : {"bánh", "bành", "bãnh", "đa"}) {
    int index;
    ASSERT_TRUE(AddEntry(Vni(QString::fromUtf8(w)), index));
  }
  ASSERT_TRUE(WriteEntryText(IndexOf(Vni(QString::fromUtf8("đa")).c_str()), Vni(QString::fromUtf8("-Đường PHỐ"))));
  const struct {
    QString Pattern;
    bool InData;
    QStringList Found;
  } cases[] = {
      {"BANH", false, {"bánh", "bành", "bãnh"}},
      {"b?nh", false, {"bánh", "bành", "bãnh"}},
      {"d*", false, {"đa"}},  // đ is d: the whole list is read, not only the block of d
      {"duong pho", true, {"đa"}},
      {QString::fromUtf8("đuờng"), true, {"đa"}},
  };
  TWordsPattern* window = Open();
  // With Ignore marks checked, capitals, tones and the stroke of đ are left out of the comparison,
  // so "b?nh" matches three words that differ only in tone.
  window->IgnoreMarks->click();
  for (const auto& c : cases) {
    Search(window, c.Pattern, c.InData);
    QStringList found = Found(window), expected = c.Found;
    found.sort();  // the tones' order is the collation's business, not this test's
    expected.sort();
    EXPECT_EQ(found, expected) << c.Pattern.toStdString();
    // No index search is installed here, so every answer comes from the scan.
    EXPECT_FALSE(window->AnsweredByIndex());
  }
}

TEST_F(WordsPattern, SearchInDataTakesTheIndexsAnswerAndScansWithoutOne) {
  TWordsPattern* window = Open();
  // answer holds the index's list in its own order, which is not sorted.
  std::optional<std::vector<int>> answer = std::vector<int>{IndexOf("xanh"), IndexOf("a")};
  std::vector<std::pair<std::string, bool>> asked;
  int before = 0;
  window->OnBeforeSearch = [&] { ++before; };
  // The callback gets the pattern and whether Ignore marks is on; returning an empty step means
  // the index cannot answer, and the window scans instead.
  window->OnIndexSearch = [&](std::string_view pattern, bool loose) -> TWordsPattern::TIndexSearchStep {
    asked.emplace_back(std::string(pattern), loose);
    if (!answer) return {};
    // The step captures answer by reference and reads it when it runs; a single slice marked
    // Finished carries the whole answer.
    return [&answer](std::vector<int>& found) {
      found = *answer;
      TWordsPattern::TIndexSlice slice;
      slice.Finished = true;
      return slice;
    };
  };
  Search(window, "q", true);
  // The results keep the index's order, xanh before a.
  EXPECT_EQ(Found(window), (QStringList{"xanh", "a"}));
  EXPECT_TRUE(window->AnsweredByIndex());
  EXPECT_FALSE(window->Scanning());
  // Search in Entry never asks it.
  Search(window, "x*");
  EXPECT_EQ(Found(window), QStringList{"xanh"});
  EXPECT_FALSE(window->AnsweredByIndex());
  // Not current: the scan answers.
  answer.reset();
  // With answer gone, the callback declines the next data search, which now runs with Ignore marks
  // on.
  window->IgnoreMarks->click();
  // ba's text contains "qq", so the scan that stands in for the index finds ba.
  ASSERT_TRUE(WriteEntryText(IndexOf("ba"), "-qq"));
  Search(window, "q", true);
  EXPECT_EQ(Found(window), QStringList{"ba"});
  EXPECT_FALSE(window->AnsweredByIndex());
  // Only the two data searches asked, each with its own looseness.
  EXPECT_EQ(asked, (std::vector<std::pair<std::string, bool>>{{"q", false}, {"q", true}}));
  // OnBeforeSearch runs before every search, the entry search included.
  EXPECT_EQ(before, 3);
}

TEST_F(WordsPattern, TheIndexsProgressAndNoticeTakeRoomUnderTheResults) {
  TWordsPattern* window = Open();
  // The list's height with nothing below it, to compare against at the end.
  const int fullHeight = window->SelectWordList->height();
  window->ShowIndexProgress(30, 120);
  EXPECT_TRUE(window->IndexProgress->isVisible());
  // The label shows the done and total counts as they were given.
  EXPECT_EQ(window->IndexProgress->text(), "Indexing: 30 of 120");
  EXPECT_LE(window->SelectWordList->geometry().bottom(), window->IndexProgress->geometry().top());
  window->ShowIndexNotice("The search index cannot be kept in /x; Search in Data reads every entry instead.");
  EXPECT_TRUE(window->IndexNotice->isVisible());
  EXPECT_LE(window->SelectWordList->geometry().bottom(), window->IndexNotice->geometry().top());
  EXPECT_LE(window->IndexNotice->geometry().bottom(), window->IndexProgress->geometry().top());
  // A total of 0 hides the progress and an empty notice hides the notice; the list then takes back
  // its full height.
  window->ShowIndexProgress(0, 0);
  window->ShowIndexNotice({});
  EXPECT_FALSE(window->IndexProgress->isVisible());
  EXPECT_FALSE(window->IndexNotice->isVisible());
  EXPECT_EQ(window->SelectWordList->height(), fullHeight);
  // Ignore marks still ends inside the window.
  EXPECT_LE(window->IgnoreMarks->geometry().right(), window->width());
}

// "Ignore marks" shows its whole text: the box is as wide as the style needs for it,
// inside the window, and clear of the group box and the buttons.
TEST_F(WordsPattern, IgnoreMarksShowsItsWholeText) {
  TWordsPattern* window = Open();
  QCheckBox* box = window->IgnoreMarks;
  // The option is built as the style would paint the box, so SE_CheckBoxContents gives the room
  // left for its label.
  QStyleOptionButton option;
  option.initFrom(box);
  option.text = box->text();
  const QRect contents = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
  // The label's room must hold the whole text in the box's own font.
  EXPECT_GE(contents.width(), box->fontMetrics().horizontalAdvance("Ignore marks"));
  EXPECT_GE(box->width(), box->sizeHint().width());
  EXPECT_TRUE(window->rect().contains(box->geometry()));
  // The box may overlap neither the group box nor either button.
  for (QWidget* other : std::initializer_list<QWidget*>{window->GroupBox1, window->BitBtn1, window->BitBtn2})
    EXPECT_FALSE(box->geometry().intersects(other->geometry())) << other->objectName().toStdString();
}

}  // namespace
}  // namespace tudien
