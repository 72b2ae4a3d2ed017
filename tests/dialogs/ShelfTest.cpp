/*
 * Tests the book shelf (TChoiceForm), the new-name dialog, ChooseDictionary and
 * AskNewDictionaryName in a program folder made fresh for each test. SetUp makes a temporary root
 * with a program folder and points the program folder and settings file there. It then makes two
 * dictionaries, "+abc" and "+a16" (shown as ấ), a plain folder xyz and a plain file "+file". Each
 * modal dialog the code opens is answered in order by TScriptedModals, whose Seen list gives the
 * titles and texts checked afterwards. A dictionary folder is "+" followed by the digit form of
 * its name, so the shelf shows FromDigitForm of the folder unless the dictionary was made with
 * another name.
 */
#include <stdlib.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <filesystem>
#include <fstream>

#include "ScriptedModals.h"
#include "dialogs/Choicef.h"
#include "dialogs/CreateDicf.h"
#include "platform/ProgramFolder.h"
#include "store/dictools.h"
#include "vietnamese/Collation.h"
#include "widgets/QDKeyboard.h"
#include "widgets/VniText.h"

namespace tudien {
namespace {

namespace fs = std::filesystem;
using test::TScriptedModals;

// Gives the one-byte bytes that LineName, SelectedName and ChooseDictionary return for a name
// shown in Unicode.
std::string Vni(const QString& text) { return QStringToVni(text).value(); }

// A program folder holding the dictionaries +abc and +a16 (ấ), the plain folder xyz and a
// plain file +file.
class Shelf : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX of the buffer in place and returns it, so each test gets its own
    // root.
    std::string pattern = (fs::temp_directory_path() / "tudien-shelf-XXXXXX").string();
    Root = mkdtemp(pattern.data());
    Program = Root + "/program";
    fs::create_directory(Program);
    SetProgramFolder(Program);
    // TearDown sets both back to empty, so no test leaves the code pointing at a removed folder.
    SetSettingsFileName(Program + "/tudien.ini");
    MakeDictionary("abc");
    MakeDictionary("a16");
    fs::create_directory(Program + "/xyz");
    std::ofstream(Program + "/+file") << "not a dictionary";
  }
  void TearDown() override {
    // Some tests open a dictionary; it is closed before its folder is removed.
    CloseDictionary();
    SetProgramFolder("");
    SetSettingsFileName("");
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing inside TearDown.
    fs::remove_all(Root, ec);
  }

  void MakeDictionary(const std::string& folder) {
    ASSERT_TRUE(fs::create_directory(Program + "/+" + folder));
    // The dictionary is made with the name its folder reads back as, so "a16" gets a name shown as
    // ấ.
    ASSERT_TRUE(CreateDictionaryFiles(Program + "/+" + folder + "/", FromDigitForm(folder)));
  }
  bool Exists(const std::string& name) const { return fs::exists(Program + "/" + name); }

  std::unique_ptr<TChoiceForm> Open(const std::string& current = {}) {
    // current is the dictionary open in the main window, which the shelf will neither rename nor
    // remove.
    return std::make_unique<TChoiceForm>(nullptr, current);
  }
  static QStringList Lines(const TChoiceForm& shelf) {
    QStringList lines;
    for (int i = 0; i < shelf.ListBox1->count(); ++i) lines << shelf.ListBox1->item(i)->text();
    return lines;
  }
  // The name dialog answered with a typed name.
  static void TypeName(TScriptedModals& modals, const QString& name, QString* caption = nullptr,
                       QString* shown = nullptr) {
    // Queues an answer for the next modal: it records the caption and the text shown before typing
    // the name, then ends the dialog with OK.
    modals.Answer([=](QDialog& dialog) {
      auto& names = dynamic_cast<TCreateDicDlg&>(dialog);
      if (caption) *caption = names.windowTitle();
      if (shown) *shown = names.DicName->text();
      names.DicName->setText(name);
      names.OKBtn->click();
      return names.result();
    });
  }

  std::string Root, Program;
};

// Only folders starting with "+" that hold a dictionary are listed, so xyz and "+file" are left
// out; row 0 is selected when the shelf opens.
TEST_F(Shelf, ListsTheDictionaryFoldersInTheirShownForm) {
  auto shelf = Open();
  EXPECT_EQ(shelf->windowTitle(), "Book Shelf");
  EXPECT_EQ(shelf->size(), QSize(292, 262));
  EXPECT_EQ(shelf->ListBox1->geometry(), QRect(8, 30, 185, 222));
  EXPECT_EQ(Lines(*shelf), QStringList({"abc", QString::fromUtf8("ấ")}));
  EXPECT_EQ(shelf->LineName(1), Vni(QString::fromUtf8("ấ")));
  EXPECT_EQ(shelf->LineFolder(1), "+a16");
  EXPECT_EQ(shelf->ListBox1->currentRow(), 0);
  EXPECT_TRUE(shelf->BtnSelect->isEnabled());
  EXPECT_EQ(shelf->SelectedName(), "abc");
}

