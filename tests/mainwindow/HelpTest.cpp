// The help as the user meets it: its keys, its find box, the entry name dialog's Help
// button, and a page that tells of every command and of the keyboard as it types.
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include "MainWindowFixture.h"
#include "dialogs/CdAdd.h"
#include "dialogs/Help.h"
#include "dialogs/WordsPatternf.h"
#include "widgets/QDKeyboard.h"

namespace tudien::test {
namespace {

class HelpTest : public MainWindowTest {
 protected:
  void Open() {
    MakeDictionary("Thanh", {{"a", "*a"}, {"b", "*b"}});
    UseDictionary("Thanh");
    Start();
    Activate();
  }
  void Activate() {
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  }
  THelpForm* Help(QWidget* owner) const {
    return owner->findChild<THelpForm*>(QString(), Qt::FindDirectChildrenOnly);
  }
  // The page as the help window shows it, without markup.
  static QString PageText() {
    QFile file(HelpUrl(QString()).toLocalFile());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QTextDocument page;
    page.setHtml(QString::fromUtf8(file.readAll()));
    return page.toPlainText();
  }
  static QString PageHtml() {
    QFile file(HelpUrl(QString()).toLocalFile());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
  }
};

// The heading that holds the text is in view.
bool HeadingShown(QTextBrowser& browser, const QString& text) {
  for (QTextBlock b = browser.document()->begin(); b.isValid(); b = b.next())
    if (b.blockFormat().headingLevel() > 0 && b.text().contains(text))
      return browser.viewport()->rect().contains(browser.cursorRect(QTextCursor(b)));
  return false;
}

TEST_F(HelpTest, EachHelpCommandHasItsKey) {
  Open();
  const struct {
    QKeyCombination Key;
    const char* Anchor;
    const char* Heading;
    bool InFindBox;
  } cases[] = {{QKeyCombination(Qt::Key_F1), "contents", "Vietnamese dictionary", false},
               {QKeyCombination(Qt::ShiftModifier, Qt::Key_F1), "index", "Commands and keys", true},
               {QKeyCombination(Qt::ControlModifier, Qt::Key_F1), "how-to-use", "How to use this help", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Anchor);
    // Back in the main window's search box, as after a click on it.
    Activate();
    QTest::mouseClick(Edit1(), Qt::LeftButton);
    ASSERT_TRUE(Edit1()->hasFocus());
    QTest::keyClick(Edit1(), c.Key.key(), c.Key.keyboardModifiers());
    ASSERT_TRUE(WaitFor([&] { return Help(Form.get()) && Help(Form.get())->isVisible(); }));
    THelpForm* help = Help(Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    EXPECT_EQ(help->Browser->source().fragment(), c.Anchor);
    EXPECT_TRUE(HeadingShown(*help->Browser, c.Heading));
    EXPECT_EQ(help->focusWidget() == help->FindEdit, c.InFindBox);
    QTest::keyClick(help->focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&] { return Help(Form.get()) == nullptr; }));
  }
  // The menu shows each key beside its item.
  for (QAction* a : Menu("HelpMenu")->actions()) {
    if (!a->isSeparator()) {
      EXPECT_FALSE(a->shortcut().isEmpty()) << a->text().toStdString();
    }
  }
}

TEST_F(HelpTest, TheFindBoxSaysWhenTheTextIsNowhereOnThePage) {
  Open();
  QTest::keyClick(Edit1(), Qt::Key_F1, Qt::ShiftModifier);
  ASSERT_TRUE(WaitFor([&] { return Help(Form.get()) && Help(Form.get())->isVisible(); }));
  THelpForm* help = Help(Form.get());
  ASSERT_EQ(help->focusWidget(), help->FindEdit);
  const struct {
    const char* Typed;
    bool Found;
  } cases[] = {{"Ignore marks", true}, {"zqxwv", false}, {"Search in Data", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    help->FindEdit->clear();
    QTest::keyClicks(help->FindEdit, c.Typed);
    EXPECT_TRUE(help->FindStatus->text().isEmpty());
    QTest::keyClick(help->FindEdit, Qt::Key_Return);
    if (c.Found) {
      EXPECT_EQ(help->Browser->textCursor().selectedText().toLower(), QString(c.Typed).toLower());
      EXPECT_TRUE(help->FindStatus->text().isEmpty());
    } else {
      EXPECT_EQ(help->FindStatus->text(), QString("\"%1\" is not on this page.").arg(c.Typed));
      EXPECT_TRUE(help->FindStatus->isVisible());
      // A new try starts without the old answer.
      QTest::keyClick(help->FindEdit, Qt::Key_Backspace);
      EXPECT_TRUE(help->FindStatus->text().isEmpty());
    }
  }
}

TEST_F(HelpTest, TheEntryNameDialogsHelpOpensThePageAtNamingAnEntry) {
  Open();
  for (const bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "F1" : "the Help button");
    bool shown = false;
    Dialogs.Answer([&](QWidget* d) {
      // Closed however the checks end: a dialog left open would hang the run.
      struct TCancel {
        QWidget* Dialog;
        ~TCancel() {
          if (Dialog->isVisible()) TModalAnswerer::Click(Dialog, "CancelBtn");
        }
      } cancel{d};
      auto* dialog = qobject_cast<TCDAddWordDlg*>(d);
      ASSERT_NE(dialog, nullptr);
      d->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(d));
      if (byKey)
        QTest::keyClick(dialog->SongName, Qt::Key_F1);
      else
        QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
      ASSERT_TRUE(WaitFor([&] { return Help(d) && Help(d)->isVisible(); }));
      THelpForm* help = Help(d);
      EXPECT_EQ(help->Browser->source().fragment(), "entry-name");
      EXPECT_TRUE(HeadingShown(*help->Browser, "Naming an entry"));
      shown = true;
      EXPECT_TRUE(d->isVisible());  // help leaves the dialog open
      QTest::keyClick(help->Browser, Qt::Key_Escape);
      EXPECT_TRUE(WaitFor([&] { return Help(d) == nullptr; }));
    });
    Activate();
    QTest::keyClick(Form.get(), Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(WaitFor([&] { return Dialogs.Pending() == 0 && !TCDAddWordDlg::Instance()->isVisible(); }));
    EXPECT_TRUE(shown);
  }
}

// Every command of the menus, and the pattern window's choices, have their place.
TEST_F(HelpTest, ThePageTellsOfEveryCommand) {
  Open();
  const QString page = PageText();
  auto plain = [](QString text) {
    text.remove('&');
    while (text.endsWith('.') || text.endsWith(' ')) text.chop(1);
    return text;
  };
  std::function<void(QMenu*)> walk = [&](QMenu* menu) {
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) continue;
      const QString name = plain(a->text());
      EXPECT_TRUE(page.contains(name, Qt::CaseInsensitive)) << name.toStdString();
      if (a->menu()) walk(a->menu());
    }
  };
  for (QAction* top : Form->menuBar()->actions())
    if (top->menu()) walk(top->menu());

  QTest::keyClick(Edit1(), Qt::Key_L, Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([] { return TWordsPattern::Current() && TWordsPattern::Current()->isVisible(); }));
  for (QAbstractButton* b : TWordsPattern::Current()->findChildren<QAbstractButton*>()) {
    if (!b->text().isEmpty()) {
      EXPECT_TRUE(page.contains(plain(b->text()), Qt::CaseInsensitive)) << b->text().toStdString();
    }
  }
  TWordsPattern::CloseCurrent();
  for (const char* topic : {"Import dictionary file", "Suggestions for words typed without marks", "Search in Data",
                            "Ignore marks", "Print"})
    EXPECT_TRUE(page.contains(topic)) << topic;
}

