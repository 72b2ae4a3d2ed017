// Tools > Import dictionary file, as a user goes through it: Alt+T and I, the file
// dialog, the name dialog, the progress, and then the window on the new dictionary.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <filesystem>

#include "../formats/ReaderFixtures.h"
#include "MainWindowFixture.h"
#include "dialogs/CreateDicf.h"
#include "mainwindow/ImportCommand.h"
#include "widgets/WordListBox.h"

namespace tudien::test {
namespace {

namespace fs = std::filesystem;

constexpr int Never = 1000 * 1000 * 1000;

std::string Be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

class ImportDictionaryTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    SetImportProgressDelay(Never);
    MakeDictionary("Cũ", {{"cũ", "old"}, {"mới", "new"}});
    UseDictionary("Cũ");
    Start();
  }
  void TearDown() override {
    SetImportProgressDelay(DefaultImportProgressDelay);
    MainWindowTest::TearDown();
    // Folder names hold the one-byte code, which QDir cannot name to remove them.
    std::error_code ec;
    fs::remove_all(Root.path().toStdString(), ec);
  }

  QString WriteFile(const QString& name, const QByteArray& bytes) {
    const QString path = Root.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }

  // A StarDict dictionary of plain-text entries, words in StarDict's order.
  QString WriteStarDict(const QString& stem, const QString& bookName,
                        const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string idx, dict;
    for (const auto& [word, text] : entries) {
      idx +=
          word + '\0' + Be32(static_cast<std::uint32_t>(dict.size())) + Be32(static_cast<std::uint32_t>(text.size()));
      dict += text;
    }
    WriteFile(stem + ".idx", QByteArray::fromStdString(idx));
    WriteFile(stem + ".dict", QByteArray::fromStdString(dict));
    const QString ifo = QString(
                            "StarDict's dict ifo file\nversion=2.4.2\nwordcount=%1\nidxfilesize=%2\nbookname=%3\n"
                            "sametypesequence=m\n")
                            .arg(entries.size())
                            .arg(idx.size())
                            .arg(bookName);
    return WriteFile(stem + ".ifo", ifo.toUtf8());
  }

  // A dictd database marked UTF-8, named by its 00-database-short entry.
  QString WriteDictd(const QString& stem, const std::string& shortName,
                     const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string index, dict;
    auto add = [&](const std::string& word, const std::string& text) {
      index += word + '\t' + DictdNumber(dict.size()) + '\t' + DictdNumber(text.size()) + '\n';
      dict += text;
    };
    add("00-database-short", "00-database-short\n     " + shortName + "\n");
    add("00-database-utf8", "\n");
    for (const auto& [word, text] : entries) add(word, text);
    WriteFile(stem + ".dict", QByteArray::fromStdString(dict));
    return WriteFile(stem + ".index", QByteArray::fromStdString(index));
  }
  static std::string DictdNumber(std::size_t n) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string s;
    do {
      s.insert(s.begin(), digits[n % 64]);
      n /= 64;
    } while (n > 0);
    return s;
  }

  // The file dialog is answered with that file; it offers the three formats.
  void ChooseFile(const QString& path) {
    Dialogs.Answer([this, path](QWidget* w) {
      auto* d = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(d, nullptr);
      Filters = d->nameFilters();
      d->selectFile(path);
      static_cast<QDialog*>(d)->accept();
    });
  }
  // The name dialog: what it suggests is kept, and the name typed, or kept when empty.
  void NameIt(const QString& name = {}) {
    Dialogs.Answer([this, name](QWidget* w) {
      auto* d = dynamic_cast<TCreateDicDlg*>(w);
      if (!d) {
        ADD_FAILURE() << "not the name dialog: " << TModalAnswerer::TextOf(w).toStdString();
        TModalAnswerer::Click(w, "OK");
        return;
      }
      Suggested = d->DicName->text();
      if (!name.isEmpty()) d->DicName->setText(name);
      d->OKBtn->click();
    });
  }
  // Alt+T, then the menu entry's underlined letter.
  void Import() {
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    QTest::keyClick(Form.get(), Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(WaitFor([this] { return Menu("ToolsMenu")->isVisible(); }));
    QTest::keyClick(Menu("ToolsMenu"), Qt::Key_I);
    ASSERT_TRUE(WaitFor([this] { return Dialogs.Pending() == 0 && !Menu("ToolsMenu")->isVisible(); }));
    QApplication::processEvents();
  }

  QStringList ShownWords() {
    QStringList words;
    TWordListModel* model = WordList()->Model();
    for (int i = 0; i < model->rowCount(); ++i) words << model->data(model->index(i), Qt::DisplayRole).toString();
    return words;
  }
  // Typing the word in the search box and Enter show its entry.
  QString EntryOf(const QString& word) {
    Edit1()->setFocus();
    Edit1()->setText(word);
    QTest::keyClick(Edit1(), Qt::Key_Return);
    return Editor()->toPlainText();
  }
  bool OnShelf(const QString& name) {
    // Raw bytes: the digit form keeps á as its one-byte code.
    return fs::exists(Root.path().toStdString() + "/+" + ToDigitForm(*QStringToVni(name)));
  }
  void ExpectOldDictionaryShown() {
    EXPECT_EQ(Form->windowTitle(), QString::fromUtf8("Cũ"));
    EXPECT_EQ(ShownWords(), QStringList({QString::fromUtf8("cũ"), QString::fromUtf8("mới")}));
    EXPECT_TRUE(EntryOf(QString::fromUtf8("mới")).contains("new"));
  }

  QStringList Filters;
  QString Suggested;
};