// A dictionary made with a name its folder holds only in part (tudien-tool create
// +Devil "Devil's Dictionary") shows the name it was made with, and opens by its folder.
TEST_F(Shelf, ADictionaryShowsTheNameItWasMadeWith) {
  ASSERT_TRUE(fs::create_directory(Program + "/+Devil"));
  ASSERT_TRUE(CreateDictionaryFiles(Program + "/+Devil/", "Devil's Dictionary"));
  auto shelf = Open();
  const QStringList lines = Lines(*shelf);
  // The listed text is the name given at creation, not the folder's digit form, yet LineName and
  // LineFolder still come from the folder.
  ASSERT_TRUE(lines.contains("Devil's Dictionary")) << lines.join(" | ").toStdString();
  const int row = static_cast<int>(lines.indexOf("Devil's Dictionary"));
  EXPECT_EQ(shelf->LineName(row), "Devil");
  EXPECT_EQ(shelf->LineFolder(row), "+Devil");
}

// A long name offered for a new dictionary (an import's title) shows whole in its box,
// the dialog on the screen and its buttons inside it.
TEST_F(Shelf, ALongOfferedNameShowsWhole) {
  const QString offered = "The Collaborative International Dictionary of English, Webster and WordNet";
  TScriptedModals modals;
  modals.Answer([&](QDialog& dialog) {
    auto& names = dynamic_cast<TCreateDicDlg&>(dialog);
    EXPECT_EQ(names.DicName->text(), offered);
    const QRect text = names.DicName->rect().marginsRemoved(names.DicName->textMargins());
    // Whole, unless it would take more than half the screen.
    const int screen = QGuiApplication::primaryScreen()->availableGeometry().width();
    // The check passes if the whole name fits, or if the dialog has already reached half the
    // screen width and the text may be cut.
    EXPECT_TRUE(text.width() >= names.DicName->fontMetrics().horizontalAdvance(offered) || names.width() >= screen / 2)
        << text.width() << " of " << names.width();
    EXPECT_GT(names.DicName->width(), 300);
    EXPECT_TRUE(names.rect().contains(names.DicName->geometry()));
    EXPECT_TRUE(names.rect().contains(names.CancelBtn->geometry()));
    EXPECT_LE(names.width(), QGuiApplication::primaryScreen()->availableGeometry().width());
    names.OKBtn->click();
    return names.result();
  });
  // The accepted text is handed back in the one-byte form, matching the offered bytes.
  EXPECT_EQ(AskNewDictionaryName(nullptr, "Import", Vni(offered)), Vni(offered));
}

TEST_F(Shelf, AnEmptyShelfChoosesNothingEvenWithOk) {
  fs::remove_all(Program + "/+abc");
  fs::remove_all(Program + "/+a16");
  auto shelf = Open();
  EXPECT_EQ(shelf->LineCount(), 0);
  EXPECT_FALSE(shelf->BtnSelect->isEnabled());

  TScriptedModals modals;
  modals.Answer([](QDialog& dialog) {
    // The double click accepts the dialog, yet ChooseDictionary still gives nothing because no
    // line exists.
    static_cast<TChoiceForm&>(dialog).ListBox1DblClick();  // a double click on the empty list is OK
    return dialog.result();
  });
  EXPECT_EQ(ChooseDictionary(nullptr, "test"), std::nullopt);
}