// Each example of the keyboard's part of the page, typed into the search box with the
// Vietnamese keyboard on, gives what the page says.
TEST_F(HelpTest, TheKeyboardExamplesTypeWhatThePageSays) {
  Open();
  const QString html = PageHtml();
  const QString keyboard = html.mid(html.indexOf("id=\"keyboard\""), html.indexOf("id=\"index\"") - html.indexOf("id=\"keyboard\""));
  // "<kbd>a1</kbd> &rarr; á", "<kbd>vie65t</kbd> gives &ldquo;việt&rdquo;", "<kbd>A1</kbd> gives Á"
  const QRegularExpression example(
      R"(<kbd>([^<]+)</kbd>\s*(?:&rarr;|gives)\s*(?:&ldquo;([^&]+)&rdquo;|([^\s,.<]+)))");
  std::vector<std::pair<QString, QString>> examples;
  for (auto it = example.globalMatch(keyboard); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    examples.emplace_back(m.captured(1), m.captured(2).isEmpty() ? m.captured(3) : m.captured(2));
  }
  // Every key of the table and every rule's example.
  ASSERT_GE(examples.size(), 18u);
  // "a61 and a16 both give ấ", "stays a digit": the rules' words.
  examples.emplace_back("a61", QString::fromUtf8("ấ"));
  examples.emplace_back("a16", QString::fromUtf8("ấ"));
  examples.emplace_back("a11", QString::fromUtf8("á"));
  examples.emplace_back("viet5", "viet5");
  ASSERT_TRUE(QDKeyboard1()->Enabled());
  for (const auto& [keys, expected] : examples) {
    SCOPED_TRACE(keys.toStdString());
    Edit1()->setFocus();
    Edit1()->clear();
    for (QChar k : keys) QTest::keyClick(Edit1(), k.toLatin1());
    EXPECT_EQ(Edit1()->text(), expected);
  }
}

}  // namespace
}  // namespace tudien::test
