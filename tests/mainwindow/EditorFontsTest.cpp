// The editor's fonts as the user meets them: which face draws each letter, what the font
// name and size boxes say, what is saved, the ruler's markers and typed web addresses.
#include <QAbstractTextDocumentLayout>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRawFont>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QAbstractItemView>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <QtEndian>
#include <cmath>
#include <filesystem>

#include "MainWindowFixture.h"
#include "dialogs/CdAdd.h"
#include "dialogs/Choicef.h"
#include "mainwindow/Fntcblst.h"
#include "mainwindow/FontDialog.h"
#include "mainwindow/RulerParts.h"
#include "rtf/RtfDocument.h"
#include "widgets/FontsFolder.h"
#include "widgets/WordListBox.h"

namespace tudien::test {
namespace {

// A rich text entry of one paragraph per line, every run in the font named.
std::string RichEntry(const std::string& font, const std::vector<QString>& lines, int halfPoints = 24,
                      std::optional<rtf::TColor> color = std::nullopt, int rightIndent = 0) {
  rtf::TDocument d;
  for (const QString& line : lines) {
    rtf::TParagraph p;
    p.RightIndent = rightIndent;
    rtf::TRun r;
    r.Text = line.toStdU32String();
    r.Format.FontName = font;
    r.Format.SizeHalfPoints = halfPoints;
    r.Format.Color = color;
    p.Runs.push_back(std::move(r));
    d.Paragraphs.push_back(std::move(p));
  }
  return rtf::WriteRtf(d);
}

const QString Verse = QString::fromUtf8("Trèo lên cây bưởi hái hoa, bước xuống vườn cà hái nụ tầm xuân.");

class EditorFontsTest : public MainWindowTest {
 protected:
  // Entries with their stored bytes as they are: rich text, or marked text in the
  // one-byte code.
  void MakeStoredDictionary(const QString& name, const std::vector<std::pair<QString, std::string>>& entries,
                            int formated) {
    MakeDictionary(name, {});
    ASSERT_TRUE(OpenDictionary(ToDigitForm(*QStringToVni(name))));
    for (const auto& [word, text] : entries) {
      int index = -1;
      ASSERT_TRUE(AddEntry(*QStringToVni(word), index));
      if (!text.empty()) {
        ASSERT_TRUE(WriteEntryText(index, text));
      }
    }
    CloseDictionary();
    SetSetting(*QStringToVni(name), "Formated", std::to_string(formated));
  }
  void OpenStored(const std::vector<std::pair<QString, std::string>>& entries, int formated = 0) {
    MakeStoredDictionary("Phông", entries, formated);
    UseDictionary("Phông");
    Start();
    EditMode();
  }
  void ActivateWindow() {
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  }
  // Down or up the word list, as the user moves through it.
  void MoveInList(Qt::Key key) {
    WordList()->setFocus();
    QTest::keyClick(WordList(), key);
  }
  void TypeAtEnd(const QString& text) {
    Editor()->setFocus();
    QTest::keyClick(Editor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(Editor(), text);
  }
  // The face that draws the character at a document position.
  QStringList FacesAt(int position) {
    QTextBlock block = Editor()->document()->findBlock(position);
    Editor()->document()->documentLayout()->blockBoundingRect(block);  // laid out
    QStringList faces;
    for (const QGlyphRun& run : block.layout()->glyphRuns(position - block.position(), 1))
      faces << run.rawFont().familyName();
    return faces;
  }
  // The size, in points, that the character at a document position is drawn in.
  double DrawnPoints(int position) {
    QTextBlock block = Editor()->document()->findBlock(position);
    Editor()->document()->documentLayout()->blockBoundingRect(block);
    const QList<QGlyphRun> runs = block.layout()->glyphRuns(position - block.position(), 1);
    if (runs.isEmpty()) return -1;
    return runs.front().rawFont().pixelSize() * 72.0 / Editor()->logicalDpiY();
  }
  QString SizeBoxShould(int position) { return QString::number(std::lround(DrawnPoints(position))); }
  // Every letter and digit is drawn from the face that its run resolves to: none is
  // borrowed from a fallback font. Returns what was wrong.
  std::string LettersFromOneFace(const QString& where) {
    std::string wrong;
    const QTextDocument* document = Editor()->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QString face = QFontInfo(fragment.charFormat().font().resolve(document->defaultFont())).family();
        const QString text = fragment.text();
        for (int i = 0; i < text.size(); ++i) {
          if (!text[i].isLetterOrNumber() || text[i].isSurrogate()) continue;
          for (const QString& drawn : FacesAt(fragment.position() + i))
            if (drawn != face && wrong.size() < 2000)
              wrong += (where + ": '" + text[i] + "' from " + drawn + ", its run is in " + face + "\n").toStdString();
        }
      }
    }
    return wrong;
  }
  std::string StoredText(int index) {
    bool inRange = false;
    const char* t = ReadEntryText(index, inRange);
    return t ? t : "";
  }
};

// ---- A plain entry after a formatted one ----

TEST_F(EditorFontsTest, PlainEntryAfterAnotherDictionaryShowsInTheDefaultFontAndColour) {
  MakeStoredDictionary("Màu", {{"đỏ", RichEntry("Courier New", {"red words"}, 40, rtf::TColor{200, 0, 0})}}, 1);
  MakeStoredDictionary("Trơn", {{"an", *QStringToVni("*an: peace.\r\n")}, {"ba", *QStringToVni("ba: three")}}, 0);
  UseDictionary("Màu");
  Start();
  ASSERT_EQ(Editor()->toPlainText(), "red words");
  // F3, and the shelf answered with the other dictionary.
  Dialogs.Answer([](QWidget* w) {
    auto* shelf = qobject_cast<TChoiceForm*>(w);
    ASSERT_NE(shelf, nullptr);
    auto found = shelf->ListBox1->findItems(QString::fromUtf8("Trơn"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    shelf->ListBox1->setCurrentItem(found.front());
    shelf->BtnSelect->click();
  });
  ActivateWindow();
  QTest::keyClick(Form.get(), Qt::Key_F3);
  ASSERT_EQ(Form->windowTitle(), QString::fromUtf8("Trơn"));
  for (int entry = 0; entry < 2; ++entry) {
    const QTextDocument* document = Editor()->document();
    ASSERT_FALSE(document->isEmpty()) << entry;
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next())
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        EXPECT_FALSE(f.hasProperty(QTextFormat::ForegroundBrush)) << entry;
        EXPECT_TRUE(FormatFamily(f).isEmpty()) << FormatFamily(f).toStdString();
        EXPECT_LE(f.fontPointSize(), 0) << entry;
      }
    EXPECT_EQ(FontName()->currentText(), "VNI-Palatin") << entry;
    EXPECT_EQ(FacesAt(1), QStringList{QFontInfo(document->defaultFont()).family()}) << entry;
    MoveInList(Qt::Key_Down);
  }
}

// ---- The font size box ----

TEST_F(EditorFontsTest, SizeBoxShowsTheDrawnSizeOfTextInTheDefaultFont) {
  OpenStored({{"an", *QStringToVni("an: peace")}, {"ba", RichEntry("Arial", {"big words"}, 40)}});
  // A plain entry.
  EXPECT_EQ(FontSize()->text(), SizeBoxShould(1));
  EXPECT_NE(FontSize()->text(), "-1");
  const QString defaultSize = FontSize()->text();
  // A rich entry, then a new entry, which is empty: the box follows the text.
  MoveInList(Qt::Key_Down);
  EXPECT_EQ(FontSize()->text(), "20");
  Dialogs.Answer([](QWidget* w) {
    auto* d = qobject_cast<TCDAddWordDlg*>(w);
    ASSERT_NE(d, nullptr);
    d->SongName->setText("ca");
    d->OKBtn->click();
  });
  ActivateWindow();
  QTest::keyClick(Form.get(), Qt::Key_A, Qt::AltModifier);
  ASSERT_EQ(Panel4()->text(), "ca");
  ASSERT_TRUE(Editor()->document()->isEmpty());
  EXPECT_EQ(FontSize()->text(), defaultSize);
  TypeAtEnd("x");
  EXPECT_EQ(FontSize()->text(), SizeBoxShould(0));
  EXPECT_EQ(FontSize()->text(), defaultSize);
}

TEST_F(EditorFontsTest, SizeBoxInAnEmptyDictionary) {
  OpenStored({});
  ASSERT_EQ(WordList()->ItemCount(), 0);
  // No entry to edit: keys change nothing, and the box shows the drawn default.
  TypeAtEnd("x");
  EXPECT_TRUE(Editor()->document()->isEmpty());
  EXPECT_GT(FontSize()->text().toInt(), 0) << FontSize()->text().toStdString();
}

TEST_F(EditorFontsTest, SizeBoxFollowsUndo) {
  OpenStored({{"an", *QStringToVni("an: peace")}});
  const QString before = FontSize()->text();
  // The first word selected with the keyboard, then a size typed into the box.
  Editor()->setFocus();
  QTest::keyClick(Editor(), Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(Editor(), Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
  FontSize()->setFocus();
  FontSize()->selectAll();
  QTest::keyClicks(FontSize(), "30");
  QTest::keyClick(FontSize(), Qt::Key_Return);
  ASSERT_EQ(std::lround(DrawnPoints(0)), 30);
  ASSERT_EQ(FontSize()->text(), "30");
  // Undo takes the size back, and the box shows what is drawn.
  Editor()->setFocus();
  QTest::keyClick(Editor(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(FontSize()->text(), SizeBoxShould(0));
  EXPECT_EQ(FontSize()->text(), before);
}

TEST_F(EditorFontsTest, SizeBoxShowsThreeDigitsWhole) {
  OpenStored({{"an", ""}});
  QLineEdit* box = FontSize();
  auto caretX = [box](const QString& text, Qt::Key key) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, key);
    box->grab();  // the box scrolls its text when it paints
    return box->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
  };
  const int start = caretX("1", Qt::Key_Home);
  const int end = caretX("100", Qt::Key_End);
  // Not scrolled: the caret after "100" stands the whole width of "100" from its start.
  EXPECT_GE(end - start, box->fontMetrics().horizontalAdvance("100") - 1);
  EXPECT_LT(end, box->width());
}

// ---- The font name box ----

TEST_F(EditorFontsTest, NameBoxShowsTheFamilyTheTextAsksFor) {
  const QString installed = QFontDatabase::families(QFontDatabase::Vietnamese).value(0);
  ASSERT_FALSE(installed.isEmpty());
  OpenStored({{"an", RichEntry("VNI-Times", {"first"})},
              {"ba", RichEntry(installed.toStdString(), {"second"})},
              {"ca", *QStringToVni("ca: plain")}});
  // Not installed: the name as the box's text, no item.
  EXPECT_EQ(FontName()->currentText(), "VNI-Times");
  EXPECT_EQ(FontName()->currentIndex(), -1);
  MoveInList(Qt::Key_Down);
  EXPECT_EQ(FontName()->currentText(), installed);
  EXPECT_EQ(FontName()->itemText(FontName()->currentIndex()), installed);
  MoveInList(Qt::Key_Down);
  EXPECT_EQ(FontName()->currentText(), "VNI-Palatin");  // the editor's own font
  EXPECT_EQ(FontName()->currentIndex(), -1);
  // Each family once, without the foundry in brackets.
  QStringList seen;
  for (int i = 0; i < FontName()->count(); ++i) {
    const QString name = FontName()->itemText(i);
    EXPECT_FALSE(name.contains('[')) << name.toStdString();
    EXPECT_FALSE(seen.contains(name, Qt::CaseInsensitive)) << name.toStdString();
    seen << name;
  }
  // The name box's text is what the settings keep.
  Close();
  EXPECT_EQ(Setting(*QStringToVni("Phông"), "Font"), "VNI-Palatin");
}

// The longest family name is shown whole: in the box, not scrolled and not cut, and in
// the list, beside its glyph, on the screen.
TEST_F(EditorFontsTest, NameBoxAndItsListShowTheLongestNameWhole) {
  OpenStored({{"an", RichEntry("Arial", {"words"})}});
  TFontComboBox* box = FontName();
  int longest = 0;
  for (int i = 1; i < box->count(); ++i)
    if (box->fontMetrics().horizontalAdvance(box->itemText(i)) >
        box->fontMetrics().horizontalAdvance(box->itemText(longest)))
      longest = i;
  const QString name = box->itemText(longest);
  SCOPED_TRACE(name.toStdString());
  const int advance = box->fontMetrics().horizontalAdvance(name);
  if (box->width() < box->screen()->availableGeometry().width() / 4) {
    // The caret after the name stands the whole name from where the name starts.
    box->ShowFamily(name);
    QLineEdit* edit = box->lineEdit();
    auto caretX = [edit](Qt::Key key) {
      edit->setFocus();
      QTest::keyClick(edit, key);
      edit->grab();  // the edit scrolls its text when it paints
      return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
    };
    const int start = caretX(Qt::Key_Home);
    const int end = caretX(Qt::Key_End);
    EXPECT_GE(end - start, advance - 1);
    EXPECT_LT(end, edit->width());
  }
  // The list, opened with a click on the arrow.
  QStyleOptionComboBox option;
  option.initFrom(box);
  option.editable = true;
  option.subControls = QStyle::SC_All;
  const QRect arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
  QTest::mouseClick(box, Qt::LeftButton, {}, arrow.center());
  ASSERT_TRUE(WaitFor([box] { return box->view()->isVisible(); }));
  QAbstractItemView* view = box->view();
  const QModelIndex index = box->model()->index(longest, 0);
  view->scrollTo(index);
  const QRect item = view->visualRect(index);
  // The name starts 22 pixels in, past the glyph, in the list's font.
  EXPECT_GE(std::min(item.right(), view->viewport()->width() - 1) - item.left() - 22,
            view->fontMetrics().horizontalAdvance(name));
  const QRect popup = view->window()->geometry();
  EXPECT_TRUE(box->screen()->availableGeometry().contains(popup)) << popup.x() << "," << popup.width();
  box->hidePopup();
}

// A family that two foundries make: Qt lists it twice, tagged with the foundry. The box
// lists it once, under the name entries use.
TEST_F(EditorFontsTest, NameBoxListsAFamilyOfTwoFoundriesOnce) {
  // A copy of an installed font under another foundry: its vendor in the OS/2 table. The
  // font is one of the tests' fixed set, so that its family is installed.
  QByteArray font;
  QDirIterator files("/usr/share/fonts", {"DejaVuSans.ttf"}, QDir::Files, QDirIterator::Subdirectories);
  while (font.isEmpty() && files.hasNext()) {
    QFile file(files.next());
    if (!file.open(QIODevice::ReadOnly)) continue;
    QByteArray data = file.readAll();
    const int tables = data.size() > 12 ? qFromBigEndian<quint16>(data.constData() + 4) : 0;
    for (int i = 0; i < tables && 12 + 16 * (i + 1) <= data.size(); ++i) {
      const char* record = data.constData() + 12 + 16 * i;
      const quint32 offset = qFromBigEndian<quint32>(record + 8);
      if (QByteArray(record, 4) == "OS/2" && offset + 62 <= static_cast<quint32>(data.size())) {
        data.replace(static_cast<int>(offset) + 58, 4,
                     QByteArray(data.mid(offset + 58, 4)) == "TEST" ? "TSTX" : "TEST");
        font = data;
      }
    }
  }
  if (font.isEmpty()) GTEST_SKIP() << "no TrueType font with an OS/2 table under /usr/share/fonts";
  const int id = QFontDatabase::addApplicationFontFromData(font);
  ASSERT_GE(id, 0);
  struct TRemove {
    int Id;
    ~TRemove() { QFontDatabase::removeApplicationFont(Id); }
  } remove{id};
  const QString family = QFontDatabase::applicationFontFamilies(id).value(0);
  ASSERT_TRUE(QFontDatabase::families().contains(family + " [TEST]") ||
              QFontDatabase::families().contains(family + " [TSTX]"))
      << QFontDatabase::families().join(", ").toStdString();
  OpenStored({{"an", RichEntry(family.toStdString(), {"words"})}});
  QStringList listed;
  for (int i = 0; i < FontName()->count(); ++i) listed << FontName()->itemText(i);
  EXPECT_EQ(listed.count(family), 1) << listed.join(", ").toStdString();
  EXPECT_TRUE(listed.filter("[").isEmpty()) << listed.join(", ").toStdString();
  // The entry's family is that item.
  EXPECT_EQ(FontName()->currentIndex(), listed.indexOf(family));
}

TEST_F(EditorFontsTest, ChoosingAnInstalledFamilyFromTheNameBox) {
  OpenStored({{"an", RichEntry("VNI-Times", {"some words"})}});
  const int item = FontName()->findText(QFontDatabase::families(QFontDatabase::Vietnamese).value(0));
  ASSERT_GE(item, 0);
  Editor()->setFocus();
  QTest::keyClick(Editor(), Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(Editor(), Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
  // The family typed into the box: Enter picks its item.
  FontName()->setFocus();
  FontName()->lineEdit()->selectAll();
  QTest::keyClicks(FontName()->lineEdit(), FontName()->itemText(item));
  QTest::keyClick(FontName()->lineEdit(), Qt::Key_Return);
  ASSERT_EQ(FontName()->currentIndex(), item);
  EXPECT_EQ(FacesAt(0), QStringList{FontName()->itemText(item)});
  const rtf::TDocument saved = rtf::ReadRtf(Editor()->SaveRtf());
  ASSERT_EQ(saved.Paragraphs.size(), 1u);
  ASSERT_EQ(saved.Paragraphs[0].Runs.size(), 2u);
  EXPECT_EQ(saved.Paragraphs[0].Runs[0].Format.FontName, FontName()->itemText(item).toStdString());
  EXPECT_EQ(saved.Paragraphs[0].Runs[1].Format.FontName, "VNI-Times");
}

// Alt+F: the font dialog's family and size go to the selection, the family drawn in one
// face that covers Vietnamese and kept under its own name, also a family whose face
// lacks the Vietnamese letters.
TEST_F(EditorFontsTest, FontDialogFamilyIsDrawnInOneFaceAndKeptByName) {
  const QStringList vietnamese = QFontDatabase::families(QFontDatabase::Vietnamese);
  ASSERT_FALSE(vietnamese.isEmpty());
  QStringList families{vietnamese.front()};
  for (const QString& f : InstalledFamilies())
    if (!vietnamese.contains(f) && QFontDatabase::isSmoothlyScalable(f)) families << f;
  // The first and the last family without Vietnamese: the list runs past the window's
  // default family, where a family listed under its foundries could not be found.
  if (families.size() > 3) families = {families[0], families[1], families.back()};
  for (const QString& family : families) {
    SCOPED_TRACE(family.toStdString());
    OpenStored({{"an", RichEntry("Arial", {Verse})}});
    Editor()->setFocus();
    QTest::keyClick(Editor(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(Editor(), Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    // The family clicked in the list, the size typed, OK.
    Dialogs.Answer([family](QWidget* w) {
      auto* d = qobject_cast<TFontDialog*>(w);
      ASSERT_NE(d, nullptr);
      const QList<QListWidgetItem*> items = d->FamilyList->findItems(family, Qt::MatchExactly);
      ASSERT_EQ(items.size(), 1);
      d->FamilyList->scrollToItem(items.front());
      QTest::mouseClick(d->FamilyList->viewport(), Qt::LeftButton, {},
                        d->FamilyList->visualItemRect(items.front()).center());
      EXPECT_EQ(d->FamilyEdit->text(), family);
      d->SizeEdit->selectAll();
      QTest::keyClicks(d->SizeEdit, "20");
      QTest::mouseClick(d->findChild<QPushButton*>("OK"), Qt::LeftButton);
    });
    ActivateWindow();
    QTest::keyClick(Form.get(), Qt::Key_F, Qt::AltModifier);
    ASSERT_EQ(Dialogs.Pending(), 0u);
    EXPECT_EQ(SizeBoxShould(0), "20");
    EXPECT_TRUE(vietnamese.contains(FacesAt(0).value(0))) << FacesAt(0).value(0).toStdString();
    EXPECT_EQ(LettersFromOneFace(family), "");
    EXPECT_EQ(FontName()->currentText(), family);
    EXPECT_EQ(FontSize()->text(), "20");
    const rtf::TDocument saved = rtf::ReadRtf(Editor()->SaveRtf());
    ASSERT_FALSE(saved.Paragraphs.at(0).Runs.empty());
    EXPECT_EQ(saved.Paragraphs[0].Runs[0].Format.FontName, family.toStdString());
    EXPECT_EQ(saved.Paragraphs[0].Runs[0].Format.SizeHalfPoints, 40);
    Dialogs.Answer("No");  // the change is not saved
    Close();
    std::filesystem::remove_all(
        Root.filePath(QString::fromStdString("+" + ToDigitForm(*QStringToVni("Phông")))).toStdString());
  }
}

// The dialog starts from the family the text names, also one that is not installed, and
// keeps it when only the size changes; it lists plain family names, each once.
TEST_F(EditorFontsTest, FontDialogKeepsAFamilyThatIsNotInstalled) {
  OpenStored({{"an", RichEntry("VNI-Times", {Verse})}});
  Editor()->setFocus();
  QTest::keyClick(Editor(), Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(Editor(), Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
  Dialogs.Answer([](QWidget* w) {
    auto* d = qobject_cast<TFontDialog*>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->FamilyEdit->text(), "VNI-Times");
    QStringList seen;
    for (int i = 0; i < d->FamilyList->count(); ++i) {
      const QString name = d->FamilyList->item(i)->text();
      EXPECT_FALSE(name.contains('[')) << name.toStdString();
      EXPECT_FALSE(seen.contains(name, Qt::CaseInsensitive)) << name.toStdString();
      seen << name;
    }
    d->SizeEdit->selectAll();
    QTest::keyClicks(d->SizeEdit, "100");
    QTest::mouseClick(d->findChild<QPushButton*>("OK"), Qt::LeftButton);
  });
  ActivateWindow();
  QTest::keyClick(Form.get(), Qt::Key_F, Qt::AltModifier);
  ASSERT_EQ(Dialogs.Pending(), 0u);
  EXPECT_EQ(FontName()->currentText(), "VNI-Times");
  EXPECT_EQ(FontSize()->text(), "100");
  const rtf::TDocument saved = rtf::ReadRtf(Editor()->SaveRtf());
  ASSERT_FALSE(saved.Paragraphs.at(0).Runs.empty());
  EXPECT_EQ(saved.Paragraphs[0].Runs[0].Format.FontName, "VNI-Times");
  EXPECT_EQ(saved.Paragraphs[0].Runs[0].Format.SizeHalfPoints, 200);
}

// ---- One face for every letter ----

TEST_F(EditorFontsTest, EveryLetterOfTheSampleIsDrawnFromTheFaceOfItsRun) {
  const std::filesystem::path sample = QCoreApplication::applicationDirPath().toStdString() + "/+Poetry";
  ASSERT_TRUE(std::filesystem::exists(sample / "qdidx.dic")) << "the sample dictionary is built beside the tests";
  std::filesystem::copy(sample, Root.filePath("+Poetry").toStdString());
  UseDictionary("Poetry");
  SetSetting("Poetry", "Formated", "1");
  Start();
  const int count = WordList()->ItemCount();
  ASSERT_GT(count, 50);
  int letters = 0;
  for (int row = 0; row < count; ++row) {
    ASSERT_EQ(ShownEntry(), row);
    const std::string wrong = LettersFromOneFace(Panel4()->text());
    EXPECT_TRUE(wrong.empty()) << wrong;
    letters += Editor()->toPlainText().size();
    MoveInList(Qt::Key_Down);
  }
  EXPECT_GT(letters, 20 * count) << count;
}

// Families that are not installed, or installed without the Vietnamese letters, of each
// kind: each shows in one face that covers Vietnamese, of the same kind where there is one.
TEST_F(EditorFontsTest, FamiliesWithoutVietnameseShowInOneFaceOfTheirKind) {
  const QStringList vietnamese = QFontDatabase::families(QFontDatabase::Vietnamese);
  ASSERT_FALSE(vietnamese.isEmpty());
  QStringList lacking;  // installed, but without the Vietnamese letters
  for (const QString& f : QFontDatabase::families())
    if (!vietnamese.contains(f) && !f.contains('[') && QFontDatabase::isSmoothlyScalable(f)) lacking << f;
  const std::vector<std::string> families = {"Times New Roman", "Courier New", "VNI-Times", "Arial", "thanhoa"};
  std::vector<std::pair<QString, std::string>> entries;
  QStringList named;
  for (const std::string& f : families) named << QString::fromStdString(f);
  named << lacking;
  // Names in the order of the list however many families there are: "w" and the
  // number's letters, "wa" to "wz", then "wza" to "wzz", and so on.
  auto entryName = [](int i) { return "w" + QString(i / 26, 'z') + QChar('a' + i % 26); };
  for (int i = 0; i < named.size(); ++i)
    entries.push_back({entryName(i), RichEntry(named[i].toStdString(), {Verse})});
  OpenStored(entries);
  QStringList serifs;
  for (const QString& f : vietnamese)
    if (f.contains("Serif") && !f.contains("Sans")) serifs << f;
  for (int i = 0; i < named.size(); ++i) {
    ASSERT_EQ(ShownEntry(), i);
    EXPECT_EQ(LettersFromOneFace(named[i]), "");
    // Drawn in a face that covers Vietnamese; named, in the box, as the entry names it.
    const QString face = FacesAt(1).value(0);
    EXPECT_TRUE(vietnamese.contains(face)) << named[i].toStdString() << " in " << face.toStdString();
    EXPECT_EQ(FontName()->currentText(), named[i]);
    // A serif name keeps to a serif face when one covers Vietnamese.
    if (named[i] == "Times New Roman" && !serifs.isEmpty()) {
      EXPECT_TRUE(serifs.contains(face)) << face.toStdString();
    }
    MoveInList(Qt::Key_Down);
  }
}

TEST_F(EditorFontsTest, TheEntryKeepsTheFamilyItNamesWhenSaved) {
  OpenStored({{"an", RichEntry("Courier New", {Verse})}});
  TypeAtEnd(" xa");
  Dialogs.Answer("Yes");
  ActivateWindow();
  QTest::keyClick(Form.get(), Qt::Key_S, Qt::AltModifier);
  const rtf::TDocument saved = rtf::ReadRtf(StoredText(0));
  ASSERT_EQ(saved.Paragraphs.size(), 1u);
  ASSERT_EQ(saved.Paragraphs[0].Runs.size(), 1u);
  EXPECT_EQ(saved.Paragraphs[0].Runs[0].Format.FontName, "Courier New");
}

// ---- Saved as typed ----

TEST_F(EditorFontsTest, TextTypedInTheDefaultFontKeepsItsSizeThroughSaveAndReload) {
  OpenStored({{"an", ""}, {"ba", *QStringToVni("ba: plain")}});
  for (int entry = 0; entry < 2; ++entry) {
    TypeAtEnd(" typed");
    const int at = Editor()->document()->characterCount() - 2;
    const double typed = DrawnPoints(at);
    const QString face = FacesAt(at).value(0);
    ASSERT_GT(typed, 0);
    Dialogs.Answer("Yes");
    ActivateWindow();
    QTest::keyClick(Form.get(), Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(rtf::IsRtf(StoredText(entry))) << entry;
    // Away and back: the entry is read from the store again.
    MoveInList(entry == 0 ? Qt::Key_Down : Qt::Key_Up);
    MoveInList(entry == 0 ? Qt::Key_Up : Qt::Key_Down);
    ASSERT_EQ(ShownEntry(), entry);
    ASSERT_TRUE(Editor()->toPlainText().endsWith(" typed"));
    const int back = Editor()->document()->characterCount() - 2;
    EXPECT_EQ(DrawnPoints(back), typed) << entry;
    EXPECT_EQ(FacesAt(back).value(0), face) << entry;
    Editor()->setFocus();
    QTest::keyClick(Editor(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(FontSize()->text(), SizeBoxShould(back)) << entry;
    MoveInList(Qt::Key_Down);
  }
}

// ---- The ruler ----

TEST_F(EditorFontsTest, RightIndentMarkerStandsRightFromTheFirstPaint) {
  // 36 points of right indent: 48 pixels, and the gutter's 6 points, 8 pixels.
  OpenStored({{"an", RichEntry("Arial", {"indented"}, 24, std::nullopt, 720)}, {"ba", *QStringToVni("ba")}});
  Form->grab();
  const int width = Ruler()->contentsRect().width();
  EXPECT_EQ(RightInd()->x(), width - 6 - 56);
  // It keeps to the right edge when the window is resized.
  Form->resize(Form->width() + 100, Form->height());
  QApplication::processEvents();
  Form->grab();
  const int wider = Ruler()->contentsRect().width();
  EXPECT_GT(wider, width);
  EXPECT_EQ(RightInd()->x(), wider - 6 - 56);
  // A paragraph without an indent: 14 pixels from the right edge.
  MoveInList(Qt::Key_Down);
  EXPECT_EQ(RightInd()->x(), wider - 14);
}

// ---- Web addresses ----

TEST_F(EditorFontsTest, TypedWebAddressesShowAsLinks) {
  OpenStored({{"an", *QStringToVni("an: peace")}});
  TypeAtEnd(" see www.example.com, or http://example.org/a/b. Not example.com");
  const QTextBlock block = Editor()->document()->lastBlock();
  const QString text = block.text();
  QStringList shown;
  for (const QTextLayout::FormatRange& r : block.layout()->formats()) {
    EXPECT_TRUE(r.format.fontUnderline());
    EXPECT_EQ(r.format.foreground().color(), Editor()->palette().color(QPalette::Link));
    shown << text.mid(r.start, r.length);
  }
  EXPECT_EQ(shown, (QStringList{"www.example.com", "http://example.org/a/b"}));
  // Shown so, not saved so: the text keeps its own format.
  EXPECT_EQ(Editor()->SaveRtf().find("HYPERLINK"), std::string::npos);
  const rtf::TDocument saved = rtf::ReadRtf(Editor()->SaveRtf());
  for (const rtf::TRun& r : saved.Paragraphs.at(0).Runs) EXPECT_FALSE(r.Format.Underline);
}

}  // namespace
}  // namespace tudien::test
