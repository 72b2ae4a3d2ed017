#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "MainWindowFixture.h"
#include "dialogs/CdAdd.h"
#include "dialogs/Choicef.h"
#include "dialogs/Passwordf.h"
#include "dialogs/WordsPatternf.h"
#include "widgets/WordListBox.h"

namespace tudien::test {
namespace {

class CommandsTest : public MainWindowTest {
 protected:
  void Open(const std::vector<std::pair<QString, QString>>& entries) {
    MakeDictionary("Lệnh", entries);
    UseDictionary("Lệnh");
    Start();
  }
  // The entry name dialog answered with a text typed as is.
  void AnswerName(const QString& name, const char* button = "OKBtn") {
    Dialogs.Answer([name, button](QWidget* w) {
      auto* d = qobject_cast<TCDAddWordDlg*>(w);
      ASSERT_NE(d, nullptr);
      d->SongName->setText(name);
      ASSERT_TRUE(TModalAnswerer::Click(d, button));
    });
  }
  std::vector<QString> Words() {
    std::vector<QString> words;
    for (int i = 0; i < EntryCount(); ++i) words.push_back(WordAt(i));
    return words;
  }
};

TEST_F(CommandsTest, AddNormalisesSpacesAndShowsTheNewEntry) {
  Open({{"ba", ""}, {"ca", ""}});
  AnswerName(QString::fromUtf8("  an   toàn "));
  Form->AddButton->click();
  EXPECT_EQ(Words(), (std::vector<QString>{QString::fromUtf8("an toàn"), "ba", "ca"}));
  EXPECT_EQ(Form->WordList->ItemIndex(), 0);
  EXPECT_EQ(Form->CurrentEntry, 0);
  EXPECT_EQ(Form->Panel4->text(), QString::fromUtf8("an toàn"));
  EXPECT_EQ(Form->StatusBar1->text(), "1 / 3");
  // The dialog keeps its text; the same word again is refused.
  Dialogs.Answer([](QWidget* w) {
    auto* d = qobject_cast<TCDAddWordDlg*>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->SongName->text(), QString::fromUtf8("an toàn"));
    d->OKBtn->click();
  });
  Dialogs.Answer("OK");
  Form->AddButtonClick();
  EXPECT_EQ(Dialogs.LastText(), "Add unsuccessful!");
  EXPECT_EQ(EntryCount(), 3);
}

TEST_F(CommandsTest, RenameKeepsTheTextAndRefusesAnExistingWord) {
  Open({{"ba", "*ba.\r\n"}, {"ca", ""}, {"da", ""}});
  AnswerName("zed");
  Form->RenameButtonClick();
  EXPECT_EQ(Words(), (std::vector<QString>{"ca", "da", "zed"}));
  EXPECT_EQ(Form->WordList->ItemIndex(), 2);
  EXPECT_TRUE(Form->Editor->toPlainText().contains("*ba."));
  AnswerName("ca");
  Dialogs.Answer("OK");
  Form->RenameButtonClick();
  EXPECT_EQ(Dialogs.LastText(), "Add unsuccessful!");
  EXPECT_EQ(Words(), (std::vector<QString>{"ca", "da", "zed"}));
}

TEST_F(CommandsTest, DeletingTheLastAndTheOnlyEntry) {
  Open({{"a", ""}, {"b", ""}, {"c", ""}});
  Form->WordList->SetItemIndex(2);
  Dialogs.Answer("Yes");
  Form->DeleteButtonClick();
  EXPECT_EQ(Dialogs.LastText(), "Are you sure want to delete \"c\" ?");
  EXPECT_EQ(Words(), (std::vector<QString>{"a", "b"}));
  EXPECT_EQ(Form->WordList->ItemIndex(), 1);
  EXPECT_EQ(Form->Panel4->text(), "b");
  Form->ToolsMenuClick();
  EXPECT_TRUE(Form->Undelete1->isEnabled());
  // No keeps it.
  Dialogs.Answer("No");
  Form->DeleteButtonClick();
  EXPECT_EQ(EntryCount(), 2);
  for (int i = 0; i < 2; ++i) {
    Dialogs.Answer("Yes");
    Form->DeleteButtonClick();
  }
  EXPECT_EQ(EntryCount(), 0);
  EXPECT_EQ(Form->WordList->ItemCount(), 0);
  EXPECT_TRUE(Form->Editor->toPlainText().isEmpty());
  EXPECT_TRUE(Form->Panel4->text().isEmpty());
  EXPECT_EQ(Form->StatusBar1->text(), "0 / 0");
  EXPECT_FALSE(Form->DeleteButton->isEnabled());
}

TEST_F(CommandsTest, UndeleteFollowsTheFreeListAndPendingChanges) {
  Open({{"a", ""}, {"b", ""}});
  Form->ToolsMenuClick();
  EXPECT_FALSE(Form->Undelete1->isEnabled());
  Dialogs.Answer("Yes");
  Form->DeleteButtonClick();
  Form->ToolsMenuClick();
  EXPECT_TRUE(Form->Undelete1->isEnabled());
  Form->Editor->insertPlainText("pending");
  Form->ToolsMenuClick();
  EXPECT_FALSE(Form->Undelete1->isEnabled());
}

TEST_F(CommandsTest, AnEmptyPasswordRemovesIt) {
  MakeDictionary("Khóa", {{"a", ""}}, "bí");
  UseDictionary("Khóa");
  Dialogs.Answer([](QWidget* w) {
    auto* p = w->findChild<QLineEdit*>("Password");
    ASSERT_NE(p, nullptr);
    p->setText(QString::fromUtf8("bí"));
    ASSERT_TRUE(TModalAnswerer::Click(w, "OK"));
  });
  Start();
  ASSERT_TRUE(Form->DictionaryAccess);
  Dialogs.Answer([](QWidget* w) {
    auto* d = qobject_cast<TPasswordDlg*>(w);
    ASSERT_NE(d, nullptr);
    d->OldPassword->setText(QString::fromUtf8("bí"));
    ASSERT_TRUE(d->BtnOK->isEnabled());
    d->BtnOK->click();
  });
  Form->Changepassword1Click();
  Close();
  CloseDictionary();
  Start();  // no prompt any more
  EXPECT_TRUE(Form->DictionaryAccess);
}

TEST_F(CommandsTest, SwitchingDictionaries) {
  MakeDictionary("Một", {{"a", ""}});
  MakeDictionary("Hai", {{"b", ""}, {"c", ""}});
  UseDictionary("Một");
  Start();
  Form->setGeometry(70, 80, 500, 300);
  Form->Selectwords1Click();
  ASSERT_NE(TWordsPattern::Current(), nullptr);
  auto pick = [](const QString& name) {
    return [name](QWidget* w) {
      auto* shelf = qobject_cast<TChoiceForm*>(w);
      ASSERT_NE(shelf, nullptr);
      auto found = shelf->ListBox1->findItems(name, Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1) << name.toStdString();
      shelf->ListBox1->setCurrentItem(found.front());
      shelf->BtnSelect->click();
    };
  };
  Dialogs.Answer(pick("Hai"));
  Form->OpenDictionary1Click();
  EXPECT_EQ(Form->windowTitle(), "Hai");
  EXPECT_EQ(Form->WordList->ItemCount(), 2);
  EXPECT_EQ(Form->Panel4->text(), "b");
  EXPECT_EQ(TWordsPattern::Current(), nullptr);  // the switch closed the pattern window
  EXPECT_TRUE(Form->SelectWords1->isEnabled());
  // The old dictionary's settings were written before the switch.
  EXPECT_EQ(Setting(*QStringToVni("Một"), "Left"), "70");
  EXPECT_EQ(Setting("Options", "Dictionary"), *QStringToVni("Một"));

  // A dictionary that cannot be opened: an empty window named after it.
  std::filesystem::remove(Root.filePath(QString::fromStdString("+" + ToDigitForm(*QStringToVni("Một")) + "/qdattach.dic")).toStdString());
  Dialogs.Answer(pick("Một"));
  Dialogs.Answer("OK");
  Form->OpenDictionary1Click();
  EXPECT_EQ(Dialogs.LastText(), QString::fromUtf8("\"Một\" not found"));
  EXPECT_EQ(Form->windowTitle(), QString::fromUtf8("Một"));
  EXPECT_EQ(Form->WordList->ItemCount(), 0);
  EXPECT_FALSE(Form->AddButton->isEnabled());
}

TEST_F(CommandsTest, ShelfClosedWithoutALineKeepsTheDictionary) {
  Open({{"a", ""}});
  Dialogs.Answer([](QWidget* w) { ASSERT_TRUE(TModalAnswerer::Click(w, "BtnClose")); });
  Form->OpenDictionary1Click();
  EXPECT_TRUE(DictionaryIsOpen());
  EXPECT_EQ(Form->WordList->ItemCount(), 1);
  EXPECT_EQ(Form->windowTitle(), QString::fromUtf8("Lệnh"));
}

TEST_F(CommandsTest, AttachmentInAndOut) {
  Open({{"a", ""}, {"b", ""}});
  QTemporaryDir files;
  const QString source = files.filePath("note.txt");
  QFile f(source);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("attached bytes");
  f.close();
  Dialogs.Answer([source](QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(d, nullptr);
    d->selectFile(source);
    static_cast<QDialog*>(d)->accept();
  });
  Dialogs.Answer("OK");
  Form->ImportAttachmen1Click();
  EXPECT_EQ(Dialogs.LastText(), "Successful!");
  ASSERT_NE(AttachmentName(0), nullptr);
  Form->ToolsMenuClick();
  EXPECT_TRUE(Form->Exportattachments1->isEnabled());

  const QString target = files.filePath("out.txt");
  Dialogs.Answer([target](QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(d, nullptr);
    d->selectFile(target);
    static_cast<QDialog*>(d)->accept();
  });
  Form->Exportattachments1Click();
  QFile out(target);
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  EXPECT_EQ(out.readAll(), "attached bytes");
}

TEST_F(CommandsTest, OriginalRestore) {
  MakeDictionary("Gốc", {});
  std::string folder = ToDigitForm(*QStringToVni("Gốc"));
  ASSERT_TRUE(OpenDictionary(folder));
  std::vector<TImportSkipped> skipped;
  ASSERT_TRUE(ImportEntries({{"a", "*original.\r\n", true}}, skipped));
  ASSERT_TRUE(WriteEntryText(0, "*edited.\r\n"));
  CloseDictionary();
  UseDictionary("Gốc");
  Start();
  Form->ToolsMenuClick();
  ASSERT_TRUE(Form->RecoverData1->isEnabled());
  EXPECT_TRUE(Form->Editor->toPlainText().contains("edited"));
  Dialogs.Answer("Yes");
  Form->RecoverData1Click();
  EXPECT_EQ(Dialogs.LastText(), "Are you sure want to restore data in \"a\" to the original version?");
  EXPECT_TRUE(Form->Editor->toPlainText().contains("original"));
  Form->ToolsMenuClick();
  EXPECT_FALSE(Form->RecoverData1->isEnabled());
}

TEST_F(CommandsTest, PatternSearchSelectsInTheList) {
  Open({{"ab", ""}, {"abc", ""}, {"b", ""}});
  Form->Selectwords1Click();
  TWordsPattern* w = TWordsPattern::Current();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(Form->SelectWords1->isEnabled());
  w->OnSelectEntry(1);
  EXPECT_EQ(Form->WordList->ItemIndex(), 1);
  EXPECT_EQ(Form->Panel4->text(), "abc");
  w->close();
  QApplication::processEvents();
  EXPECT_TRUE(Form->SelectWords1->isEnabled());
}

}  // namespace
}  // namespace tudien::test
