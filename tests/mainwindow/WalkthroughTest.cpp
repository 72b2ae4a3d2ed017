// A new user's first hour, end to end on the real windows and real files: start, add an
// entry typed with the Vietnamese keyboard, write and save its definition, rename,
// delete and bring it back, attach a file and save it out, set a password and answer
// it, search for the entry by pattern, quit; then the files pass the checker.
#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "MainWindowFixture.h"
#include "dialogs/CdAdd.h"
#include "dialogs/Passwordf.h"
#include "dialogs/WordsPatternf.h"
#include "dialogs/undelform.h"
#include "widgets/QDKeyboard.h"
#include "widgets/WordListBox.h"

namespace tudien::test {
namespace {

TEST_F(MainWindowTest, FirstHour) {
  MakeDictionary("Nhật ký", {{"bài thơ", "*bài thơ: a poem.\r\n"}, {"trăng", "*trăng: the moon.\r\n"}});
  UseDictionary("Nhật ký");
  SetSetting(*QStringToVni("Nhật ký"), "Formated", "1");
  Start();
  ASSERT_TRUE(Session().Access());
  ASSERT_TRUE(QDKeyboard1()->Enabled());
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));

  // Add "Việt Nam", typed as letters and accent digits.
  Dialogs.Answer([](QWidget* w) {
    auto* d = qobject_cast<TCDAddWordDlg*>(w);
    ASSERT_NE(d, nullptr);
    d->SongName->clear();
    d->SongName->setFocus();
    QTest::keyClicks(d->SongName, "Vie65t Nam");
    EXPECT_EQ(d->SongName->text(), QString::fromUtf8("Việt Nam"));
    d->OKBtn->click();
  });
  Button("AddButton")->click();
  const int added = WordList()->ItemIndex();
  ASSERT_GE(added, 0);
  EXPECT_EQ(WordAt(added), QString::fromUtf8("Việt Nam"));
  EXPECT_EQ(Panel4()->text(), QString::fromUtf8("Việt Nam"));

  // Write its definition in the editor, in Edit mode, where the keyboard types the
  // two-byte set.
  Button("EditButton")->click();
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  Editor()->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(Action("VNI2bytes1")->isChecked());
  QTest::keyClicks(Editor(), "d9a61t nu7o71c");
  EXPECT_EQ(Editor()->toPlainText(), QString::fromUtf8("đất nước"));
  EXPECT_EQ(StatusPanel(1)->text(), "Modified");
  Dialogs.Answer("Yes");
  Button("SaveButton")->click();
  ClickRow(0);
  ClickRow(WordList()->ItemCount() - 1);
  int row = FindWordRow(QString::fromUtf8("Việt Nam"));
  ClickRow(row);
  EXPECT_EQ(Editor()->toPlainText(), QString::fromUtf8("đất nước"));

  // Rename, delete, and bring it back.
  Dialogs.Answer([](QWidget* w) {
    auto* d = qobject_cast<TCDAddWordDlg*>(w);
    ASSERT_NE(d, nullptr);
    d->SongName->selectAll();
    QTest::keyClicks(d->SongName, "que6 hu7o7ng");
    d->OKBtn->click();
  });
  Button("RenameButton")->click();
  row = FindWordRow(QString::fromUtf8("quê hương"));
  ASSERT_GE(row, 0);
  EXPECT_EQ(WordList()->ItemIndex(), row);
  EXPECT_EQ(Editor()->toPlainText(), QString::fromUtf8("đất nước"));
  Dialogs.Answer("Yes");
  Button("DeleteButton")->click();
  EXPECT_LT(FindWordRow(QString::fromUtf8("quê hương")), 0);
  Dialogs.Answer([](QWidget* w) {
    auto* u = qobject_cast<TUndForm*>(w);
    ASSERT_NE(u, nullptr);
    // The newest deletion is the last row.
    u->WordList->SetItemIndex(u->WordList->ItemCount() - 1);
    EXPECT_EQ(u->WordListGetItem(u->WordList->ItemIndex()), QString::fromUtf8("quê hương"));
    u->Button3->click();
    u->Button2->click();
  });
  Action("Undelete1")->trigger();
  row = FindWordRow(QString::fromUtf8("quê hương"));
  ASSERT_GE(row, 0);
  ClickRow(row);
  EXPECT_EQ(Editor()->toPlainText(), QString::fromUtf8("đất nước"));

  // Attach a file and save it out again.
  QTemporaryDir files;
  const QString source = files.filePath("poem.txt");
  {
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Quê hương là chùm khế ngọt\n");
  }
  auto chooseFile = [](const QString& path) {
    return [path](QWidget* w) {
      auto* d = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(d, nullptr);
      d->selectFile(path);
      static_cast<QDialog*>(d)->accept();
    };
  };
  Dialogs.Answer(chooseFile(source));
  Dialogs.Answer("OK");
  Action("ImportAttachmen1")->trigger();
  EXPECT_EQ(Dialogs.LastText(), "Successful!");
  const QString saved = files.filePath("again.txt");
  Dialogs.Answer(chooseFile(saved));
  OpenMenu("ToolsMenu");  // as opening the menu does
  Action("Exportattachments1")->trigger();
  QFile copy(saved);
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), QByteArray("Quê hương là chùm khế ngọt\n"));

  // Set a password, reopen, and answer the prompt.
  Dialogs.Answer([](QWidget* w) {
    auto* d = qobject_cast<TPasswordDlg*>(w);
    ASSERT_NE(d, nullptr);
    d->NewPassword->setText(QString::fromUtf8("mật"));
    d->ConfirmNewPassword->setText(QString::fromUtf8("mật"));
    ASSERT_TRUE(d->BtnOK->isEnabled());
    d->BtnOK->click();
  });
  Action("Changepassword1")->trigger();
  Close();
  CloseDictionary();
  Dialogs.Answer([](QWidget* w) {
    auto* p = w->findChild<QLineEdit*>("Password");
    ASSERT_NE(p, nullptr);
    p->setText(QString::fromUtf8("mật"));
    ASSERT_TRUE(TModalAnswerer::Click(w, "OK"));
  });
  Start();
  ASSERT_TRUE(Session().Access());

  // Pattern search.
  TWordsPattern::SetYieldInterval(0);
  Action("SelectWords1")->trigger();
  TWordsPattern* pattern = TWordsPattern::Current();
  ASSERT_NE(pattern, nullptr);
  pattern->Edit1->setText(QString::fromUtf8("qu* h*"));
  pattern->BitBtn1->click();
  ASSERT_TRUE(WaitFor([pattern] { return !pattern->Scanning(); }));
  ASSERT_EQ(pattern->ResultCount(), 1);
  EXPECT_EQ(WordAt(pattern->Result(0)), QString::fromUtf8("quê hương"));
  pattern->OnSelectEntry(pattern->Result(0));
  EXPECT_EQ(Panel4()->text(), QString::fromUtf8("quê hương"));

  // Quit, and check the files.
  Action("FileExitItem")->trigger();
  Form.reset();
  QProcess check;
  const QString folder = Root.filePath(QString::fromStdString("+" + ToDigitForm(*QStringToVni("Nhật ký"))));
  check.start(QCoreApplication::applicationDirPath() + "/tudien-tool", {"check", folder});
  ASSERT_TRUE(check.waitForFinished(30000));
  EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString()
                                 << check.readAllStandardError().toStdString();
}

}  // namespace
}  // namespace tudien::test