TEST_F(Shelf, ChooseDictionaryGivesTheSelectedLineOrNothing) {
  const struct {
    const char* Case;
    std::function<int(QDialog&)> Answer;
    std::optional<std::string> Chosen;
  } cases[] = {
      {"Select on line 0",
       [](QDialog& d) {
         static_cast<TChoiceForm&>(d).BtnSelect->click();
         return d.result();
       },
       "abc"},
      {"line 1 chosen",
       [](QDialog& d) {
         auto& shelf = static_cast<TChoiceForm&>(d);
         shelf.ListBox1->setCurrentRow(1);
         shelf.BtnSelect->click();
         return d.result();
       },
       Vni(QString::fromUtf8("ấ"))},
      {"Close",
       [](QDialog& d) {
         static_cast<TChoiceForm&>(d).BtnClose->click();
         return d.result();
       },
       std::nullopt},
      {"OK with no line selected",
       [](QDialog& d) {
         auto& shelf = static_cast<TChoiceForm&>(d);
         shelf.ListBox1->clearSelection();
         EXPECT_FALSE(shelf.BtnSelect->isEnabled());
         // accept() gets past the disabled Select button; with no line selected the result is
         // still nothing.
         shelf.accept();
         return d.result();
       },
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    TScriptedModals modals;
    modals.Answer(c.Answer);
    // A fresh TScriptedModals per case means each case must see exactly one dialog, or the
    // destructor or Run fails.
    EXPECT_EQ(ChooseDictionary(nullptr, "abc"), c.Chosen);
  }
}

TEST_F(Shelf, AddCreatesTheFolderAndItsFilesAndKeepsTheSelection) {
  auto shelf = Open();
  TScriptedModals modals;
  QString caption;
  TypeName(modals, QString::fromUtf8("Tiếng Việt"), &caption);
  shelf->BtnAddClick();
  EXPECT_EQ(caption, "Create New Dictionary");
  EXPECT_TRUE(modals.Seen().size() == 1);
  EXPECT_EQ(Lines(*shelf).back(), QString::fromUtf8("Tiếng Việt"));
  // The new line is added at the end of the list and the selection stays on row 0.
  EXPECT_EQ(shelf->ListBox1->currentRow(), 0);
  for (const char* file : {"qdidx.dic", "qddat.dic", "qduser.dic", "qditem.dic", "qdanot.dic", "qdfree.dic", "qdattach.dic"})
    EXPECT_TRUE(Exists(std::string("+Tie16ng Vie56t/") + file)) << file;
  EXPECT_TRUE(OpenDictionary("Tie16ng Vie56t"));
  EXPECT_EQ(EntryCount(), 0);
  // A shelf opened afterwards lists the new dictionary from disk.
  EXPECT_EQ(Lines(*Open()).size(), 3);
}

TEST_F(Shelf, AddingAnExistingNameSaysItCannotCreate) {
  auto shelf = Open();
  TScriptedModals modals;
  TypeName(modals, "abc");
  modals.Answer("OK");
  shelf->BtnAddClick();
  // Two dialogs were seen: the name dialog, then the warning answered with OK.
  ASSERT_EQ(modals.Seen().size(), 2u);
  EXPECT_EQ(modals.Seen()[1].Title, "Warning");
  EXPECT_EQ(modals.Seen()[1].Text,
            "Can not create the dictionary \"abc\"\nThe shelf holds a dictionary of that name already.");
  EXPECT_EQ(shelf->LineCount(), 2);
}

// Each refused name gets a warning and makes nothing. The names cover empty text, path separators,
// dot names, a 300-character name and a tab.
TEST_F(Shelf, NamesThatMakeNoFolderOfTheShelfAreRefused) {
  const std::string before = Root;
  const struct {
    QString Name;
    const char* Message;
  } cases[] = {
      {"", "Please type a name for the dictionary."},
      {"a/b", "The name \"a/b\" cannot be"},
      {"../../evil", "The name \"../../evil\" cannot be"},
      {"..", "The name \"..\" cannot be"},
      {".", "The name \".\" cannot be"},
      {"a\\b", "The name \"a\\b\" cannot be"},
      {QString("x").repeated(300), "The name \"xxx"},
      {QString("a\tb"), "The name \"a\tb\" cannot be"},
  };
  auto shelf = Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name.toStdString());
    TScriptedModals modals;
    TypeName(modals, c.Name);
    modals.Answer("OK");
    shelf->BtnAddClick();
    ASSERT_EQ(modals.Seen().size(), 2u);
    EXPECT_TRUE(modals.Seen()[1].Text.startsWith(c.Message)) << modals.Seen()[1].Text.toStdString();
    EXPECT_EQ(shelf->LineCount(), 2);
  }
  // Nothing was made anywhere: the program folder and the folder around it hold what they held.
  std::vector<std::string> names;
  // The program folder still holds its four entries, and the root holds only the program folder,
  // so no name such as "../../evil" escaped upward.
  for (const auto& e : fs::directory_iterator(Program)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"+a16", "+abc", "+file", "xyz"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(Root), fs::directory_iterator()), 1);
}

