// The windows on a small screen: 1280 x 800 at a scale factor of 2 leaves 640 x 400 to
// the program. Every window lies within the available area, saved places included; the
// pattern window and the find dialog sit beside the main window where there is room;
// a message appears over the window that asked.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include "MainWindowFixture.h"
#include "TestFonts.h"
#include "dialogs/Choicef.h"
#include "dialogs/Help.h"
#include "dialogs/WordsPatternf.h"
#include "widgets/ScreenFit.h"
#include "widgets/WordListBox.h"

namespace tudien::test {
namespace {

QRect Available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

std::string Describe(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

class ScreenTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    MakeDictionary("Màn", {{"an", "*an\r\n-bình an"}, {"ba", "*ba"}, {"cá", "*cá"}});
    UseDictionary("Màn");
  }
  void TearDown() override {
    TWordsPattern::CloseCurrent();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w != Form.get() && w->isWindow()) w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MainWindowTest::TearDown();
  }
  void ExpectOnScreen(QWidget* window, const char* name) {
    ASSERT_NE(window, nullptr) << name;
    EXPECT_TRUE(window->isVisible()) << name;
    EXPECT_TRUE(Available().contains(window->frameGeometry()))
        << name << ": " << Describe(window->frameGeometry());
  }
  std::function<void(QWidget*)> ExpectOnScreenAndClose(const char* name) {
    return [this, name](QWidget* w) {
      ExpectOnScreen(w, name);
      qobject_cast<QDialog*>(w)->reject();
    };
  }
  // Keys typed where the user is, in the main window.
  void TypeInMainWindow(int key, Qt::KeyboardModifiers modifiers) {
    Form->activateWindow();
    ASSERT_TRUE(WaitFor([this] { return QApplication::activeWindow() == Form.get(); }));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Form.get(), key, modifiers);
  }
  // The main window smaller than the screen, at its left, leaving room at its right.
  void MakeRoomBeside() {
    Form->setGeometry(Available().left(), Available().top(), Available().width() / 2 - 20, Available().height() - 40);
    QApplication::processEvents();
  }
};

TEST_F(ScreenTest, TheScreenIsSmall) {
  EXPECT_EQ(Available().size(), QSize(640, 400));
}

// The designed place, and places saved on a larger screen or off this one.
TEST_F(ScreenTest, TheMainWindowFitsWhereverItWasSaved) {
  struct {
    const char* Name;
    int Left, Top, Width, Height;  // -1: not saved
  } cases[] = {
      {"designed", -1, -1, -1, -1},
      {"saved larger", 100, 100, 1200, 780},
      {"saved off the screen", 900, 700, 500, 300},
      {"saved left and above", -400, -300, 500, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string section = *QStringToVni("Màn");
    if (c.Left >= -1000 && c.Width > 0) {
      SetSetting(section, "Left", std::to_string(c.Left));
      SetSetting(section, "Top", std::to_string(c.Top));
      SetSetting(section, "Width", std::to_string(c.Width));
      SetSetting(section, "Height", std::to_string(c.Height));
    }
    Start();
    QApplication::processEvents();
    ExpectOnScreen(Form.get(), "main window");
    Close();
  }
}

// Each window the user opens from the main window lies within the screen.
TEST_F(ScreenTest, EveryWindowFits) {
  Start();
  Dialogs.Answer(ExpectOnScreenAndClose("book shelf"));
  Action("OpenDictionary1")->trigger();
  Dialogs.Answer(ExpectOnScreenAndClose("about"));
  Action("HelpAboutItem")->trigger();
  Dialogs.Answer(ExpectOnScreenAndClose("entry name"));
  Action("AddItem")->trigger();
  Dialogs.Answer(ExpectOnScreenAndClose("message"));
  Action("DeleteItem")->trigger();
  Dialogs.Answer(ExpectOnScreenAndClose("change password"));
  Action("Changepassword1")->trigger();
  Dialogs.Answer(ExpectOnScreenAndClose("go to line"));
  Action("GotoLineNumber1")->trigger();
  EXPECT_EQ(Dialogs.Pending(), 0u);

  TypeInMainWindow(Qt::Key_L, Qt::ControlModifier);
  ExpectOnScreen(TWordsPattern::Current(), "pattern search");
  Action("Find1")->trigger();
  ExpectOnScreen(Editor()->findChild<QDialog*>("FindDialog"), "find");
  Action("HelpContentsItem")->trigger();
  ExpectOnScreen(Form->findChild<THelpForm*>(), "help");
}

// With room beside the main window, the pattern window and the find dialog leave the
// word list and the entry in sight; without room they still lie on the screen.
TEST_F(ScreenTest, ThePatternWindowAndTheFindDialogSitBesideTheMainWindow) {
  Start();
  MakeRoomBeside();
  const QRect main = Form->frameGeometry();
  TypeInMainWindow(Qt::Key_L, Qt::ControlModifier);
  TWordsPattern* pattern = TWordsPattern::Current();
  ExpectOnScreen(pattern, "pattern search");
  EXPECT_FALSE(pattern->frameGeometry().intersects(main)) << Describe(main) << " / " << Describe(pattern->frameGeometry());
  TWordsPattern::CloseCurrent();

  Form->activateWindow();
  Action("Find1")->trigger();
  auto* find = Editor()->findChild<QDialog*>("FindDialog");
  ExpectOnScreen(find, "find");
  EXPECT_FALSE(find->frameGeometry().intersects(main)) << Describe(main) << " / " << Describe(find->frameGeometry());
  find->close();

  // No room: the main window takes the whole screen.
  Form->setGeometry(Available());
  QApplication::processEvents();
  TypeInMainWindow(Qt::Key_L, Qt::ControlModifier);
  ExpectOnScreen(TWordsPattern::Current(), "pattern search without room");
}

// A question of the pattern window shows over it, not over the main window.
TEST_F(ScreenTest, AMessageShowsOverTheWindowThatAsked) {
  Start();
  MakeRoomBeside();
  TypeInMainWindow(Qt::Key_L, Qt::ControlModifier);
  TWordsPattern* pattern = TWordsPattern::Current();
  ASSERT_NE(pattern, nullptr);
  ASSERT_TRUE(WaitFor([pattern] { return QApplication::activeWindow() == pattern; }));
  QTest::keyClicks(QApplication::focusWidget(), "zz*");
  QRect message;
  Dialogs.Answer([&](QWidget* w) {
    message = w->frameGeometry();
    EXPECT_EQ(w->parentWidget(), pattern);
    TModalAnswerer::Click(w, "OK");
  });
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(Dialogs.Pending(), 0u);
  EXPECT_TRUE(pattern->frameGeometry().contains(message.center()));
  EXPECT_TRUE(Available().contains(message));
}

}  // namespace
}  // namespace tudien::test

// A screen of 1280 x 800 at a scale factor of 2, on the offscreen platform.
int main(int argc, char** argv) {
  const QString config = QDir::temp().filePath(QString("tudien-screen-%1.json").arg(QCoreApplication::applicationPid()));
  {
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly)) return 2;
    f.write(R"({"screens": [{"name": "Small", "x": 0, "y": 0, "width": 1280, "height": 800,
                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
  }
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
  qputenv("QT_SCALE_FACTOR", "2");
  PinTestFonts();
  int result = 1;
  {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests) || TestFontsInstalled()) result = RUN_ALL_TESTS();
  }
  QFile::remove(config);
  return result;
}