TEST_F(ImportDictionaryTest, ATsvFileBecomesTheShownDictionary) {
  const QString file = WriteFile("Từ điển.tsv", "nhà\thouse\\nhome\nmèo\tcat\nMèo\tanother cat\nnaïve\tskipped\n");
  ChooseFile(file);
  NameIt();
  Dialogs.Answer("OK");
  Import();

  // Every readable file at first, then each format.
  EXPECT_EQ(Filters.value(0), "All supported files (*.ifo *.index *.tsv *.txt)");
  EXPECT_TRUE(Filters.contains("StarDict (*.ifo)") && Filters.contains("dictd (*.index)") &&
              Filters.contains("TSV (*.tsv *.txt)"))
      << Filters.join(";;").toStdString();
  EXPECT_EQ(Suggested, QString::fromUtf8("Từ điển"));
  EXPECT_EQ(Form->windowTitle(), QString::fromUtf8("Từ điển"));
  EXPECT_TRUE(OnShelf(QString::fromUtf8("Từ điển")));
  EXPECT_EQ(ShownWords(), QStringList({QString::fromUtf8("mèo"), QString::fromUtf8("nhà")}));
  const QString summary = Dialogs.LastText();
  EXPECT_TRUE(summary.startsWith("2 entries imported from ")) << summary.toStdString();
  EXPECT_TRUE(summary.contains("Skipped: 2")) << summary.toStdString();
  EXPECT_EQ(EntryOf(QString::fromUtf8("nhà")), "house\nhome");
  EXPECT_EQ(EntryOf(QString::fromUtf8("mèo")), "cat");
  // The file where the texts waited went with the import.
  const std::string folder =
      Root.path().toStdString() + "/+" + ToDigitForm(*QStringToVni(QString::fromUtf8("Từ điển")));
  for (const auto& f : fs::directory_iterator(folder))
    EXPECT_FALSE(f.path().filename().string().starts_with(".import-")) << f.path();
  // The old dictionary is as it was.
  EXPECT_TRUE(OnShelf(QString::fromUtf8("Cũ")));
}

TEST_F(ImportDictionaryTest, StarDictAndDictdFilesOfferTheirOwnNames) {
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"apple", "a fruit"}, {"b\xc3\xa0n", "table"}, {"con m\xc3\xa8o", "cat"}};
  struct TCase {
    QString File;
    QString Name;
  };
  const TCase cases[] = {
      {WriteStarDict("small", QString::fromUtf8("Sách nhỏ"), entries), QString::fromUtf8("Sách nhỏ")},
      {WriteDictd("tho", "Thơ dictd", entries), QString::fromUtf8("Thơ dictd")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File.toStdString());
    ChooseFile(c.File);
    NameIt();
    Dialogs.Answer("OK");
    Import();

    EXPECT_EQ(Suggested, c.Name);
    EXPECT_EQ(Form->windowTitle(), c.Name);
    EXPECT_EQ(ShownWords(), QStringList({"apple", QString::fromUtf8("bàn"), QString::fromUtf8("con mèo")}));
    EXPECT_EQ(EntryOf(QString::fromUtf8("bàn")), "table");
    EXPECT_TRUE(Dialogs.LastText().startsWith("3 entries imported from " + QFileInfo(c.File).fileName()))
        << Dialogs.LastText().toStdString();
  }
}

