// Every window of the program, opened as the user opens it, gives each Alt letter to one
// control only: buttons, labels with a buddy, check boxes, group boxes, the menu bar's
// titles and the window's own Alt shortcuts, and the items of each menu among
// themselves. A label without a buddy shows no ampersand. The letters act.
#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include "MainWindowFixture.h"
#include "dialogs/Choicef.h"
#include "dialogs/CdAdd.h"
#include "dialogs/Help.h"
#include "dialogs/PasswordPromptf.h"
#include "dialogs/WordsPatternf.h"

namespace tudien::test {
namespace {

// The letter after a lone '&', small; null for none ("&&" is an ampersand).
QChar MnemonicOf(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return text[i + 1].isLetterOrNumber() ? text[i + 1].toLower() : QChar();
  }
  return {};
}

// What clashes in one window, and what shows an ampersand that is no mnemonic.
QStringList ProblemsOf(QWidget* window) {
  QStringList problems;
  QMultiMap<QChar, QString> owners;
  auto note = [&](const QString& text, const QString& what) {
    const QChar letter = MnemonicOf(text);
    if (!letter.isNull()) owners.insert(letter, what + " \"" + text + "\"");
  };
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->window() != window || !w->isVisibleTo(window)) continue;
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      note(button->text(), "button");
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
      if (label->buddy())
        note(label->text(), "label");
      else if (label->textFormat() != Qt::RichText && !MnemonicOf(label->text()).isNull())
        problems << "label without a buddy shows its ampersand: \"" + label->text() + "\"";
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
      note(group->title(), "group box");
    } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
      for (QAction* a : bar->actions()) note(a->text(), "menu");
    }
  }
  // Alt and a letter on the window's own commands.
  for (QAction* a : window->findChildren<QAction*>()) {
    const QKeySequence keys = a->shortcut();
    if (keys.count() != 1 || keys[0].keyboardModifiers() != Qt::AltModifier) continue;
    const int key = keys[0].key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
      owners.insert(QChar(key).toLower(), "shortcut " + keys.toString() + " (" + a->text() + ")");
  }
  for (const QChar letter : owners.uniqueKeys()) {
    const QStringList those = owners.values(letter);
    if (those.size() > 1) problems << "Alt+" + QString(letter.toUpper()) + ": " + those.join(", ");
  }
  return problems;
}

// The items of one menu and of its submenus, each menu among itself.
QStringList MenuProblems(QMenu* menu) {
  QStringList problems;
  QMultiMap<QChar, QString> owners;
  for (QAction* a : menu->actions()) {
    if (a->isSeparator() || !a->isVisible()) continue;
    const QChar letter = MnemonicOf(a->text());
    if (!letter.isNull()) owners.insert(letter, a->text());
    if (a->menu()) problems << MenuProblems(a->menu());
  }
  for (const QChar letter : owners.uniqueKeys()) {
    const QStringList those = owners.values(letter);
    if (those.size() > 1) problems << menu->title() + ": " + those.join(", ");
  }
  return problems;
}

class MnemonicsTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    MakeDictionary("Khóa", {{"an", "*an\r\n-bình an"}, {"ba", "*ba"}, {"cá", "*cá"}}, "mk");
    MakeDictionary("Other", {{"xe", "*xe"}});
    UseDictionary("Khóa");
  }
  void TearDown() override {
    TWordsPattern::CloseCurrent();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<THelpForm*>(w)) w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MainWindowTest::TearDown();
  }
  void Check(QWidget* window, const QString& name) {
    ASSERT_NE(window, nullptr) << name.toStdString();
    EXPECT_TRUE(window->isVisible()) << name.toStdString();
    for (const QString& p : ProblemsOf(window)) Problems << name + ": " + p;
    ++Checked;
  }
  // Checks the modal window that comes next and closes it as Escape would.
  std::function<void(QWidget*)> CheckAndClose(const QString& name) {
    return [this, name](QWidget* w) {
      Check(w, name);
      qobject_cast<QDialog*>(w)->reject();
    };
  }
  void StartWithPassword(std::function<void(TPasswordPrompt*)> also = {}) {
    Dialogs.Answer([this, also](QWidget* w) {
      auto* prompt = qobject_cast<TPasswordPrompt*>(w);
      ASSERT_NE(prompt, nullptr);
      Check(prompt, "password prompt");
      if (also) also(prompt);
      QTest::keyClicks(prompt->Password, "mk");
      QTest::keyClick(prompt->Password, Qt::Key_Return);
    });
    Start();
    ASSERT_EQ(Dialogs.Pending(), 0u);
    ASSERT_TRUE(Session().Access());
  }

  QStringList Problems;
  int Checked = 0;
  TModalAnswerer Inner;  // a modal opened by another one
};

