// `tudien WORD` beside a running instance: the second process hands the word over and
// ends at once; the window of the first comes to the front and shows the word, once no
// dialog holds it.
#include <QDialog>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>

#include "OutsideLookupFixture.h"
#include "platform/IniFile.h"

namespace tudien::test {
namespace {

TEST_F(OutsideLookupTest, AWordGoesToTheRunningWindow) {
  struct TCase {
    QStringList Arguments;
    QString Shown;   // the entry's word in the title
    QString Text;    // a part of its text
  };
  const TCase cases[] = {
      {{"dog"}, "dog", "barks"},
      {{"Zebra"}, "zebra", "striped"},                                        // equal but for case
      {{"xin", QString::fromUtf8("chào")}, QString::fromUtf8("xin chào"), "hello"},  // the words joined
      {{"--", "apple"}, "apple", "round fruit"},
  };
  Start();
  Dialogs.FailUnexpected();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Arguments.join(' ').toStdString());
    QProcess* start = Run(c.Arguments);
    EXPECT_EQ(Ended(start), 0);
    EXPECT_TRUE(WaitFor([&] { return Panel4()->text() == c.Shown; })) << Panel4()->text().toStdString();
    EXPECT_TRUE(Editor()->toPlainText().contains(c.Text)) << Editor()->toPlainText().toStdString();
    // The search box holds the word as given, as if typed.
    EXPECT_EQ(Edit1()->text(), QStringList(c.Arguments).filter(QRegularExpression("^[^-]")).join(' '));
  }
  // Nothing was asked, and no second window or process stayed.
  EXPECT_TRUE(Dialogs.Seen().empty());
}

// A word that arrives while a dialog runs waits for it to close; the other start does
// not wait for that.
TEST_F(OutsideLookupTest, ARequestDuringADialogIsAnsweredAfterIt) {
  Start();
  Choose("apple");
  bool handedOver = false;
  QString shownMeanwhile;
  Dialogs.Answer([&](QWidget* dialog) {
    QProcess* start = Run({"dog"});
    handedOver = Ended(start) == 0;
    QApplication::processEvents();
    shownMeanwhile = Panel4()->text();
    qobject_cast<QDialog*>(dialog) ? qobject_cast<QDialog*>(dialog)->reject() : (void)dialog->close();
  });
  QTest::keyClick(Form.get(), Qt::Key_F2);  // Help > About, a modal dialog
  EXPECT_EQ(Dialogs.Pending(), 0u);
  EXPECT_TRUE(handedOver);
  EXPECT_EQ(shownMeanwhile, "apple");
  EXPECT_TRUE(WaitFor([&] { return Panel4()->text() == "dog"; })) << Panel4()->text().toStdString();
}

// An option the program does not know ends it before it looks for an instance.
TEST_F(OutsideLookupTest, AnUnknownOptionIsRefused) {
  QProcess* start = Run({"--selection", "--bad-option"});
  EXPECT_EQ(Ended(start), 2);
  EXPECT_TRUE(QString::fromLocal8Bit(start->readAllStandardError()).contains("--bad-option"));
}

// Tools > Look up selected text is ticked from the menu and kept in the settings.
TEST_F(OutsideLookupTest, TheSelectionWatchIsKept) {
  Start();
  QAction* watch = Action("LookUpSelection1");
  ASSERT_NE(watch, nullptr);
  EXPECT_FALSE(watch->isChecked());
  EXPECT_EQ(watch->text().remove('&'), "Look up selected text");
  QMenu* tools = Menu("ToolsMenu");
  tools->popup(Form->mapToGlobal(QPoint(0, 0)));
  ASSERT_TRUE(WaitFor([&] { return tools->isVisible(); }));
  QTest::mouseClick(tools, Qt::LeftButton, {}, tools->actionGeometry(watch).center());
  EXPECT_TRUE(watch->isChecked());
  EXPECT_EQ(Setting("Options", "LookUpSelection"), "1");
  Close();
  Start();
  EXPECT_TRUE(Action("LookUpSelection1")->isChecked());
}

}  // namespace
}  // namespace tudien::test