// Index entries that all point at one text of the file: the text is read and held once,
// and every word shows it.
TEST_F(ImportDictionaryTest, ATextThatManyWordsShareShowsUnderEachWord) {
  std::string text;
  for (int line = 0; line < 400; ++line) text += "line " + std::to_string(line) + " of the shared text\n";
  text += "the end";
  std::string idx;
  QStringList words;
  for (int i = 0; i < 200; ++i) {
    const std::string word = "w" + std::to_string(1000 + i);
    idx += word + '\0' + Be32(0) + Be32(static_cast<std::uint32_t>(text.size()));
    words << QString::fromStdString(word);
  }
  WriteFile("shared.idx", QByteArray::fromStdString(idx));
  WriteFile("shared.dict", QByteArray::fromStdString(text));
  const QString file = WriteFile(
      "shared.ifo", QString("StarDict's dict ifo file\nversion=2.4.2\nwordcount=200\nidxfilesize=%1\nbookname=shared\n"
                            "sametypesequence=m\n")
                        .arg(idx.size())
                        .toUtf8());
  ChooseFile(file);
  NameIt();
  Dialogs.Answer("OK");
  Import();

  EXPECT_EQ(ShownWords(), words);
  for (const char* word : {"w1000", "w1100", "w1199"}) EXPECT_EQ(EntryOf(word).toStdString(), text) << word;
  EXPECT_TRUE(Dialogs.LastText().startsWith("200 entries imported from shared.ifo")) << Dialogs.LastText().toStdString();
}

TEST_F(ImportDictionaryTest, CancelLeavesNoDictionaryBehind) {
  // Cancel is pressed once the progress shows the phase under way; the dialog shows at
  // once. A TSV file's length is not known ahead; the store reports every 4,096 entries.
  // The file is large, so that reading it takes a while: it is read on a thread of its
  // own, and meanwhile the window goes on with its events (this test's timer among them)
  // and Cancel reaches the reading.
  struct TCase {
    const char* Phase;
    int FromValue;  // of the bar, out of 1,000
  };
  QByteArray tsv;
  for (int i = 0; i < 300000; ++i)
    tsv += "word" + QByteArray::number(i) + "\ttext of the entry, long enough to take a while: " +
           QByteArray::number(i) + "\n";
  const QString file = WriteFile("big.tsv", tsv);
  for (const auto& [phase, fromValue] : {TCase{"Reading ", -1}, TCase{"Storing ", 1}}) {
    SCOPED_TRACE(phase);
    SetImportProgressDelay(0);
    Suggested.clear();
    ChooseFile(file);
    NameIt();
    bool cancelled = false;
    int ticks = 0;  // of this timer while the phase is under way and shown
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
      // Before the name is given, the file is only opened.
      if (!progress || cancelled || Suggested.isEmpty() || !progress->labelText().startsWith(phase) ||
          progress->value() < fromValue)
        return;
      EXPECT_EQ(progress->objectName(), "ImportProgress");
      if (++ticks < 3) return;
      cancelled = true;
      QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
    });
    const QString shown = Editor()->toPlainText();
    ASSERT_FALSE(shown.isEmpty());
    watch.start();
    Import();
    watch.stop();

    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(OnShelf("big"));
    EXPECT_FALSE(QApplication::activeModalWidget());
    // The definition shown before is shown again, with nothing chosen.
    EXPECT_EQ(Editor()->toPlainText(), shown);
    EXPECT_TRUE(Editor()->isEnabled());
    ExpectOldDictionaryShown();
  }
}