TEST_F(MnemonicsTest, NoWindowGivesOneAltLetterToTwoControls) {
  StartWithPassword();
  Check(Form.get(), "main window");
  for (QAction* a : Form->menuBar()->actions())
    if (a->menu()) Problems << MenuProblems(a->menu());

  // The shelf, and the name dialog of a new dictionary from it.
  Dialogs.Answer([this](QWidget* w) {
    Check(w, "book shelf");
    Inner.Answer(CheckAndClose("new dictionary"));
    qobject_cast<TChoiceForm*>(w)->BtnAdd->click();
    qobject_cast<QDialog*>(w)->reject();
  });
  Action("OpenDictionary1")->trigger();
  Dialogs.Answer(CheckAndClose("change password"));
  Action("Changepassword1")->trigger();
  Dialogs.Answer(CheckAndClose("entry name"));
  Action("AddItem")->trigger();
  Dialogs.Answer(CheckAndClose("go to line"));
  Action("GotoLineNumber1")->trigger();
  Dialogs.Answer(CheckAndClose("message"));
  Action("DeleteItem")->trigger();
  Dialogs.Answer("Yes");
  Action("DeleteItem")->trigger();
  Dialogs.Answer(CheckAndClose("undelete"));
  OpenMenu("ToolsMenu");
  Action("Undelete1")->trigger();
  Dialogs.Answer(CheckAndClose("about"));
  Action("HelpAboutItem")->trigger();

  // The import's name dialog, after its file dialog.
  const QString file = Root.filePath("words.tsv");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("xin\tch\xC3\xA0o\n");
  }
  Dialogs.Answer([file](QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(d, nullptr);
    d->selectFile(file);
    static_cast<QDialog*>(d)->accept();
  });
  Dialogs.Answer(CheckAndClose("import name"));
  Action("ImportDictionary1")->trigger();
  EXPECT_EQ(Dialogs.Pending(), 0u);

  // The windows that stay open beside the main one.
  Action("SelectWords1")->trigger();
  Check(TWordsPattern::Current(), "pattern search");
  TWordsPattern::CloseCurrent();
  Action("Find1")->trigger();
  Check(Editor()->findChild<QDialog*>("FindDialog"), "find");
  Action("Replace1")->trigger();
  Check(Editor()->findChild<QDialog*>("ReplaceDialog"), "replace");
  Action("HelpContentsItem")->trigger();
  Check(Form->findChild<THelpForm*>(), "help");

  EXPECT_EQ(Checked, 15);
  EXPECT_EQ(Problems.join("\n").toStdString(), "");
}

// Alt+D on the shelf deletes the chosen dictionary, after the question.
TEST_F(MnemonicsTest, AltDOnTheShelfDeletes) {
  StartWithPassword();
  bool gone = false;
  QStringList asked;
  Dialogs.Answer([&](QWidget* w) {
    auto* shelf = qobject_cast<TChoiceForm*>(w);
    ASSERT_NE(shelf, nullptr);
    const auto rows = shelf->ListBox1->findItems("Other", Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1);
    shelf->ListBox1->setCurrentItem(rows[0]);
    shelf->ListBox1->setFocus();
    // The question comes while the shelf waits; it is answered Yes.
    QTimer yes;
    QObject::connect(&yes, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal && modal != shelf && modal->isVisible()) {
        asked << TModalAnswerer::TextOf(modal);
        TModalAnswerer::Click(modal, "Yes");
      }
    });
    yes.start(5);
    ASSERT_TRUE(WaitFor([shelf] { return QApplication::activeWindow() == shelf; }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
    // A button's letter presses it as a click does, a moment later.
    gone = WaitFor([&] { return shelf->ListBox1->findItems("Other", Qt::MatchExactly).isEmpty(); });
    shelf->reject();
  });
  Action("OpenDictionary1")->trigger();
  EXPECT_EQ(Dialogs.Pending(), 0u);
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].contains("delete the dictionary")) << asked[0].toStdString();
  EXPECT_TRUE(gone);
}

// Alt+H in the entry name dialog opens the help.
TEST_F(MnemonicsTest, AltHInTheEntryNameDialogOpensHelp) {
  StartWithPassword();
  THelpForm* help = nullptr;
  Dialogs.Answer([&](QWidget* w) {
    auto* dialog = qobject_cast<TCDAddWordDlg*>(w);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitFor([dialog] { return QApplication::activeWindow() == dialog; }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_H, Qt::AltModifier);
    // A button's letter presses it as a click does, a moment later.
    const bool ok = WaitFor([&] {
      help = dialog->findChild<THelpForm*>();
      return help && help->isVisible();
    });
    EXPECT_TRUE(ok);
    if (help) help->close();
    dialog->reject();
  });
  Action("AddItem")->trigger();
  EXPECT_EQ(Dialogs.Pending(), 0u);
  EXPECT_NE(help, nullptr);
}

}  // namespace
}  // namespace tudien::test
