// The dialogs and windows that the main window's commands open, met as the user meets
// them: help, the entry name dialog, the password prompt and the about box.
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include "MainWindowFixture.h"
#include "dialogs/AboutForm.h"
#include "dialogs/CdAdd.h"
#include "dialogs/Help.h"
#include "dialogs/PasswordPromptf.h"

namespace tudien::test {
namespace {

class MainWindowDialogsTest : public MainWindowTest {
 protected:
  void Open() {
    MakeDictionary("Thanh", {{"a", "*a"}, {"b", "*b"}});
    UseDictionary("Thanh");
    Start();
  }
  // After a modal dialog the window may not be the active one under offscreen.
  void Activate() {
    // The closed dialog's own activation may still be on its way.
    QApplication::processEvents();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  }
  THelpForm* Help() const { return Form->findChild<THelpForm*>(QString(), Qt::FindDirectChildrenOnly); }
};

// The heading that holds the text; the links at the top of the page name the same words.
QRect HeadingRect(QTextBrowser& browser, const QString& text) {
  for (QTextBlock b = browser.document()->begin(); b.isValid(); b = b.next())
    if (b.blockFormat().headingLevel() > 0 && b.text().contains(text)) return browser.cursorRect(QTextCursor(b));
  return {};
}

TEST_F(MainWindowDialogsTest, TheHelpMenuShowsThePageInOneWindowOfTheProgram) {
  Open();
  const struct {
    QAction* Item;
    const char* Anchor;
    const char* Heading;
  } cases[] = {{Action("HelpContentsItem"), "contents", "Vietnamese dictionary"},
               {Action("HelpHowToUseItem"), "how-to-use", "How to use this help"},
               {Action("HelpSearchItem"), "index", "Commands and keys"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Anchor);
    Activate();
    // A click on "Help" in the menu bar, then on the item.
    QMenuBar* bar = Form->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(Menu("HelpMenu")->menuAction()).center());
    ASSERT_TRUE(WaitFor([&] { return Menu("HelpMenu")->isVisible(); }));
    QTest::mouseClick(Menu("HelpMenu"), Qt::LeftButton, {}, Menu("HelpMenu")->actionGeometry(c.Item).center());
    ASSERT_TRUE(WaitFor([&] { return Help() && Help()->isVisible(); }));
    THelpForm* help = Help();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    EXPECT_EQ(Form->findChildren<THelpForm*>().size(), 1);
    EXPECT_EQ(help->windowTitle(), "tudien help");
    EXPECT_EQ(help->Browser->source().fragment(), c.Anchor);
    EXPECT_TRUE(help->Browser->viewport()->rect().contains(HeadingRect(*help->Browser, c.Heading)));
  }
  // Search for Help On... leaves the cursor in the find box; Enter finds the typed words.
  THelpForm* help = Help();
  EXPECT_EQ(help->focusWidget(), help->FindEdit);
  QTest::keyClicks(help->FindEdit, "Word list");
  QTest::keyClick(help->FindEdit, Qt::Key_Return);
  EXPECT_EQ(help->Browser->textCursor().selectedText().toLower(), "word list");
  // Esc closes it, and the next command makes a new one.
  QTest::keyClick(help->FindEdit, Qt::Key_Escape);
  EXPECT_TRUE(WaitFor([&] { return Help() == nullptr; }));
}

TEST_F(MainWindowDialogsTest, TheEntryNameDialogIsCentredOnTheScreenAtEveryUse) {
  Open();
  const QPoint screenCentre = Form->screen()->availableGeometry().center();
  std::vector<QPoint> centres;
  for (const auto& [key, caption] : {std::pair{Qt::Key_A, "Add new entry"},
                                     {Qt::Key_A, "Add new entry"},
                                     {Qt::Key_R, "Rename entry"},
                                     {Qt::Key_A, "Add new entry"}}) {
    Dialogs.Answer([&centres, caption](QWidget* d) {
      EXPECT_EQ(d->windowTitle(), caption);
      centres.push_back(d->frameGeometry().center());
      TModalAnswerer::Click(d, "CancelBtn");
    });
    Activate();
    QTest::keyClick(Form.get(), key, Qt::AltModifier);
    ASSERT_TRUE(WaitFor([&] { return Dialogs.Pending() == 0 && !TCDAddWordDlg::Instance()->isVisible(); }));
  }
  ASSERT_EQ(centres.size(), 4u);
  // Within the width of the window frame, which the first showing does not know yet.
  for (const QPoint& c : centres) EXPECT_LE((c - screenCentre).manhattanLength(), 8) << c.x() << "," << c.y();
}

TEST_F(MainWindowDialogsTest, ThePasswordPromptShowsTheWholeDictionaryName) {
  const QString name = QString::fromUtf8("Từ điển Tiếng Việt của thư viện trường");
  MakeDictionary(name, {{"a", "*a"}}, "khoa");
  UseDictionary(name);
  Dialogs.Answer([&](QWidget* d) {
    auto* prompt = qobject_cast<TPasswordPrompt*>(d);
    ASSERT_NE(prompt, nullptr);
    const QString text = prompt->Label1->text();
    EXPECT_EQ(text, "&Enter the password for " + name + " dictionary :");
    const QRect label = prompt->Label1->geometry();
    const QRect needed =
        QFontMetrics(prompt->Label1->font())
            .boundingRect(QRect(0, 0, label.width(), 1000), Qt::TextWordWrap | Qt::TextShowMnemonic, text);
    EXPECT_LE(needed.height(), label.height());
    EXPECT_LE(needed.width(), label.width());
    EXPECT_TRUE(prompt->rect().contains(label));
    EXPECT_LT(label.bottom(), prompt->Password->y());
    QTest::keyClicks(prompt->Password, "khoa");
    QTest::keyClick(prompt->Password, Qt::Key_Return);
  });
  Start();
  EXPECT_EQ(Dialogs.Seen().size(), 1u);
  EXPECT_TRUE(DictionaryIsOpen());
  EXPECT_EQ(Form->windowTitle(), name);
}

// A start whose last dictionary is locked shows its window first and asks over it; a
// Cancel leaves a window that says the dictionary is locked and opens another with F3.
TEST_F(MainWindowDialogsTest, ALockedLastDictionaryIsAskedForOverTheShownWindow) {
  MakeDictionary("Locked", {{"a", "*a"}}, "khoa");
  MakeDictionary("Open", {{"bee", "a bee"}});
  UseDictionary("Locked");
  bool windowShown = false;
  Dialogs.Answer([&](QWidget* d) {
    auto* prompt = qobject_cast<TPasswordPrompt*>(d);
    ASSERT_NE(prompt, nullptr);
    windowShown = prompt->parentWidget() && prompt->parentWidget()->isVisible();
    QTest::keyClick(prompt->Password, Qt::Key_Escape);
  });
  Start();
  EXPECT_EQ(Dialogs.Seen().size(), 1u);
  EXPECT_TRUE(windowShown);
  EXPECT_EQ(Panel4()->text(), "Locked by a password");
  EXPECT_TRUE(StatusBar1()->text().startsWith("Locked")) << StatusBar1()->text().toStdString();
  PickOnShelf("Open");
  QTest::keyClick(Form.get(), Qt::Key_F3);
  EXPECT_EQ(Form->windowTitle(), "Open");
  EXPECT_EQ(Panel4()->text(), "bee");
}

TEST_F(MainWindowDialogsTest, TheAboutBoxShowsTheWholeSystemLine) {
  Open();
  Dialogs.Answer([](QWidget* d) {
    auto* box = qobject_cast<TfrmAbout*>(d);
    ASSERT_NE(box, nullptr);
    const QString line = box->WinVer->text();
    EXPECT_EQ(line, SystemVersionText());
    const QRect shown = box->WinVer->geometry();
    const QRect needed =
        QFontMetrics(box->WinVer->font()).boundingRect(QRect(0, 0, shown.width(), 1000), Qt::TextWordWrap, line);
    EXPECT_LE(needed.height(), shown.height());
    EXPECT_TRUE(box->ClientArea()->rect().contains(shown));
    EXPECT_LT(shown.bottom(), box->Label2->y());
    QTest::keyClick(box, Qt::Key_Escape);
  });
  Activate();
  QTest::keyClick(Form.get(), Qt::Key_F2);
  EXPECT_EQ(Dialogs.Seen().size(), 1u);
}

}  // namespace
}  // namespace tudien::test