// The import stores into the new dictionary's own object: all the while the window goes
// on showing its dictionary at its entry, with its caret and its unsaved edit, and asks
// nothing. Cancelled while storing, it leaves all of that as it was.
TEST_F(ImportDictionaryTest, TheShownEntryItsCaretAndItsEditStayWhileAnImportStores) {
  QByteArray tsv;
  for (int i = 0; i < 300000; ++i) tsv += "word" + QByteArray::number(i) + "\ttext " + QByteArray::number(i) + "\n";
  const QString file = WriteFile("big.tsv", tsv);
  Choose(QString::fromUtf8("mới"));
  EditMode();
  Editor()->setFocus();
  QTest::keyClick(Editor(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(Editor(), " more");
  QTest::keyClick(Editor(), Qt::Key_Left);
  const QString edited = Editor()->toPlainText();
  const int caret = Editor()->textCursor().position();
  ASSERT_TRUE(edited.endsWith(" more"));
  ASSERT_EQ(StatusPanel(1)->text(), "Modified");
  auto expectUntouched = [&] {
    EXPECT_EQ(Form->windowTitle(), QString::fromUtf8("Cũ"));
    EXPECT_EQ(ShownWords(), QStringList({QString::fromUtf8("cũ"), QString::fromUtf8("mới")}));
    EXPECT_EQ(Panel4()->text(), QString::fromUtf8("mới"));
    EXPECT_EQ(Editor()->toPlainText(), edited);
    EXPECT_EQ(Editor()->textCursor().position(), caret);
    EXPECT_EQ(StatusPanel(1)->text(), "Modified");
    EXPECT_TRUE(Editor()->isEnabled());
  };

  SetImportProgressDelay(0);
  ChooseFile(file);
  NameIt(QString::fromUtf8("Lớn"));
  int looks = 0;  // at the window while the entries are stored
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* progress = qobject_cast<QProgressDialog*>(modal);
    if (modal && !progress && Dialogs.Pending() == 0) {
      // A question about the edit, say: none may come.
      ADD_FAILURE() << "asked: " << TModalAnswerer::TextOf(modal).toStdString();
      TModalAnswerer::Click(modal, "Cancel") || TModalAnswerer::Click(modal, "No") ||
          TModalAnswerer::Click(modal, "OK");
      return;
    }
    if (!progress || looks >= 3 || !progress->labelText().startsWith("Storing ") || progress->value() < 1) return;
    expectUntouched();
    if (++looks == 3) QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
  });
  watch.start();
  Import();
  watch.stop();

  EXPECT_EQ(looks, 3);
  EXPECT_FALSE(OnShelf(QString::fromUtf8("Lớn")));
  expectUntouched();
}

// A small import with an edit pending: the edit is settled, the new dictionary shown, and
// then the keys go to the search box, which shows its word; no progress dialog comes
// up later, after the import has ended, to take the next key.
TEST_F(ImportDictionaryTest, AfterAnImportTheSearchBoxHasTheKeysAndNoProgressComesLater) {
  const QString file = WriteFile("small.tsv", "bac\tnorth\nnam\tsouth\n");
  Choose(QString::fromUtf8("mới"));
  EditMode();
  Editor()->setFocus();
  QTest::keyClicks(Editor(), "x");
  ASSERT_EQ(StatusPanel(1)->text(), "Modified");
  ChooseFile(file);
  NameIt(QString::fromUtf8("Nhỏ"));
  Dialogs.Answer("Yes");  // save the edit
  Dialogs.Answer("OK");   // the summary
  Import();
  ASSERT_TRUE(WaitFor([this] { return Dialogs.Pending() == 0; }));
  EXPECT_EQ(Panel4()->text(), "bac");
  EXPECT_EQ(Edit1()->text(), "bac");
  EXPECT_EQ(QApplication::focusWidget(), Edit1());
  // Longer than the progress dialog's own timer of four seconds.
  QTest::qWait(4500);
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(qobject_cast<QProgressDialog*>(w) && w->isVisible()) << "a progress dialog came up";
  EXPECT_EQ(QApplication::focusWidget(), Edit1());
}

TEST_F(ImportDictionaryTest, ABadFileIsNamedAndMakesNothing) {
  const QString noMagic = WriteFile("nomagic.ifo", "version=2.4.2\nwordcount=1\nbookname=x\n");
  ChooseFile(noMagic);
  Dialogs.Answer("OK");
  Import();
  EXPECT_TRUE(Dialogs.LastText().contains(QDir::toNativeSeparators(noMagic))) << Dialogs.LastText().toStdString();
  EXPECT_FALSE(OnShelf("x"));
  ExpectOldDictionaryShown();

  // Compressed texts are checked as they are read, after the name is given: a wrong
  // CRC fails the import, and the dictionary made for it goes again.
  const QString damaged = WriteStarDict("crc", "crc", {{"one", "first"}, {"two", "second"}});
  std::string dz = formats::fixtures::DictzipBytes("firstsecond");
  dz[dz.size() - 8] ^= 1;
  WriteFile("crc.dict.dz", QByteArray::fromStdString(dz));
  ASSERT_TRUE(QFile::remove(Root.filePath("crc.dict")));
  ChooseFile(damaged);
  NameIt();
  Dialogs.Answer("OK");
  Import();
  EXPECT_TRUE(Dialogs.LastText().contains(QDir::toNativeSeparators(damaged)) && Dialogs.LastText().contains("CRC"))
      << Dialogs.LastText().toStdString();
  EXPECT_FALSE(OnShelf("crc"));
  ExpectOldDictionaryShown();
}