TEST_F(Shelf, ANameWhoseFolderReadsBackAsAnotherIsRefusedWithTheReason) {
  const struct {
    QString Typed, ReadBack;
  } cases[] = {{"Lop10", "Lop0"}, {"Tie16ng Vie65t", QString::fromUtf8("Tiếng Việt")}, {"Bo 2", "Bo "}};
  for (bool rename : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE((rename ? "rename " : "add ") + c.Typed.toStdString());
      auto shelf = Open();
      shelf->ListBox1->setCurrentRow(0);  // abc
      TScriptedModals modals;
      TypeName(modals, c.Typed);
      modals.Answer("OK");
      (rename ? shelf->BtnRename : shelf->BtnAdd)->click();
      ASSERT_EQ(modals.Seen().size(), 2u);
      EXPECT_EQ(modals.Seen()[1].Title, "Warning");
      EXPECT_TRUE(modals.Seen()[1].Text.startsWith("The name \"" + c.Typed +
                                                   "\" cannot be a dictionary name: the shelf would list its "
                                                   "folder as \"" + c.ReadBack + "\". In the folder name a digit"))
          << modals.Seen()[1].Text.toStdString();
      EXPECT_EQ(Lines(*shelf), QStringList({"abc", QString::fromUtf8("ấ")}));
      EXPECT_FALSE(Exists("+" + Vni(c.Typed)));
      EXPECT_TRUE(Exists("+abc"));
    }
  }
  // A number that leads the name reads back as itself.
  auto shelf = Open();
  TScriptedModals modals;
  // A number at the start of the name reads back unchanged, so it is accepted and no warning is
  // queued.
  TypeName(modals, "10 Lop");
  shelf->BtnAdd->click();
  EXPECT_EQ(Lines(*shelf), QStringList({"abc", QString::fromUtf8("ấ"), "10 Lop"}));
  EXPECT_TRUE(Exists("+10 Lop"));
}

