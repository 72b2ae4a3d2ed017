// An imported dictionary has one default look: its entries kept as plain text and those
// that the import made rich text show in the same face and size, and the font boxes
// say the same of both.
#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileDialog>
#include <QGlyphRun>
#include <QLineEdit>
#include <QMenu>
#include <QRawFont>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <cstdint>
#include <filesystem>

#include "MainWindowFixture.h"
#include "dialogs/CreateDicf.h"
#include "mainwindow/Fntcblst.h"
#include "mainwindow/ImportCommand.h"
#include "rtf/RtfDocument.h"

namespace tudien::test {
namespace {

class ImportLookTest : public MainWindowTest {
 protected:
  void TearDown() override {
    SetImportProgressDelay(DefaultImportProgressDelay);
    MainWindowTest::TearDown();
    std::error_code ec;
    std::filesystem::remove_all(Root.path().toStdString(), ec);
  }
  // Tools > Import dictionary file with the file, its offered name kept.
  void Import(const QString& path) {
    Dialogs.Answer([path](QWidget* w) {
      auto* d = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(d, nullptr);
      d->selectFile(path);
      static_cast<QDialog*>(d)->accept();
    });
    Dialogs.Answer([](QWidget* w) {
      auto* d = dynamic_cast<TCreateDicDlg*>(w);
      ASSERT_NE(d, nullptr);
      d->OKBtn->click();
    });
    Dialogs.Answer("OK");
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    QTest::keyClick(Form.get(), Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(WaitFor([this] { return Menu("ToolsMenu")->isVisible(); }));
    QTest::keyClick(Menu("ToolsMenu"), Qt::Key_I);
    ASSERT_TRUE(WaitFor([this] { return Dialogs.Pending() == 0 && !Menu("ToolsMenu")->isVisible(); }));
  }
  void Show(const QString& word) {
    Edit1()->setFocus();
    Edit1()->setText(word);
    QTest::keyClick(Edit1(), Qt::Key_Return);
  }
  // The face and the pixel size that draw the entry's first letter, and what the font
  // boxes say at it.
  QString Look() {
    const QTextBlock block = Editor()->document()->begin();
    Editor()->document()->documentLayout()->blockBoundingRect(block);
    const QList<QGlyphRun> runs = block.layout()->glyphRuns(0, 1);
    if (runs.isEmpty()) return "nothing drawn";
    Editor()->moveCursor(QTextCursor::Start);
    Editor()->moveCursor(QTextCursor::NextCharacter);
    return runs.front().rawFont().familyName() + " " + QString::number(runs.front().rawFont().pixelSize()) +
           "px, boxes " + FontName()->currentText() + " " + FontSize()->text();
  }
};

std::string Be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

struct TSourceFile {
  QString Name;                                       // the dictionary the import makes
  std::vector<std::pair<QString, QByteArray>> Files;  // the first is chosen
};

// "house" stays plain in each; the other entry becomes rich text: in the TSV file for
// its Chinese letters, which have no place in the one-byte code, in the StarDict one
// for its HTML.
std::vector<TSourceFile> Sources() {
  std::vector<TSourceFile> sources;
  sources.push_back({QString::fromUtf8("Nhà"),
                     {{QString::fromUtf8("Nhà.tsv"), QString::fromUtf8("nhà\thouse\nmèo\tcat 猫\n").toUtf8()}}});
  // StarDict without a same type sequence: each text begins with its own type.
  std::string idx, dict;
  for (const auto& [word, text] :
       std::vector<std::pair<std::string, std::string>>{{"m\xc3\xa8o", std::string("h") + "cat <b>words</b>" + '\0'},
                                                        {"nh\xc3\xa0", std::string("m") + "house" + '\0'}}) {
    idx += word + '\0' + Be32(static_cast<std::uint32_t>(dict.size())) + Be32(static_cast<std::uint32_t>(text.size()));
    dict += text;
  }
  const QByteArray ifo = QString("StarDict's dict ifo file\nversion=2.4.2\nwordcount=2\nidxfilesize=%1\nbookname=Sao\n")
                             .arg(idx.size())
                             .toUtf8();
  sources.push_back(
      {"Sao",
       {{"sao.ifo", ifo}, {"sao.idx", QByteArray::fromStdString(idx)}, {"sao.dict", QByteArray::fromStdString(dict)}}});
  return sources;
}

TEST_F(ImportLookTest, PlainAndRichEntriesShowAlike) {
  SetImportProgressDelay(1000 * 1000 * 1000);
  MakeDictionary("Cũ", {{"cũ", "old"}});
  UseDictionary("Cũ");
  Start();
  for (const TSourceFile& source : Sources()) {
    SCOPED_TRACE(source.Name.toStdString());
    for (const auto& [name, bytes] : source.Files) {
      QFile file(Root.filePath(name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(bytes);
    }
    Import(Root.filePath(source.Files.front().first));
    ASSERT_EQ(Form->windowTitle(), source.Name);
    Show(QString::fromUtf8("nhà"));
    ASSERT_EQ(Editor()->toPlainText(), "house");
    const QString plain = Look();
    Show(QString::fromUtf8("mèo"));
    ASSERT_TRUE(Editor()->toPlainText().startsWith("cat ")) << Editor()->toPlainText().toStdString();
    EXPECT_EQ(Look(), plain);
    EXPECT_TRUE(plain.contains(QString::fromLatin1(rtf::DefaultEntryFont))) << plain.toStdString();
  }
}

}  // namespace
}  // namespace tudien::test
