// A program folder of its own for each test: dictionaries, settings and instance marks
// in a temporary folder, and the main window built on it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <memory>

#include "ModalAnswerer.h"
#include "dialogs/Choicef.h"
#include "mainwindow/DictionarySession.h"
#include "mainwindow/Fntcblst.h"
#include "mainwindow/RulerParts.h"
#include "mainwindow/roder.h"
#include "platform/GlobalAtom.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "search/SearchIndex.h"
#include "store/dictools.h"
#include "vietnamese/Collation.h"
#include "widgets/QDKeyboard.h"
#include "widgets/RichEdit.h"
#include "widgets/VniText.h"
#include "widgets/WordListBox.h"

namespace tudien::test {

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Root.isValid());
    SetProgramFolder(Root.path().toStdString());
    SetSettingsFileName(Root.filePath("tudien.ini").toStdString());
    SetAtomFolder(Root.filePath("atoms").toStdString());
    // The search index of a test's dictionary stays in its folder.
    search::SetCacheFolder(Root.filePath("cache").toStdString());
    QCoreApplication::setApplicationName("tudien-test");
  }
  void TearDown() override {
    Form.reset();
    CloseDictionary();
    SetProgramFolder("");
    SetSettingsFileName("");
    SetAtomFolder("");
    search::SetCacheFolder("");
  }

  // A dictionary named in Unicode, with entries given as (word, marked text) in Unicode.
  void MakeDictionary(const QString& name, const std::vector<std::pair<QString, QString>>& entries,
                      const QString& password = {}) {
    std::string bytes = *QStringToVni(name);
    std::string folderName = ToDigitForm(bytes);
    std::string folder = Root.filePath(QString::fromStdString("+" + folderName)).toStdString() + "/";
    std::filesystem::create_directory(folder);
    ASSERT_TRUE(CreateDictionaryFiles(folder, bytes));
    ASSERT_TRUE(OpenDictionary(folderName));
    for (const auto& [word, text] : entries) {
      int index = -1;
      ASSERT_TRUE(AddEntry(*QStringToVni(word), index)) << word.toStdString();
      if (!text.isEmpty()) {
        // Rich text is 7-bit and stored as it stands: its braces have no byte of their own
        // in the one-byte code.
        const bool rich = text.startsWith("{\\rtf", Qt::CaseInsensitive);
        const std::optional<std::string> bytes = rich ? std::optional(text.toStdString()) : QStringToVni(text);
        ASSERT_TRUE(bytes) << text.toStdString();
        ASSERT_TRUE(WriteEntryText(index, *bytes));
      }
    }
    if (!password.isEmpty()) {
      ASSERT_TRUE(WritePassword(*QStringToVni(password)));
    }
    CloseDictionary();
  }

  // The real tool, as another program: its standard output; it must succeed.
  QString Tool(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + "/tudien-tool", args);
    EXPECT_TRUE(p.waitForStarted());
    p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
  }

  void SetSetting(const std::string& section, const std::string& key, const std::string& value) {
    TIniFile ini(SettingsFileName());
    ini.WriteString(section, key, value);
  }
  std::string Setting(const std::string& section, const std::string& key) {
    TIniFile ini(SettingsFileName());
    return ini.ReadString(section, key, "<none>");
  }
  void UseDictionary(const QString& name) { SetSetting("Options", "Dictionary", *QStringToVni(name)); }

  // Builds the main window as the program does and shows it.
  void Start() {
    Form = std::make_unique<TCDDatForm>();
    Form->show();
    QApplication::processEvents();
  }
  void Close() {
    Form->close();
    Form.reset();
  }
  // Edit mode on, as the user turns it on with the tool bar's button.
  void EditMode() {
    QToolButton* edit = Form->findChild<QToolButton*>("EditButton");
    ASSERT_NE(edit, nullptr);
    // Without an entry there is nothing to edit, and the button is off.
    if (!edit->isEnabled()) return;
    if (!edit->isChecked()) edit->click();
    ASSERT_TRUE(edit->isChecked());
  }

  // The window's parts as the user finds them: by name.
  template <class T>
  T* Part(const char* name) const {
    T* part = Form->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(part, nullptr) << name;
    return part;
  }
  QLineEdit* Edit1() const { return Part<QLineEdit>("Edit1"); }  // the search box
  TVirtualListBox* WordList() const { return Part<TVirtualListBox>("WordList"); }
  TRichEdit* Editor() const { return Part<TRichEdit>("Editor"); }
  QLabel* Panel4() const { return Part<QLabel>("Panel4"); }          // the entry's title
  QLabel* StatusBar1() const { return Part<QLabel>("StatusBar1"); }  // the entry counter
  QStatusBar* StatusBar() const { return Part<QStatusBar>("StatusBar"); }
  // The caret's place (or the search box's label), the modified mark, a spare.
  QLabel* StatusPanel(int i) const {
    static const char* const names[] = {"CaretPanel", "ModifiedPanel", "SparePanel"};
    return Part<QLabel>(names[i]);
  }
  QWidget* Panel1() const { return Part<QWidget>("Panel1"); }  // the list's side
  QWidget* Panel2() const { return Part<QWidget>("Panel2"); }  // the search box's place
  QToolBar* ToolBar() const { return Part<QToolBar>("ToolBar"); }
  TFontComboBox* FontName() const { return Part<TFontComboBox>("FontName"); }
  QLineEdit* FontSize() const { return Part<QLineEdit>("FontSize"); }
  TUpDown* UpDown1() const { return Part<TUpDown>("UpDown1"); }
  QWidget* Ruler() const { return Part<QWidget>("Ruler"); }
  TRulerMarker* FirstInd() const { return Part<TRulerMarker>("FirstInd"); }
  TRulerMarker* LeftInd() const { return Part<TRulerMarker>("LeftInd"); }
  TRulerMarker* RightInd() const { return Part<TRulerMarker>("RightInd"); }
  TQDKeyboard* QDKeyboard1() const { return Part<TQDKeyboard>("QDKeyboard1"); }
  QToolButton* Button(const char* name) const { return Part<QToolButton>(name); }
  QAction* Action(const char* name) const { return Part<QAction>(name); }
  QMenu* Menu(const char* name) const { return Part<QMenu>(name); }
  // The suggestions under the search box.
  QAbstractItemView* Popup() const { return Part<QCompleter>("LooseSuggestions")->popup(); }
  // The dictionary the window shows, as it observes it.
  const TDictionarySession& Session() const { return Form->Session(); }

  // The next book shelf is answered with a click on the dictionary's line, then on Select.
  void PickOnShelf(const QString& name) {
    Dialogs.Answer([name](QWidget* w) {
      auto* shelf = qobject_cast<TChoiceForm*>(w);
      ASSERT_NE(shelf, nullptr);
      auto found = shelf->ListBox1->findItems(name, Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1) << name.toStdString();
      shelf->ListBox1->setCurrentItem(found.front());
      shelf->BtnSelect->click();
    });
  }

  // Opens the menu as the menu bar does, which brings its commands up to date, and
  // closes it again.
  void OpenMenu(const char* name) {
    QMenu* menu = Menu(name);
    ASSERT_NE(menu, nullptr);
    menu->popup(Form->mapToGlobal(QPoint(0, 0)));
    QApplication::processEvents();
    menu->hide();
  }

  // The entry whose text the view shows, by the word in its title; -1 for none.
  int ShownEntry() {
    const QString title = Panel4()->text();
    if (title.isEmpty()) return -1;
    const int selected = WordList()->ItemIndex();
    return selected >= 0 && WordAt(selected) == title ? selected : FindWordRow(title);
  }

  // A click on the row of the list, scrolled into view first.
  void ClickRow(int row) {
    const QModelIndex index = WordList()->Model()->index(row);
    WordList()->scrollTo(index);
    QTest::mouseClick(WordList()->viewport(), Qt::LeftButton, {}, WordList()->visualRect(index).center());
  }
  // A click on the word's row of the list.
  void Choose(const QString& word) {
    const int row = FindWordRow(word);
    ASSERT_GE(row, 0) << word.toStdString();
    ClickRow(row);
    ASSERT_EQ(ShownEntry(), row) << word.toStdString();
  }
  int FindWordRow(const QString& word) {
    for (int i = 0; i < EntryCount(); ++i)
      if (WordAt(i) == word) return i;
    return -1;
  }
  QString WordAt(int row) {
    const char* w = ReadWord(row);
    return w ? VniToQString(w) : QString();
  }

  QTemporaryDir Root;
  TModalAnswerer Dialogs;
  std::unique_ptr<TCDDatForm> Form;
};

}  // namespace tudien::test