TEST_F(Shelf, RenameMovesTheFolderOrFailsSilently) {
  const struct {
    const char* Case;
    QString NewName;
    std::string Current;  // the dictionary open in the main window
    bool Moved;
  } cases[] = {
      {"a new name", QString::fromUtf8("Việt"), "", true},
      {"the name of another dictionary", QString::fromUtf8("ấ"), "", false},
      {"the open dictionary", "other", "abc", false},
      {"the name of a plain folder taken off the shelf", "xyz", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    // Each case rebuilds the folder, since a case that moves "+abc" would break the next.
    TearDown();
    SetUp();
    if (!c.Current.empty()) {
      // OpenDictionary takes the folder's digit form, not the shown name.
      ASSERT_TRUE(OpenDictionary(ToDigitForm(c.Current)));
    }
    auto shelf = Open(c.Current);
    TScriptedModals modals;
    QString caption, shown;
    TypeName(modals, c.NewName, &caption, &shown);
    shelf->BtnRenameClick();
    EXPECT_EQ(caption, "Rename Dictionary Name");
    EXPECT_EQ(shown, "abc");
    // Renaming shows no message either way: a failure is seen only in the folders and the list.
    EXPECT_EQ(modals.Seen().size(), 1u);  // nothing else is shown, success or not
    const std::string target = DictionaryFolderName(Vni(c.NewName));
    EXPECT_EQ(Exists("+abc"), !c.Moved);
    if (c.Moved) {
      EXPECT_TRUE(Exists(target + "/qdidx.dic"));
      EXPECT_EQ(shelf->ListBox1->item(0)->text(), c.NewName);
      EXPECT_EQ(shelf->LineFolder(0), target);
      // The name it was made with goes too: listed again, the shelf shows the new one.
      EXPECT_TRUE(Lines(*Open()).contains(c.NewName)) << Lines(*Open()).join(" | ").toStdString();
    } else {
      EXPECT_EQ(shelf->ListBox1->item(0)->text(), "abc");
    }
    CloseDictionary();
  }
}

TEST_F(Shelf, RemoveAsksThenDropsThePlus) {
  {
    auto shelf = Open();
    TScriptedModals modals;
    modals.Answer("No");
    shelf->BtnDeleteClick();
    // Answering No leaves the folder and the list as they were.
    EXPECT_EQ(modals.LastText(), "Are you sure you want to delete the dictionary \"abc\" ?");
    EXPECT_EQ(modals.Seen().back().Title, "Confirm");
    EXPECT_TRUE(Exists("+abc"));
    EXPECT_EQ(shelf->LineCount(), 2);

    modals.Answer("Yes");
    shelf->BtnDeleteClick();
    EXPECT_FALSE(Exists("+abc"));
    // Removing only drops the "+" from the folder name, so the files stay and the shelf stops
    // listing it.
    EXPECT_TRUE(Exists("abc/qdidx.dic"));  // its files stay in the folder
    EXPECT_EQ(Lines(*shelf), QStringList({QString::fromUtf8("ấ")}));
  }
  EXPECT_EQ(Lines(*Open()), QStringList({QString::fromUtf8("ấ")}));
  // Renamed back by hand, it is on the shelf again.
  fs::rename(Program + "/abc", Program + "/+abc");
  EXPECT_EQ(Lines(*Open()).size(), 2);
}

TEST_F(Shelf, RemoveThatCannotMoveSaysItCannotDelete) {
  const struct {
    const char* Case;
    std::string Current;
  } cases[] = {{"a folder abc exists", ""}, {"the open dictionary", "abc"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    TearDown();
    SetUp();
    // Two reasons block the move: a folder already holding the target name "abc", or abc being the
    // open dictionary.
    if (c.Current.empty())
      fs::create_directory(Program + "/abc");
    else
      ASSERT_TRUE(OpenDictionary(c.Current));
    auto shelf = Open(c.Current);
    TScriptedModals modals;
    modals.Answer("Yes");
    modals.Answer("OK");
    shelf->BtnDeleteClick();
    // The warning is the last dialog seen and the folder keeps its files.
    EXPECT_EQ(modals.LastText(), "Can not delete the dictionary \"abc\"");
    EXPECT_TRUE(Exists("+abc/qdidx.dic"));
    EXPECT_EQ(shelf->LineCount(), 2);
    CloseDictionary();
  }
}

TEST_F(Shelf, RemoveNeverMovesAFolderOutOfTheProgramFolder) {
  // "+.." would become "..": the line is listed, but it cannot be taken off the shelf.
  fs::create_directory(Program + "/+..");
  auto shelf = Open();
  const int row = static_cast<int>(Lines(*shelf).indexOf(".."));
  ASSERT_GE(row, 0);
  shelf->ListBox1->setCurrentRow(row);
  TScriptedModals modals;
  modals.Answer("Yes");
  modals.Answer("OK");
  shelf->BtnDeleteClick();
  EXPECT_EQ(modals.LastText(), "Can not delete the dictionary \"..\"");
  EXPECT_TRUE(Exists("+.."));
}

TEST_F(Shelf, RenameAndRemoveWithNoLineSelectedDoNothing) {
  auto shelf = Open();
  shelf->ListBox1->clearSelection();
  shelf->ListBox1->setCurrentRow(-1);
  EXPECT_FALSE(shelf->BtnSelect->isEnabled());
  // Any dialog raised here would fail the test, so an empty Seen list shows both buttons returned
  // before asking anything.
  TScriptedModals modals;  // any dialog would fail the test
  shelf->BtnRenameClick();
  shelf->BtnDeleteClick();
  EXPECT_TRUE(modals.Seen().empty());
  EXPECT_TRUE(Exists("+abc") && Exists("+a16"));
}

TEST_F(Shelf, TheRemovedLineOfAFolderNotInDigitFormIsItsOwnFolder) {
  // "+a11" shows as "a" (the tone typed twice comes off again); removing it must move
  // "+a11", not some "+a".
  MakeDictionary("a11");
  // Both folders read back as "a"; the list keeps "+a" first, and LineFolder tells the two lines
  // apart.
  MakeDictionary("a");
  auto shelf = Open();
  ASSERT_EQ(shelf->LineFolder(0), "+a");
  ASSERT_EQ(shelf->LineFolder(1), "+a11");
  shelf->ListBox1->setCurrentRow(1);
  TScriptedModals modals;
  modals.Answer("Yes");
  shelf->BtnDeleteClick();
  // Only the selected line's own folder loses its "+".
  EXPECT_TRUE(Exists("a11/qdidx.dic"));
  EXPECT_TRUE(Exists("+a/qdidx.dic"));
}

TEST_F(Shelf, TheNameDialogSetsTheKeyboardToTheOneByteCodeWhenShown) {
  TQDKeyboard keyboard;
  // The keyboard starts in another character set; showing the name dialog switches it to VniAscii.
  keyboard.SetCharSet(VWareF);
  TCreateDicDlg dialog;
  EXPECT_EQ(dialog.windowTitle(), "Create Dictionary");
  dialog.show();
  EXPECT_EQ(keyboard.CharSet(), VniAscii);
}

}  // namespace
}  // namespace tudien