// A refused name, or one the shelf holds already, is said with its reason, and the name
// dialog comes again with the name typed; the import goes on with the next name.
TEST_F(ImportDictionaryTest, ARefusedNameIsAskedForAgainWithTheReason) {
  const struct {
    QString Typed;
    QString Reason;
    QString Next;
  } cases[] = {
      {"Lop10", "The name \"Lop10\" cannot be a dictionary name: the shelf would list its folder as \"Lop0\".", "Lop"},
      {QString::fromUtf8("Cũ"),
       QString::fromUtf8("Can not create the dictionary \"Cũ\"\nThe shelf holds a dictionary of that name already."),
       QString::fromUtf8("Mới")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed.toStdString());
    ChooseFile(WriteFile("other.tsv", "a\tb\n"));
    NameIt(c.Typed);
    QString reason, offeredAgain;
    Dialogs.Answer([&reason](QWidget* w) {
      reason = TModalAnswerer::TextOf(w);
      TModalAnswerer::Click(w, "OK");
    });
    Dialogs.Answer([&offeredAgain, &c](QWidget* w) {
      auto* d = dynamic_cast<TCreateDicDlg*>(w);
      ASSERT_NE(d, nullptr) << TModalAnswerer::TextOf(w).toStdString();
      offeredAgain = d->DicName->text();
      d->DicName->setText(c.Next);
      d->OKBtn->click();
    });
    Dialogs.Answer("OK");  // the summary
    Import();
    EXPECT_TRUE(reason.startsWith(c.Reason)) << reason.toStdString();
    EXPECT_EQ(offeredAgain, c.Typed);
    EXPECT_EQ(Form->windowTitle(), c.Next);
    EXPECT_TRUE(Dialogs.LastText().startsWith("1 entry imported from other.tsv")) << Dialogs.LastText().toStdString();
    EXPECT_EQ(ShownWords(), QStringList{"a"});
    EXPECT_EQ(EntryOf("a"), "b");
  }
  // The old dictionary's entries are untouched.
  ASSERT_TRUE(OpenDictionary(ToDigitForm(*QStringToVni(QString::fromUtf8("Cũ")))));
  EXPECT_EQ(EntryCount(), 2);
}

// The duplicate-name warning and the summary come after a dialog has closed, with no
// window active: they show over the main window all the same, not at the screen's centre.
TEST_F(ImportDictionaryTest, ItsMessagesShowOverTheMainWindow) {
  const QRect area = Form->screen()->availableGeometry();
  Form->resize(area.width() / 3, area.height() / 3);
  Form->move(area.topLeft() + QPoint(area.width() / 12, area.height() / 12));
  QApplication::processEvents();
  ChooseFile(WriteFile("other.tsv", "a\tb\n"));
  NameIt(QString::fromUtf8("Cũ"));
  std::vector<QRect> messages;
  auto note = [&messages](QWidget* w) {
    messages.push_back(w->frameGeometry());
    TModalAnswerer::Click(w, "OK");
  };
  Dialogs.Answer(note);  // the name is taken
  NameIt("Lop");
  Dialogs.Answer(note);  // the summary
  Import();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(Form->windowTitle(), "Lop");
  const QRect main = Form->frameGeometry();
  for (const QRect& m : messages)
    EXPECT_LE((m.center() - main.center()).manhattanLength(), 16) << m.x() << "," << m.y();
}

// The name a file gives its dictionary is offered as a name that the shelf accepts and
// does not hold yet.
TEST_F(ImportDictionaryTest, TheOfferedNameIsOneTheShelfAccepts) {
  const std::vector<std::pair<std::string, std::string>> entries = {{"apple", "a fruit"}};
  const struct {
    QString File;
    QString Offered;
  } cases[] = {
      {WriteDictd("wn", "WordNet (r) 3.0 (2006)", entries), "WordNet (r)"},
      {WriteDictd("wn", "WordNet (r) 3.0 (2006)", entries), "WordNet (r) II"},
      {WriteStarDict("ver", "Lop 10 / v2.1", entries), "Lop v"},
      {WriteStarDict("cu", QString::fromUtf8("Cũ"), entries), QString::fromUtf8("Cũ II")},
      {WriteStarDict("han", QString::fromUtf8("漢 Hán"), entries), QString::fromUtf8("Hán")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Offered.toStdString());
    ChooseFile(c.File);
    NameIt();  // as offered
    Dialogs.Answer("OK");
    Import();
    EXPECT_EQ(Suggested, c.Offered);
    EXPECT_EQ(Form->windowTitle(), c.Offered);
    EXPECT_TRUE(OnShelf(c.Offered));
    EXPECT_EQ(ShownWords(), QStringList{"apple"});
  }
}

}  // namespace
}  // namespace tudien::test
