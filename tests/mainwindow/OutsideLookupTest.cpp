// `tudien WORD` beside a running instance: the second process hands the word over and
// ends at once; the window of the first comes to the front and shows the word, once no
// dialog holds it.
#include <QDialog>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>

#include "OutsideLookupFixture.h"
#include "StoppedLockHolder.h"
#include "mainwindow/OutsideLookup.h"
#include "mainwindow/onlyInstance.h"
#include "platform/IniFile.h"
#include "widgets/VniText.h"

namespace tudien::test {
namespace {

TEST_F(OutsideLookupTest, AWordGoesToTheRunningWindow) {
  struct TCase {
    QStringList Arguments;
    QStringList Rows;  // the dictionaries that answered, with their words
    QString Text;      // a part of the answers
  };
  const QString dash = QString::fromUtf8(" \u2014 ");
  const TCase cases[] = {
      {{"dog"}, {"Animals" + dash + "dog"}, "barks"},
      {{"Zebra"}, {"Animals" + dash + "zebra"}, "striped"},  // equal but for capitals
      {{"xin", QString::fromUtf8("chào")}, {"Animals" + dash + QString::fromUtf8("xin chào")}, "hello"},
      {{"--", "apple"}, {"Animals" + dash + "apple", "Fruits" + dash + "apple"}, "grows on a tree"},
  };
  Start();
  Dialogs.FailUnexpected();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Arguments.join(' ').toStdString());
    QProcess* start = Run(c.Arguments);
    EXPECT_EQ(Ended(start), 0);
    EXPECT_TRUE(WaitFor([&] { return Rows() == c.Rows; })) << Rows().join('|').toStdString();
    EXPECT_TRUE(Form->EverywhereMode());
    EXPECT_TRUE(Shown().contains(c.Text)) << Shown().toStdString();
    // The search box holds the words as given.
    EXPECT_EQ(Edit1()->text(), QStringList(c.Arguments).filter(QRegularExpression("^[^-]")).join(' '));
  }
  // Nothing was asked.
  EXPECT_TRUE(Dialogs.Seen().empty());
}

// A page of text (427 KB of Vietnamese, as selected with Ctrl+A) goes over at once: the
// start cuts it to the bound before it connects, and the window shows its beginning.
TEST_F(OutsideLookupTest, APageOfTextGoesToTheRunningWindow) {
  Start();
  const QString sentence = QString::fromUtf8("Tiếng Việt là ngôn ngữ của người Việt. ");
  // Arguments of 64 KB: one may hold no more than 128 KB.
  const QString chunk = sentence.repeated(64 * 1024 / sentence.toUtf8().size());
  QStringList page{"dog"};
  for (qsizetype bytes = 0; bytes < 427 * 1024; bytes += chunk.toUtf8().size()) page << chunk;
  QProcess* start = Run(page);
  EXPECT_EQ(Ended(start), 0) << start->readAllStandardError().toStdString();
  EXPECT_TRUE(WaitFor([&] { return Form->EverywhereMode(); }));
  EXPECT_EQ(Edit1()->text(), LookupWordOf(page.join(' ')));
}

// A start stopped while it holds the guard's lock (Ctrl+Z, a debugger) holds the word up
// only for a while: the next start says so and hands the word over.
TEST_F(OutsideLookupTest, AStoppedStartHoldsTheWordUpOnlyAWhile) {
  Start();
  TStoppedLockHolder holder(InstanceLockFile(InstanceAtomName("tudien")));
  ASSERT_TRUE(holder.Stopped);
  QProcess* start = Run({"dog"});
  EXPECT_EQ(Ended(start), 0);
  EXPECT_TRUE(QString::fromLocal8Bit(start->readAllStandardError()).contains(QString("(process %1)").arg(holder.Pid)));
  EXPECT_TRUE(WaitFor([&] { return Shown().contains("barks"); })) << Shown().toStdString();
}

// A word that arrives while a dialog runs waits for it to close; the other start does
// not wait for that.
TEST_F(OutsideLookupTest, ARequestDuringADialogIsAnsweredAfterIt) {
  Start();
  Choose("apple");
  bool handedOver = false;
  QString shownMeanwhile;
  bool modeMeanwhile = true;
  Dialogs.Answer([&](QWidget* dialog) {
    QProcess* start = Run({"dog"});
    handedOver = Ended(start) == 0;
    QApplication::processEvents();
    shownMeanwhile = Panel4()->text();
    modeMeanwhile = Form->EverywhereMode();
    qobject_cast<QDialog*>(dialog) ? qobject_cast<QDialog*>(dialog)->reject() : (void)dialog->close();
  });
  QTest::keyClick(Form.get(), Qt::Key_F2);  // Help > About, a modal dialog
  EXPECT_EQ(Dialogs.Pending(), 0u);
  EXPECT_TRUE(handedOver);
  EXPECT_EQ(shownMeanwhile, "apple");
  EXPECT_FALSE(modeMeanwhile);
  EXPECT_TRUE(WaitFor([&] { return Shown().contains("barks"); })) << Shown().toStdString();
}

// A store operation that lets the event loop run (an import) holds the word back too.
TEST_F(OutsideLookupTest, ARequestDuringAStoreOperationWaitsForItsEnd) {
  Start();
  Choose("apple");
  {
    TStoreBusy importing;
    EXPECT_EQ(Ended(Run({"dog"})), 0);
    QTest::qWait(300);  // a few of the instance's looks whether it may show the word
    EXPECT_FALSE(Form->EverywhereMode());
    EXPECT_EQ(Panel4()->text(), "apple");
  }
  EXPECT_TRUE(WaitFor([&] { return Shown().contains("barks"); })) << Shown().toStdString();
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
