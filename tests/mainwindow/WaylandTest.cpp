// Under a Wayland compositor (under-weston.sh): the window, the all-dictionaries mode,
// `tudien WORD` and `tudien --selection` work; watching the selection, which Wayland
// does not allow, says so in its menu and stays off.
#include <QAction>
#include <QTest>

#include "OutsideLookupFixture.h"

namespace tudien::test {
namespace {

class WaylandTest : public OutsideLookupTest {
 protected:
  void StartShown() {
    Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    // The compositor gives the new window the keyboard.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  }
  // What wl-copy serves as the clipboard while it runs.
  void Copy(const QString& text) {
    QProcess copy;
    copy.start("wl-copy", {text});
    ASSERT_TRUE(copy.waitForFinished(10000));
    ASSERT_EQ(copy.exitCode(), 0) << copy.readAllStandardError().toStdString();
  }
};

TEST_F(WaylandTest, TheWindowAndTheModeWork) {
  StartShown();
  EXPECT_EQ(QGuiApplication::platformName(), "wayland");
  EXPECT_EQ(Form->windowTitle(), "Animals");
  EXPECT_TRUE(Editor()->isVisible());
  Action("Everywhere1")->trigger();  // View > All dictionaries
  ASSERT_TRUE(Form->EverywhereMode());
  Edit1()->clear();
  QTest::keyClicks(Edit1(), "apple");
  EXPECT_EQ(Rows(), (QStringList{"Animals \u2014 apple", "Fruits \u2014 apple"}));
}

TEST_F(WaylandTest, AWordFromAnotherStartAndTheSelectionStartAreShown) {
  StartShown();
  QProcess* word = Run({"dog"}, "wayland");
  EXPECT_EQ(Ended(word), 0) << word->readAllStandardError().toStdString();
  EXPECT_TRUE(WaitFor([&] { return Shown().contains("barks"); })) << Shown().toStdString();
  // Weston keeps no primary selection: the clipboard answers.
  Copy("zebra");
  QProcess* selection = Run({"--selection"}, "wayland");
  EXPECT_EQ(Ended(selection), 0) << selection->readAllStandardError().toStdString();
  EXPECT_TRUE(WaitFor([&] { return Shown().contains("striped"); })) << Shown().toStdString();
}

TEST_F(WaylandTest, WatchingTheSelectionSaysItIsNotAvailable) {
  SetSetting("Options", "LookUpSelection", "1");
  StartShown();
  QAction* watch = Action("LookUpSelection1");
  EXPECT_FALSE(watch->isEnabled());
  EXPECT_FALSE(watch->isChecked());
  EXPECT_TRUE(watch->text().contains("not under Wayland"));
  EXPECT_TRUE(watch->statusTip().contains("tudien --selection"));
}

}  // namespace
}  // namespace tudien::test
