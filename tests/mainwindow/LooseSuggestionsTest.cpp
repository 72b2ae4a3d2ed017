// Text typed without tones and marks: the suggestions under the search box, through key
// events as the user's keyboard delivers them (to the open list while it shows).
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "MainWindowFixture.h"
#include "mainwindow/LooseSuggestions.h"
#include "widgets/WordListBox.h"

namespace tudien::test {
namespace {

class LooseSuggestionsTest : public MainWindowTest {
 protected:
  void Open(const std::vector<std::pair<QString, QString>>& entries) {
    MakeDictionary("Thử", entries);
    UseDictionary("Thử");
    Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    Form->activateWindow();
    Edit1()->setFocus();
    BuildIndex();
  }
  // The index is built on the first text that no entry begins with.
  void BuildIndex() {
    ASSERT_EQ(Session().LooseIndex(), nullptr);
    Edit1()->clear();
    Type("qqq");
    ASSERT_TRUE(WaitFor([this] { return Session().LooseIndex() != nullptr; }));
    Edit1()->clear();
  }
  // Where a key goes: the open list takes the keyboard, else the search box.
  QWidget* KeyTarget() {
    QWidget* popup = QApplication::activePopupWidget();
    return popup ? popup : Edit1();
  }
  void Type(const QString& ascii) {
    for (QChar c : ascii) QTest::keyClick(KeyTarget(), c.toLatin1());
  }
  void Key(Qt::Key key) { QTest::keyClick(KeyTarget(), key); }
  QStringList Listed() {
    QStringList rows;
    for (int r = 0; r < Popup()->model()->rowCount(); ++r) rows << Popup()->model()->index(r, 0).data().toString();
    return rows;
  }
};

const std::vector<std::pair<QString, QString>> Vietnamese = {
    {"tia", "*tia.\r\n"},
    {"tiền", "*money.\r\n"},
    {"tiếng Anh", "*English.\r\n"},
    {"tiếng Việt", "*Vietnamese.\r\n"},
    {"tiếng Việt Nam", "*of Viet Nam.\r\n"},
};

TEST_F(LooseSuggestionsTest, UnmarkedTypingListsTheMarkedWordAndDownShowsIt) {
  Open(Vietnamese);
  Type("tieng viet");
  EXPECT_EQ(Edit1()->text(), "tieng viet");  // typing went on into the box
  ASSERT_TRUE(Popup()->isVisible());
  EXPECT_EQ(Listed(), (QStringList{"tiếng Việt", "tiếng Việt Nam"}));
  EXPECT_EQ(Panel4()->text(), "tia");  // nothing chosen yet

  Key(Qt::Key_Down);
  EXPECT_EQ(WordList()->ItemIndex(), FindWordRow("tiếng Việt"));
  EXPECT_EQ(ShownEntry(), FindWordRow("tiếng Việt"));
  EXPECT_EQ(Panel4()->text(), "tiếng Việt");
  EXPECT_TRUE(Editor()->toPlainText().contains("Vietnamese"));
  Key(Qt::Key_Down);
  EXPECT_EQ(Panel4()->text(), "tiếng Việt Nam");
  Key(Qt::Key_Return);
  EXPECT_FALSE(Popup()->isVisible());
  EXPECT_EQ(Panel4()->text(), "tiếng Việt Nam");
  EXPECT_TRUE(Editor()->toPlainText().contains("of Viet Nam"));
  EXPECT_EQ(Edit1()->text(), "tieng viet");
}

TEST_F(LooseSuggestionsTest, ClickShowsTheSuggestionAndEscCloses) {
  Open(Vietnamese);
  Type("tien");
  ASSERT_TRUE(Popup()->isVisible());
  EXPECT_EQ(Listed(), (QStringList{"tiền", "tiếng Anh", "tiếng Việt", "tiếng Việt Nam"}));
  QTest::mouseClick(Popup()->viewport(), Qt::LeftButton, {},
                    Popup()->visualRect(Popup()->model()->index(2, 0)).center());
  EXPECT_FALSE(Popup()->isVisible());
  EXPECT_EQ(Panel4()->text(), "tiếng Việt");
  EXPECT_EQ(ShownEntry(), FindWordRow("tiếng Việt"));

  Edit1()->clear();
  Type("tieng a");
  ASSERT_TRUE(Popup()->isVisible());
  Key(Qt::Key_Escape);
  EXPECT_FALSE(Popup()->isVisible());
  EXPECT_EQ(Edit1()->text(), "tieng a");
  EXPECT_EQ(Panel4()->text(), "tiếng Việt");  // Esc shows nothing new
}

TEST_F(LooseSuggestionsTest, APrefixMatchKeepsTheBoxAsItWas) {
  Open(Vietnamese);
  for (const char* typed : {"t", "ti", "tia", "TIA"}) {
    Edit1()->clear();
    Type(typed);
    EXPECT_FALSE(Popup()->isVisible()) << typed;
    EXPECT_EQ(WordList()->ItemIndex(), 0) << typed;
  }
  // Marks typed with the Vietnamese keyboard's digits compose in the box while the list
  // is open; once the text is a prefix again ("tiế"), the list goes.
  Edit1()->clear();
  Type("tie");
  ASSERT_TRUE(Popup()->isVisible());
  Type("6");  // the circumflex: "tiê" still begins no entry, as ê and ề are letters apart
  EXPECT_EQ(Edit1()->text(), "tiê");
  EXPECT_TRUE(Popup()->isVisible());
  Type("1");  // the acute
  EXPECT_EQ(Edit1()->text(), "tiế");
  EXPECT_FALSE(Popup()->isVisible());
  EXPECT_EQ(WordList()->ItemIndex(), FindWordRow("tiếng Anh"));
}

TEST_F(LooseSuggestionsTest, EqualLooseFormsFirstThenListOrder) {
  // word, and whether its loose form is "dan" itself
  const std::vector<std::pair<QString, bool>> words = {{"dân ca", false},  {"dâng", false}, {"đàn", true},
                                                       {"đàn bầu", false}, {"đan", true},   {"đản", true},
                                                       {"đang", false},    {"xa", false}};
  std::vector<std::pair<QString, QString>> entries;
  for (const auto& [word, equal] : words) entries.push_back({word, ""});
  Open(entries);
  std::vector<std::pair<int, QString>> equalRows, otherRows;
  for (const auto& [word, equal] : words) (equal ? equalRows : otherRows).push_back({FindWordRow(word), word});
  std::sort(equalRows.begin(), equalRows.end());
  std::sort(otherRows.begin(), otherRows.end());
  QStringList expected;
  for (const auto& rows : {equalRows, otherRows})
    for (const auto& [row, word] : rows)
      if (word != "xa") expected << word;

  Type("dan");
  ASSERT_TRUE(Popup()->isVisible());
  EXPECT_EQ(Listed(), expected);
  EXPECT_EQ(Listed().size(), 7);
}

TEST_F(LooseSuggestionsTest, AtMostFiftyTheFirstInListOrder) {
  std::vector<std::pair<QString, QString>> entries;
  for (int i = 1; i <= 60; ++i) entries.push_back({QString("khâm %1").arg(i, 2, 10, QChar('0')), ""});
  Open(entries);
  Type("kham");
  ASSERT_TRUE(Popup()->isVisible());
  const QStringList listed = Listed();
  ASSERT_EQ(listed.size(), 50);
  EXPECT_EQ(listed.front(), "khâm 01");
  EXPECT_EQ(listed.back(), "khâm 50");
}

TEST_F(LooseSuggestionsTest, SuggestionsComeWhenTheIndexIsReady) {
  MakeDictionary("Thử", Vietnamese);
  UseDictionary("Thử");
  Start();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  Form->activateWindow();
  Edit1()->setFocus();
  Edit1()->clear();
  Type("ti");
  ASSERT_EQ(Session().LooseIndex(), nullptr);  // neither opening nor a matched prefix builds it
  Type("eng v");
  EXPECT_FALSE(Popup()->isVisible());
  ASSERT_TRUE(WaitFor([this] { return Popup()->isVisible(); }));
  EXPECT_EQ(Listed(), (QStringList{"tiếng Việt", "tiếng Việt Nam"}));
}

TEST_F(LooseSuggestionsTest, ADeletedWordIsNoLongerSuggested) {
  Open(Vietnamese);
  Type("tieng viet");
  Key(Qt::Key_Down);
  ASSERT_EQ(Panel4()->text(), "tiếng Việt");
  Key(Qt::Key_Escape);
  Dialogs.Answer("Yes");
  Action("DeleteItem")->trigger();
  EXPECT_EQ(FindWordRow("tiếng Việt"), -1);
  BuildIndex();
  Type("tieng viet");
  ASSERT_TRUE(Popup()->isVisible());
  EXPECT_EQ(Listed(), (QStringList{"tiếng Việt Nam"}));
  Key(Qt::Key_Down);
  EXPECT_EQ(Panel4()->text(), "tiếng Việt Nam");
}

}  // namespace
}  // namespace tudien::test
