// The keyboard comes back to the main window when another window of the program closes,
// and the main window has it at start: with no window manager to hand it back, keys typed
// next would otherwise go nowhere. Messages show over the main window even when the
// window that was active has just closed.
#include <QAction>
#include <QColorDialog>
#include <QTest>

#include "MainWindowFixture.h"
#include "dialogs/CdAdd.h"
#include "dialogs/Choicef.h"
#include "dialogs/Help.h"
#include "dialogs/WordsPatternf.h"

namespace tudien::test {
namespace {

class KeyboardReturnTest : public MainWindowTest {
 protected:
  void TearDown() override {
    TWordsPattern::CloseCurrent();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MainWindowTest::TearDown();
  }
  void Open() {
    MakeDictionary("Thanh", {{"an", "*an"}, {"ba", "*ba"}});
    MakeDictionary("Khac", {{"cá", "*cá"}});
    UseDictionary("Thanh");
    Start();
    ASSERT_TRUE(WaitFor([this] { return QApplication::activeWindow() == Form.get(); }));
  }
  // A key typed where the keyboard is: the focus widget, else the active window.
  static void Type(const QKeySequence& key) {
    QWidget* at = QApplication::focusWidget();
    if (!at) at = QApplication::activeWindow();
    ASSERT_NE(at, nullptr) << "the keyboard is nowhere";
    const QKeyCombination k = key[0];
    QTest::keyClick(at, k.key(), k.keyboardModifiers());
  }
  // F3 typed where the keyboard is opens the shelf, which Escape turns down.
  void ShelfOpensByF3() {
    bool shelf = false;
    Dialogs.Answer([&shelf](QWidget* d) {
      shelf = qobject_cast<TChoiceForm*>(d) != nullptr;
      QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
    });
    Type(QKeySequence(Qt::Key_F3));
    EXPECT_TRUE(WaitFor([this] { return Dialogs.Pending() == 0; }));
    EXPECT_TRUE(shelf);
  }
  THelpForm* Help() const { return Form->findChild<THelpForm*>(QString(), Qt::FindDirectChildrenOnly); }
};

// Each way of opening another window by keys and closing it by keys gives the keyboard
// back to the main window, where F3 then opens the shelf.
TEST_F(KeyboardReturnTest, AfterAnotherWindowClosesTheMainWindowHasTheKeys) {
  Open();
  EditMode();
  struct TCase {
    const char* Name;
    std::function<void()> OpenAndClose;
  };
  const std::vector<TCase> cases = {
      {"word pattern window",
       [] {
         Type(QKeySequence("Ctrl+L"));
         ASSERT_TRUE(WaitFor([] { return TWordsPattern::Current() && QApplication::activeWindow() == TWordsPattern::Current(); }));
         Type(QKeySequence(Qt::Key_Escape));
         ASSERT_TRUE(WaitFor([] { return TWordsPattern::Current() == nullptr; }));
       }},
      {"help",
       [this] {
         Type(QKeySequence(Qt::Key_F1));
         ASSERT_TRUE(WaitFor([this] { return Help() && QApplication::activeWindow() == Help(); }));
         Type(QKeySequence(Qt::Key_Escape));
         ASSERT_TRUE(WaitFor([this] { return Help() == nullptr; }));
       }},
      {"message box",
       [this] {
         // Save asks only about a changed entry; Alt+N answers No and keeps the change.
         QTest::mouseClick(Editor()->viewport(), Qt::LeftButton);
         Type(QKeySequence(Qt::Key_X));
         // A mnemonic reaches only the active window, which a loaded machine makes it late.
         Dialogs.Answer([](QWidget* d) {
           WaitFor([d] { return d->isActiveWindow(); });
           QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_N, Qt::AltModifier);
         });
         const std::size_t seen = Dialogs.Seen().size();
         Type(QKeySequence("Alt+S"));
         ASSERT_TRUE(WaitFor([this] { return Dialogs.Pending() == 0; }));
         ASSERT_EQ(Dialogs.Seen().size(), seen + 1);
       }},
      {"colour dialog",
       [this] {
         Dialogs.Answer([](QWidget* d) {
           EXPECT_NE(qobject_cast<QColorDialog*>(d), nullptr);
           QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
         });
         Action("TextColorItem")->trigger();
         ASSERT_TRUE(WaitFor([this] { return Dialogs.Pending() == 0; }));
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QTest::mouseClick(Edit1(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([this] { return QApplication::activeWindow() == Form.get(); }));
    c.OpenAndClose();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(WaitFor([this] { return QApplication::activeWindow() == Form.get(); }));
    ShelfOpensByF3();
    EXPECT_TRUE(WaitFor([this] { return QApplication::activeWindow() == Form.get(); }));
  }
}

// At first start the main window has the keyboard: Alt+A opens Add rather than typing
// an "a" into the search box.
TEST_F(KeyboardReturnTest, AtStartAltAOpensAdd) {
  MakeDictionary("Thanh", {{"an", "*an"}});
  UseDictionary("Thanh");
  Start();
  ASSERT_TRUE(WaitFor([this] { return QApplication::activeWindow() == Form.get(); }));
  const QString search = Edit1()->text();
  QString caption;
  Dialogs.Answer([&caption](QWidget* d) {
    caption = d->windowTitle();
    TModalAnswerer::Click(d, "CancelBtn");
  });
  Type(QKeySequence("Alt+A"));
  EXPECT_TRUE(WaitFor([this] { return Dialogs.Pending() == 0; }));
  EXPECT_EQ(caption, "Add new entry");
  EXPECT_EQ(Edit1()->text(), search);
}

// Another dictionary chosen on the shelf while the entry is modified: the save question
// comes when the shelf has gone, and shows over the main window.
TEST_F(KeyboardReturnTest, TheSaveQuestionAfterTheShelfShowsOverTheMainWindow) {
  Open();
  EditMode();
  // Away from the screen's centre, where a message would show without a window.
  const QRect area = Form->screen()->availableGeometry();
  Form->resize(area.width() / 3, area.height() / 3);
  Form->move(area.topLeft() + QPoint(area.width() / 12, area.height() / 12));
  QTest::mouseClick(Editor()->viewport(), Qt::LeftButton);
  QTest::keyClicks(Editor(), "xy");
  ASSERT_TRUE(Editor()->document()->isModified());
  Dialogs.Answer([](QWidget* d) {
    auto* shelf = qobject_cast<TChoiceForm*>(d);
    ASSERT_NE(shelf, nullptr);
    const auto found = shelf->ListBox1->findItems("Khac", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    shelf->ListBox1->setCurrentItem(found.front());
    QTest::mouseClick(shelf->BtnSelect, Qt::LeftButton);
  });
  QRect question;
  Dialogs.Answer([&question](QWidget* d) {
    question = d->frameGeometry();
    TModalAnswerer::Click(d, "No");
  });
  QTest::mouseClick(Edit1(), Qt::LeftButton);
  Type(QKeySequence(Qt::Key_F3));
  ASSERT_TRUE(WaitFor([this] { return Dialogs.Pending() == 0; }));
  ASSERT_EQ(Dialogs.Seen().size(), 2u);
  const QRect main = Form->frameGeometry();
  EXPECT_TRUE(main.contains(question.center())) << question.x() << "," << question.y();
  EXPECT_LE((question.center() - main.center()).manhattanLength(), 16);
  EXPECT_EQ(Form->windowTitle(), "Khac");
  EXPECT_TRUE(WaitFor([this] { return QApplication::activeWindow() == Form.get(); }));
}

}  // namespace
}  // namespace tudien::test
