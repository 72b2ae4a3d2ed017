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
    ASSERT_TRUE(WaitFor([this] { return Form->ToolsMenu->isVisible(); }));
    QTest::keyClick(Form->ToolsMenu, Qt::Key_I);
    ASSERT_TRUE(WaitFor([this] { return Dialogs.Pending() == 0 && !Form->ToolsMenu->isVisible(); }));
  }
  void Show(const QString& word) {
    Form->Edit1->setFocus();
    Form->Edit1->setText(word);
    QTest::keyClick(Form->Edit1, Qt::Key_Return);
  }
  // The face and the pixel size that draw the entry's first letter, and what the font
  // boxes say at it.
  QString Look() {
    const QTextBlock block = Form->Editor->document()->begin();
    Form->Editor->document()->documentLayout()->blockBoundingRect(block);
    const QList<QGlyphRun> runs = block.layout()->glyphRuns(0, 1);
    if (runs.isEmpty()) return "nothing drawn";
    Form->Editor->moveCursor(QTextCursor::Start);
    Form->Editor->moveCursor(QTextCursor::NextCharacter);
    return runs.front().rawFont().familyName() + " " + QString::number(runs.front().rawFont().pixelSize()) +
           "px, boxes " + Form->FontName->currentText() + " " + Form->FontSize->text();
  }
};

TEST_F(ImportLookTest, PlainAndRichEntriesShowAlike) {
  SetImportProgressDelay(1000 * 1000 * 1000);
  MakeDictionary("Cũ", {{"cũ", "old"}});
  UseDictionary("Cũ");
  Start();
  // "house" stays plain; the Chinese letters have no place in the one-byte code, and
  // their entry becomes rich text.
  const QString path = Root.filePath("Nhà.tsv");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QString::fromUtf8("nhà\thouse\nmèo\tcat 猫\n").toUtf8());
  file.close();
  Import(path);
  ASSERT_EQ(Form->windowTitle(), QString::fromUtf8("Nhà"));
  Show(QString::fromUtf8("nhà"));
  ASSERT_EQ(Form->Editor->toPlainText(), "house");
  const QString plain = Look();
  Show(QString::fromUtf8("mèo"));
  ASSERT_EQ(Form->Editor->toPlainText(), QString::fromUtf8("cat 猫"));
  EXPECT_EQ(Look(), plain);
  EXPECT_TRUE(plain.contains(QString::fromLatin1(rtf::DefaultEntryFont))) << plain.toStdString();
}

}  // namespace
}  // namespace tudien::test
