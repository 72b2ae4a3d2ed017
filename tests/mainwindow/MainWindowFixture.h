// A program folder of its own for each test: dictionaries, settings and instance marks
// in a temporary folder, and the main window built on it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QTest>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>

#include "ModalAnswerer.h"
#include "mainwindow/roder.h"
#include "widgets/RichEdit.h"
#include "platform/GlobalAtom.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "search/SearchIndex.h"
#include "store/dictools.h"
#include "vietnamese/Collation.h"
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

  // A click on the word's row of the list.
  void Choose(const QString& word) {
    const int row = FindWordRow(word);
    ASSERT_GE(row, 0) << word.toStdString();
    const QModelIndex index = Form->WordList->Model()->index(row);
    Form->WordList->scrollTo(index);
    QTest::mouseClick(Form->WordList->viewport(), Qt::LeftButton, {}, Form->WordList->visualRect(index).center());
    ASSERT_EQ(Form->CurrentEntry, row) << word.toStdString();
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
