/*
 * Tests the undelete window TUndForm on a dictionary that the DictionaryTest fixture provides.
 * Delete adds every given word, with its text when one is given, and then deletes the words in the
 * order given. The window lists the deleted words in that order and shows the plain text of the
 * selected one. Button3 restores the selected row, Button1 restores all of them and Button2 closes
 * the window; Restored counts the entries brought back. Warnings are answered through
 * TScriptedModals, which also fails a test if an unexpected dialog appears.
 */
#include <QLabel>
#include <QTextEdit>

#include "DialogTestUtil.h"
#include "ScriptedModals.h"
#include "dialogs/undelform.h"
#include "rtf/RtfDocument.h"
#include "store/dictools.h"
#include "widgets/VniText.h"
#include "widgets/WordListBox.h"

namespace tudien {
namespace {

using test::DictionaryTest;
using test::TScriptedModals;

std::string Vni(const char* utf8) { return QStringToVni(QString::fromUtf8(utf8)).value(); }

// Builds an RTF entry of one paragraph and one run in the VNI-Times font, so the window must read
// rich text as well as marked text.
std::string RichText(const char32_t* text) {
  rtf::TDocument document;
  document.Paragraphs.push_back({});
  document.Paragraphs[0].Runs.push_back({text, {}});
  document.Paragraphs[0].Runs[0].Format.FontName = "VNI-Times";
  return rtf::WriteRtf(document);
}

// Entries deleted in the order given, each with its text (nullptr for none).
class Undelete : public DictionaryTest {
 protected:
  // All words are added before any is deleted, and each index is looked up again just before its
  // deletion, because deleting an entry can shift the indexes of the others.
  void Delete(std::initializer_list<std::pair<const char*, std::string>> entries) {
    for (const auto& [word, text] : entries) {
      int index;
      ASSERT_TRUE(AddEntry(Vni(word), index));
      // An empty text means the entry gets no text at all.
      if (!text.empty()) {
        ASSERT_TRUE(WriteEntryText(index, text));
      }
    }
    for (const auto& entry : entries) {
      bool found;
      const std::string word = Vni(entry.first);
      const int index = FindWord(word, found);
      ASSERT_TRUE(found) << entry.first;
      ASSERT_TRUE(DeleteEntry(index));
    }
  }
  QStringList Rows() const {
    QStringList rows;
    for (int i = 0; i < Window->WordList->ItemCount(); ++i) rows << Window->WordListGetItem(i);
    return rows;
  }
  void Open() { Window = std::make_unique<TUndForm>(); }

