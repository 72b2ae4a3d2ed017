// Words as the user types them, with the Vietnamese keyboard's digits: Enter in the
// search box shows the word typed, and the pattern window (Ctrl+L) finds words with a
// capital Á, which the stored order keeps apart from á.
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QTest>

#include "MainWindowFixture.h"
#include "dialogs/WordsPatternf.h"
#include "widgets/WordListBox.h"

namespace tudien::test {
namespace {

const std::vector<std::pair<QString, QString>> Entries = {
    {"BÁNH MÌ", "*bread.\r\n"},
    {"Bánh chưng", "*square cake.\r\n"},
    {"bánh", "*cake.\r\n"},
    {"BÁN", "*sell.\r\n"},
    {"BÁNG", "*butt.\r\n"},
    {"BÁC", "*uncle.\r\n"},
    {"BÁ", "*count.\r\n"},
    {"ÁN", "*case.\r\n"},
    {"ÁNH", "*light.\r\n"},
    {"MÁ", "*cheek.\r\n"},
    {"Bạch Đằng giang phú", "*ode.\r\n"},
    {"biền ngẫu", "*parallel prose.\r\n"},
    {"ti ta", "*small.\r\n"},
    {"TÍ TÁ", "*tiny.\r\n"},
};

class TypedWordTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    MakeDictionary("Thử", Entries);
    UseDictionary("Thử");
    Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    Form->activateWindow();
    Edit1()->setFocus();
    TWordsPattern::SetYieldInterval(0);
  }
  void TearDown() override {
    TWordsPattern::CloseCurrent();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TWordsPattern::SetYieldInterval(10);
    MainWindowTest::TearDown();
  }
  // Keys as the keyboard gives them: letters, and digits that the Vietnamese keyboard
  // turns into tones and marks.
  static void Type(QWidget* box, const QString& keys) {
    for (QChar c : keys) QTest::keyClick(box, c.toLatin1());
  }
  void TypeInSearchBox(const QString& keys) {
    Edit1()->clear();
    Type(Edit1(), keys);
  }
  // Rows of a list as it shows them.
  static QStringList Rows(QAbstractItemView* list) {
    QStringList rows;
    for (int r = 0; r < list->model()->rowCount(); ++r) rows << list->model()->index(r, 0).data().toString();
    return rows;
  }
  // The suggestions come once their index is built, on the first text no entry begins with.
  void WaitForSuggestions(const QString& keys) {
    TypeInSearchBox(keys);
    if (!Popup()->isVisible()) {
      ASSERT_TRUE(WaitFor([this] { return Session().LooseIndex() != nullptr; }));
      TypeInSearchBox(keys);
    }
    ASSERT_TRUE(Popup()->isVisible()) << keys.toStdString();
  }
};

TEST_F(TypedWordTest, EnterShowsTheWordTypedBeforeANearOne) {
  const struct {
    const char* Keys;
    QString Typed;
    QString Shown;
  } cases[] = {
      {"ba1nh mi2", "bánh mì", "BÁNH MÌ"},  // equal but for case
      {"BA1NH MI2", "BÁNH MÌ", "BÁNH MÌ"},
      {"ba1", "bá", "BÁ"},
      {"a1n", "án", "ÁN"},
      {"ba1nh", "bánh", "bánh"},            // the entry of the word itself
      {"ba1nh c", "bánh c", "Bánh chưng"},  // the first entry that begins with it
      {"ma1", "má", "MÁ"},
  };
  for (const auto& c : cases) {
    TypeInSearchBox(c.Keys);
    ASSERT_EQ(Edit1()->text(), c.Typed) << c.Keys;
    QTest::keyClick(Edit1(), Qt::Key_Return);
    EXPECT_EQ(Panel4()->text(), c.Shown) << c.Keys;
    EXPECT_EQ(WordList()->ItemIndex(), FindWordRow(c.Shown)) << c.Keys;
    EXPECT_EQ(ShownEntry(), FindWordRow(c.Shown)) << c.Keys;
    EXPECT_FALSE(Popup()->isVisible()) << c.Keys;
  }
}

TEST_F(TypedWordTest, EnterWithTheSuggestionsOpenShowsTheFirst) {
  WaitForSuggestions("bien");
  EXPECT_EQ(Rows(Popup()), QStringList{"biền ngẫu"});
  QTest::keyClick(Edit1(), Qt::Key_Return);
  EXPECT_FALSE(Popup()->isVisible());
  EXPECT_EQ(Panel4()->text(), "biền ngẫu");
  EXPECT_TRUE(Editor()->toPlainText().contains("parallel prose"));
  EXPECT_EQ(Edit1()->text(), "bien");  // the typed text stays

  // The word equal but for case comes before the list's first.
  WaitForSuggestions("ti1 ta1");
  ASSERT_EQ(Edit1()->text(), "tí tá");
  EXPECT_EQ(Rows(Popup()), (QStringList{"ti ta", "TÍ TÁ"}));
  QTest::keyClick(Edit1(), Qt::Key_Return);
  EXPECT_EQ(Panel4()->text(), "TÍ TÁ");

  // Without the list, Enter on a word no entry begins with shows the nearest, as always.
  TypeInSearchBox("bz");
  ASSERT_FALSE(Popup()->isVisible());
  const int nearest = WordList()->ItemIndex();
  QTest::keyClick(Edit1(), Qt::Key_Return);
  EXPECT_EQ(ShownEntry(), nearest);
}

TEST_F(TypedWordTest, ThePatternWindowFindsWordsWithACapitalAcute) {
  QTest::keyClick(Form.get(), Qt::Key_L, Qt::ControlModifier);
  TWordsPattern* window = TWordsPattern::Current();
  ASSERT_NE(window, nullptr);
  const struct {
    const char* Keys;
    QStringList Found;
  } cases[] = {
      {"BA1NH*", {"BÁNH MÌ", "bánh", "Bánh chưng"}},
      {"ba1nh*", {"BÁNH MÌ", "bánh", "Bánh chưng"}},
      {"BA1NH MI2", {"BÁNH MÌ"}},
      {"BA1N", {"BÁN"}},
      {"BA1NG", {"BÁNG"}},
      {"BA1C", {"BÁC"}},
      {"BA1", {"BÁ"}},
      {"A1N", {"ÁN"}},
      {"a1n*", {"ÁN", "ÁNH"}},
      {"MA1", {"MÁ"}},
  };
  for (const auto& c : cases) {
    window->Edit1->clear();
    Type(window->Edit1, c.Keys);
    QTest::mouseClick(window->BitBtn1, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([window] { return !window->Scanning(); })) << c.Keys;
    EXPECT_EQ(Rows(window->SelectWordList), c.Found) << c.Keys << " typed as " << window->Edit1->text().toStdString();
  }
}

}  // namespace
}  // namespace tudien::test
