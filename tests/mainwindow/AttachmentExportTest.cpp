// Saving an attachment whose stored name is a path: the save dialog offers only the
// name, in its usual folder.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "MainWindowFixture.h"

namespace tudien::test {
namespace {

// The test changes the process's working folder; TearDown puts it back so that later tests do not
// run inside Root.
class AttachmentExportTest : public MainWindowTest {
 protected:
  void TearDown() override {
    // SavedFolder stays empty when the test stops before changing folder, and nothing is restored
    // then.
    if (!SavedFolder.isEmpty()) QDir::setCurrent(SavedFolder);
    MainWindowTest::TearDown();
  }
  QString SavedFolder;
};

TEST_F(AttachmentExportTest, AStoredPathOffersOnlyTheName) {
  const QString name = QString::fromUtf8("Kèm");
  MakeDictionary(name, {{"a", ""}});
  // The dictionary's folder is named by the digit form of the name's VNI bytes; it is used for
  // direct access to its files below.
  const std::string folderName = ToDigitForm(*QStringToVni(name));
  ASSERT_TRUE(OpenDictionary(folderName));
  // Attached under a name as long as the path it becomes below.
  const QString source = Root.filePath("planted-name-0000.sh");
  {
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("echo attached\n");
  }
  ASSERT_TRUE(ImportAttachment(0, source.toStdString()));
  CloseDictionary();
  {
    QFile attachments(Root.filePath(QString::fromStdString("+" + folderName + "/qdattach.dic")));
    ASSERT_TRUE(attachments.open(QIODevice::ReadWrite));
    QByteArray bytes = attachments.readAll();
    const qsizetype at = bytes.indexOf("planted-name-0000.sh");
    ASSERT_GE(at, 0);
    // Both names are 20 bytes long, so the file keeps its length and every offset in it stays
    // valid.
    bytes.replace(at, 20, "../../../../tmp/x.sh");
    ASSERT_TRUE(attachments.seek(0));
    ASSERT_EQ(attachments.write(bytes), bytes.size());
  }
  // From the working folder the path leads to a folder that exists.
  ASSERT_TRUE(QDir(Root.path()).mkpath("w/1/2/3"));
  ASSERT_TRUE(QDir(Root.path()).mkpath("tmp"));
  SavedFolder = QDir::currentPath();
  // From Root/w/1/2/3, four ".." steps lead back to Root, so the stored name points at
  // Root/tmp/x.sh.
  ASSERT_TRUE(QDir::setCurrent(Root.filePath("w/1/2/3")));

  UseDictionary(name);
  Start();
  // Confirms the program reads back the edited name unchanged.
  ASSERT_STREQ(AttachmentName(0), "../../../../tmp/x.sh");
  const QString target = Root.filePath("saved.sh");
  QString offeredFolder, offeredName;
  QStringList selected;
  // The handler records what the dialog offered before it selects the target and accepts.
  Dialogs.Answer([&](QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(d, nullptr);
    offeredFolder = d->directory().absolutePath();
    auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    offeredName = edit->text();
    selected = d->selectedFiles();
    d->selectFile(target);
    static_cast<QDialog*>(d)->accept();
  });
  // Through the menu, as the user does.
  QMenuBar* bar = Form->menuBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(Menu("ToolsMenu")->menuAction()).center());
  ASSERT_TRUE(WaitFor([&] { return Menu("ToolsMenu")->isVisible(); }));
  ASSERT_TRUE(Action("Exportattachments1")->isEnabled());
  QTest::mouseClick(Menu("ToolsMenu"), Qt::LeftButton, {},
                    Menu("ToolsMenu")->actionGeometry(Action("Exportattachments1")).center());
  // Waits until the handler has run; offeredName is only filled inside it.
  ASSERT_TRUE(WaitFor([&] { return Dialogs.Pending() == 0 && !offeredName.isEmpty(); }));

  EXPECT_EQ(offeredName.toStdString(), "x.sh");
  // The offered folder is the usual current folder, not the one the stored path leads to.
  EXPECT_EQ(offeredFolder.toStdString(), QDir::currentPath().toStdString());
  EXPECT_EQ(selected.join('|').toStdString(), QDir::current().filePath("x.sh").toStdString());
  // An empty tmp shows that nothing was written where the stored path points.
  EXPECT_TRUE(QDir(Root.filePath("tmp")).isEmpty());
  QFile out(target);
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  EXPECT_EQ(out.readAll(), "echo attached\n");
}

}  // namespace
}  // namespace tudien::test