  std::unique_ptr<TUndForm> Window;
};

TEST_F(Undelete, ShowsItsCaptionsInTheInterfacesLanguage) {
  Open();
  EXPECT_EQ(Window->windowTitle(), "Undelete");
  EXPECT_EQ(Window->size(), QSize(405, 228));
  EXPECT_EQ(Window->Label1->text(), "Deleted &words :");
  EXPECT_EQ(Window->Label2->text(), "M&eaning :");
  EXPECT_EQ(Window->Button3->text(), "&Restore");
  EXPECT_EQ(Window->Button1->text(), "Restore &all");
  EXPECT_EQ(Window->Button2->text(), "&Done");
  EXPECT_EQ(Window->WordList->geometry(), QRect(9, 28, 139, 158));
}

TEST_F(Undelete, ListsTheDeletedWordsInOrderOfDeletion) {
  Delete({{"cá", ""}, {"ba", ""}, {"ác", ""}});
  Open();
  EXPECT_EQ(Rows(), QStringList({QString::fromUtf8("cá"), "ba", QString::fromUtf8("ác")}));
}

TEST_F(Undelete, ShowsThePlainTextOfTheSelectedEntry) {
  Delete({{"hoa", "*hoa\r\n-b\x93ng h\x98ng"},  // marked text: the mark of each line is dropped
          {"rich", RichText(U"Hà Nội")},
          {"bare", ""}});
  Open();
  const struct {
    int Row;
    QString Shown;
  } cases[] = {{1, QString::fromUtf8("Hà Nội")}, {0, QString::fromUtf8("hoa\nbông hồng")}, {2, ""}};
  for (const auto& c : cases) {
    Window->WordList->SetItemIndex(c.Row);
    EXPECT_EQ(Window->Editor->toPlainText(), c.Shown) << c.Row;
    // Showing an entry must not mark the editor as changed.
    EXPECT_FALSE(Window->Editor->document()->isModified());
  }
}

TEST_F(Undelete, PhucHoiRestoresOnlyTheSelectedRow) {
  Delete({{"a", "*text a"}, {"b", "*text b"}, {"c", "*text c"}});
  Open();
  Window->WordList->SetItemIndex(1);
  Window->Button3->click();
  // The row that was third is now second, and selected.
  EXPECT_EQ(Rows(), QStringList({"a", "c"}));
  EXPECT_EQ(Window->WordList->ItemIndex(), 1);
  EXPECT_EQ(Window->Editor->toPlainText(), "text c");
  EXPECT_EQ(Window->Restored(), 1);
  bool found;
  const int index = FindWord("b", found);
  ASSERT_TRUE(found);
  bool inRange;
  EXPECT_STREQ(ReadEntryText(index, inRange), "*text b");
  // Only "b" is back in the dictionary, with its text unchanged.
  EXPECT_EQ(EntryCount(), 1);
}

TEST_F(Undelete, RestoreAllBringsBackEveryEntryWhoseWordIsFreeAndNamesTheOthers) {
  Delete({{"a", "*text a"}, {"b", "*old b"}, {"c", "*text c"}});
  // "b" is deleted twice, first with "*old b" and then with "*new b". "d" is deleted and then
  // added again, so its word is taken.
  Delete({{"b", "*new b"}, {"d", ""}});
  int index;
  ASSERT_TRUE(AddEntry("d", index));  // "d" is in the dictionary again
  Open();
  ASSERT_EQ(Rows(), QStringList({"a", "b", "c", "b", "d"}));
  TScriptedModals modals;
  modals.Answer("OK");
  Window->WordList->SetItemIndex(2);
  Window->Button1->click();
  // Three come back: a, c and the later "b". The earlier "b" finds its word taken by then, and "d"
  // finds its word in the dictionary.
  EXPECT_EQ(Window->Restored(), 3);
  // Of the two deleted "b", the later one came back; the other and "d" stay.
  EXPECT_EQ(Rows(), QStringList({"b", "d"}));
  // a, b and c restored, plus the re-added d, make four entries.
  EXPECT_EQ(EntryCount(), 4);
  bool found, inRange;
  for (const auto& [word, text] : {std::pair{"a", "*text a"}, {"b", "*new b"}, {"c", "*text c"}}) {
    index = FindWord(word, found);
    ASSERT_TRUE(found) << word;
    EXPECT_STREQ(ReadEntryText(index, inRange), text);
  }
  ASSERT_EQ(modals.Seen().size(), 1u);
  EXPECT_EQ(modals.Seen()[0].Title, "Warning");
  EXPECT_EQ(modals.Seen()[0].Text,
            "These deleted entries could not be restored:\n"
            "\"b\": the dictionary holds that word again\n"
            "\"d\": the dictionary holds that word again");
  // The first row that stayed is shown.
  EXPECT_EQ(Window->WordList->ItemIndex(), 0);
  // The window selects the first row left and shows its text, the older "b".
  EXPECT_EQ(Window->Editor->toPlainText(), "old b");
}

TEST_F(Undelete, RestoreAllOfEntriesThatAllComeBackSaysNothing) {
  Delete({{"a", ""}, {"b", "*text b"}});
  Open();
  Window->WordList->SetItemIndex(1);
  ASSERT_EQ(Window->Editor->toPlainText(), "text b");
  TScriptedModals modals;
  Window->Button1->click();
  // When every entry comes back no warning is shown, the list is empty and the editor is cleared.
  EXPECT_TRUE(modals.Seen().empty());
  EXPECT_EQ(Rows(), QStringList());
  EXPECT_EQ(Window->Restored(), 2);
  EXPECT_EQ(EntryCount(), 2);
  EXPECT_TRUE(Window->Editor->toPlainText().isEmpty());
}

TEST_F(Undelete, NothingIsRestoredWithoutASelectionOrWhenTheWordIsBack) {
  Delete({{"a", ""}, {"b", ""}});
  int index;
  ASSERT_TRUE(AddEntry("b", index));
  Open();
  Window->WordList->SetItemIndex(1);
  // The word is in the dictionary again, so the row stays and nothing is counted.
  Window->Button3->click();  // "b" is in the dictionary again
  EXPECT_EQ(Rows(), QStringList({"a", "b"}));
  // With no row selected, Restore does nothing.
  Window->WordList->SetItemIndex(-1);
  Window->Button3->click();
  EXPECT_EQ(Rows(), QStringList({"a", "b"}));
  EXPECT_EQ(Window->Restored(), 0);
  EXPECT_EQ(EntryCount(), 1);
}

TEST_F(Undelete, DoneOrTheCloseBoxEndsTheWindowWithTheRestoredEntriesInTheDictionary) {
  const struct {
    const char* Case;
    bool CloseBox;
  } cases[] = {{"Done", false}, {"close box", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    TearDown();
    SetUp();
    Delete({{"a", ""}, {"b", ""}});
    TScriptedModals modals;
    modals.Answer([&](QDialog& dialog) {
      auto& window = dynamic_cast<TUndForm&>(dialog);
      window.WordList->SetItemIndex(0);
      window.Button3->click();
      if (c.CloseBox)
        window.close();
      else
        window.Button2->click();
      EXPECT_FALSE(window.isVisible());
      return window.result();
    });
    // ShowUndeleteWindow returns the number restored, and the restore is kept in the dictionary
    // whether the window ends with Done or with its close box.
    EXPECT_EQ(ShowUndeleteWindow(nullptr), 1);
    EXPECT_EQ(EntryCount(), 1);
    EXPECT_EQ(DeletedCount(), 1);
  }
}

TEST_F(Undelete, ATypedLetterSelectsTheNextRowBeginningWithIt) {
  Delete({{"ca", ""}, {"ba", ""}, {"cb", ""}, {"đa", ""}});
  Open();
  const struct {
    QChar Typed;
    int From, To;
  } cases[] = {{'c', 0, 2}, {'c', 2, 0}, {'C', 1, 2}, {QChar(0x0111), 0, 3}, {'x', 0, -1}};
  for (const auto& c : cases) {
    Window->WordList->SetItemIndex(c.From);
    // The search starts at the row after the current one and wraps around, ignoring case. From row
    // 2 ("cb"), 'c' wraps to row 0 ("ca"); đ finds row 3; a letter no row begins with gives -1.
    EXPECT_EQ(Window->WordListCharToItem(c.Typed), c.To) << int(c.Typed.unicode()) << " from " << c.From;
  }
}

}  // namespace
}  // namespace tudien
