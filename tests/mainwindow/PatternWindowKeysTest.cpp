// The word pattern window takes the keyboard: opened with Ctrl+L it is the active
// window with the caret in its box, and no key typed there reaches a command of the
// main window.
#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "MainWindowFixture.h"
#include "dialogs/WordsPatternf.h"
#include "widgets/WordListBox.h"

namespace tudien::test {
namespace {

// Every modal dialog that comes up is noted and turned down, as Escape would: a test
// that expects none sees them afterwards.
class TUnexpectedModals : public QObject {
 public:
  TUnexpectedModals() {
    FTimer.setInterval(5);
    connect(&FTimer, &QTimer::timeout, this, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->isVisible()) return;
      Seen << TModalAnswerer::TextOf(modal);
      if (auto* d = qobject_cast<QDialog*>(modal))
        d->reject();
      else
        modal->close();
    });
    FTimer.start();
  }
  QStringList Seen;

 private:
  QTimer FTimer;
};

// The toolkit's warnings while alive, such as an ambiguous shortcut.
class TQtWarnings {
 public:
  TQtWarnings() {
    Current() = this;
    FPrevious = qInstallMessageHandler(&Note);
  }
  ~TQtWarnings() {
    qInstallMessageHandler(FPrevious);
    Current() = nullptr;
  }
  QStringList Seen;

 private:
  static TQtWarnings*& Current() {
    static TQtWarnings* current = nullptr;
    return current;
  }
  static void Note(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!Current()) return;
    if (type != QtDebugMsg && type != QtInfoMsg && message.contains("shortcut")) Current()->Seen << message;
    if (Current()->FPrevious) Current()->FPrevious(type, context, message);
  }
  QtMessageHandler FPrevious = nullptr;
};

class PatternWindowKeysTest : public MainWindowTest {
 protected:
  void TearDown() override {
    TWordsPattern::CloseCurrent();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MainWindowTest::TearDown();
  }
  void Open() {
    MakeDictionary("Keys", {{"an", "*an"}, {"ba", "*ba"}, {"cá", "*cá"}, {"dê", "*dê"}});
    UseDictionary("Keys");
    Start();
    Form->activateWindow();
    ASSERT_TRUE(WaitFor([this] { return QApplication::activeWindow() == Form.get(); }));
  }
  // Ctrl+L typed where the user is.
  TWordsPattern* OpenByKeys() {
    QWidget* at = QApplication::focusWidget();
    EXPECT_NE(at, nullptr);
    QTest::keyClick(at ? at : Form.get(), Qt::Key_L, Qt::ControlModifier);
    TWordsPattern* window = TWordsPattern::Current();
    EXPECT_NE(window, nullptr);
    if (window) {
      EXPECT_TRUE(WaitFor([window] { return QApplication::activeWindow() == window; }));
    }
    return window;
  }
};

TEST_F(PatternWindowKeysTest, OpenedByCtrlLItTakesTheKeys) {
  Open();
  TWordsPattern* window = OpenByKeys();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), window->Edit1);
  const QString search = Edit1()->text();
  QTest::keyClicks(QApplication::focusWidget(), "b*");
  EXPECT_EQ(window->Edit1->text(), "b*");
  EXPECT_EQ(Edit1()->text(), search);
}

// The keys of the main window's commands, menus and list, typed into the pattern window:
// they act there or nowhere. The pattern finds nothing, so that a search says so.
TEST_F(PatternWindowKeysTest, NoKeyTypedThereReachesTheMainWindow) {
  Open();
  const int entries = EntryCount();
  const QString shown = Panel4()->text();
  TUnexpectedModals modals;
  TQtWarnings warnings;
  TWordsPattern* window = OpenByKeys();
  ASSERT_NE(window, nullptr);
  QTest::keyClicks(QApplication::focusWidget(), "x*");
  const char* keys[] = {"Alt+D", "Del",  "Alt+A", "Alt+R", "Alt+U", "Alt+S", "Alt+W",  "Alt+B", "Alt+X", "Alt+T",
                        "Alt+L", "Alt+V", "F3",   "F4",    "F7",    "F9",    "Ctrl+Z", "Return", "Enter"};
  for (const char* key : keys) {
    SCOPED_TRACE(key);
    modals.Seen.clear();
    if (QWidget* at = QApplication::focusWidget()) {
      const QKeyCombination k = QKeySequence(key)[0];
      QTest::keyClick(at, k.key(), k.keyboardModifiers());
    }
    QApplication::processEvents();
    EXPECT_EQ(EntryCount(), entries);
    EXPECT_EQ(Panel4()->text(), shown);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Action("Wordlist1")->isChecked());
    EXPECT_TRUE(ToolBar()->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), window);
    // Only the pattern window's own search may speak; Enter runs it.
    for (const QString& seen : modals.Seen) EXPECT_EQ(seen, "No more matches found.");
    if (QString(key) == "Return") {
      EXPECT_EQ(modals.Seen.size(), 1);
    }
  }
  EXPECT_EQ(warnings.Seen, QStringList());
}

// Back in the main window, a click anywhere on the pattern window gives it the keyboard
// again, whether or not a window manager activates it.
TEST_F(PatternWindowKeysTest, AClickOnItTakesTheKeysBack) {
  Open();
  TWordsPattern* window = OpenByKeys();
  ASSERT_NE(window, nullptr);
  for (QWidget* clicked : std::initializer_list<QWidget*>{window, window->GroupBox1, window->SelectWordList->viewport(),
                                                          window->Edit1}) {
    SCOPED_TRACE(clicked->objectName().toStdString());
    Form->activateWindow();
    ASSERT_TRUE(WaitFor([this] { return QApplication::activeWindow() == Form.get(); }));
    QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_TRUE(WaitFor([window] { return QApplication::activeWindow() == window; }));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->window(), window);
  }
  QTest::keyClicks(QApplication::focusWidget(), "ba");
  EXPECT_EQ(window->Edit1->text(), "ba");
}

// The menu's way in leaves the keyboard with the window too.
TEST_F(PatternWindowKeysTest, OpenedFromTheMenuItTakesTheKeys) {
  Open();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::AltModifier);
  ASSERT_TRUE(WaitFor([this] { return Menu("Search1")->isVisible(); }));
  QTest::keyClick(Menu("Search1"), Qt::Key_Up);  // the last item: Select Words...
  QTest::keyClick(Menu("Search1"), Qt::Key_Return);
  TWordsPattern* window = TWordsPattern::Current();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WaitFor([window] { return QApplication::activeWindow() == window; }));
  QTest::keyClicks(QApplication::focusWidget(), "an");
  EXPECT_EQ(window->Edit1->text(), "an");
}

}  // namespace
}  // namespace tudien::test
