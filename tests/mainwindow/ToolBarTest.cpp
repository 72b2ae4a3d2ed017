/*
 * Checks the main window's toolbar on an opened dictionary: every command stays on screen and
 * uncovered at the designed width and at twice it, the formatting buttons toggle when clicked, and
 * each button shows its own picture from the program's icon set. The fixture opens a two-entry
 * dictionary, finds the command widgets by object name and lets the layout settle after each
 * resize before anything is measured. Icons are compared as 16 by 16 ARGB32 images, so two
 * pictures count as equal only pixel for pixel.
 */
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "MainWindowFixture.h"
#include "mainwindow/Fntcblst.h"
#include "mainwindow/MainTexts.h"
#include "mainwindow/RulerParts.h"
#include "mainwindow/ToolBarParts.h"

namespace tudien::test {
namespace {

// Renders at the 16 by 16 size the buttons use and converts to one format, so QImage equality
// compares pixels alone.
QImage Picture(const QIcon& icon) { return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32); }

// Counts pixels more than half opaque (alpha above 128), telling a drawn picture from an empty or
// faint one.
int OpaquePixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 128;
  return count;
}

class ToolBarTest : public MainWindowTest {
 protected:
  void Open() {
    MakeDictionary("Thanh", {{"a", "*a"}, {"b", "*b"}});
    UseDictionary("Thanh");
    Start();
  }
  // Part finds each control by object name; the list mixes tool buttons, the font boxes and
  // UpDown1, since all of them must stay on screen.
  std::vector<QWidget*> Commands() const {
    std::vector<QWidget*> commands;
    for (const char* name :
         {"BackButton", "ForwardButton", "AddButton",    "DeleteButton", "RenameButton",  "EditButton",   "SaveButton",      "KeyButton",
          "ChrSetButton", "UndoButton",   "CutButton",     "CopyButton",   "PasteButton",     "FontName",
          "FontSize",     "UpDown1",      "BoldButton",    "ItalicButton", "UnderlineButton", "LeftAlign",
          "CenterAlign",  "RightAlign",   "BulletsButton", "RedoButton",   "TextColorButton"})
      commands.push_back(Part<QWidget>(name));
    return commands;
  }
  // Three short waits let the resize and the relayouts it posts run before positions are read.
  void Settle() {
    for (int i = 0; i < 3; ++i) QTest::qWait(10);
  }
};

TEST_F(ToolBarTest, EveryCommandIsOnScreenWithoutTheOverflowButton) {
  Open();
  int designedHeight = 0;
  // The designed width comes first: its toolbar height is recorded there, and the wider pass must
  // come out shorter.
  for (int width : {DesignedWidth, 2 * DesignedWidth}) {
    SCOPED_TRACE(width);
    Form->resize(width, DesignedHeight);
    Settle();
    // Stops this pass if the window did not take the size, since every later check depends on it.
    ASSERT_EQ(Form->width(), width);
    for (QWidget* w : Commands()) {
      SCOPED_TRACE(w->objectName().toStdString());
      EXPECT_TRUE(w->isVisible());
      // The control's rectangle in window coordinates, tested against the window's own rect.
      const QRect shown(w->mapTo(Form.get(), QPoint(0, 0)), w->size());
      EXPECT_TRUE(Form->rect().contains(shown)) << shown.x() << "," << shown.y();
      // Nothing covers it: at its middle the window finds the control itself.
      QWidget* hit = Form->childAt(shown.center());
      EXPECT_TRUE(hit == w || w->isAncestorOf(hit)) << (hit ? hit->objectName().toStdString() : "nothing");
    }
    // Qt names a toolbar's overflow button qt_toolbar_ext_button; it must stay hidden, meaning
    // every command fits in the bar itself.
    for (QToolButton* more : ToolBar()->findChildren<QToolButton*>("qt_toolbar_ext_button"))
      EXPECT_FALSE(more->isVisible());
    // The panes start below the bar, however many rows it has.
    EXPECT_LE(ToolBar()->geometry().bottom(), Form->centralWidget()->geometry().top());
    if (width == DesignedWidth)
      designedHeight = ToolBar()->height();
    else
      EXPECT_LT(ToolBar()->height(), designedHeight);  // one row where there is room
  }
}

TEST_F(ToolBarTest, TheFormattingButtonsAnswerClicksAtTheDesignedSize) {
  Open();
  Form->resize(DesignedWidth, DesignedHeight);
  Settle();
  ASSERT_EQ(Form->size(), QSize(DesignedWidth, DesignedHeight));
  for (QToolButton* b :
       {Button("UnderlineButton"), Button("CenterAlign"), Button("RightAlign"), Button("BulletsButton")}) {
    SCOPED_TRACE(b->objectName().toStdString());
    // Each must start unchecked, so that one click proves it toggles on.
    ASSERT_FALSE(b->isChecked());
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(b->isChecked());
  }
}

TEST_F(ToolBarTest, EachButtonShowsItsOwnPictureOfTheProgramsSet) {
  // A desktop without an icon theme.
  QIcon::setThemeSearchPaths({});
  QIcon::setThemeName({});
  Open();
  const std::pair<QToolButton*, const char*> buttons[] = {{Button("AddButton"), "entry-add"},
                                                          {Button("DeleteButton"), "entry-delete"},
                                                          {Button("RenameButton"), "entry-rename"},
                                                          {Button("EditButton"), "edit-mode"},
                                                          {Button("SaveButton"), "save"},
                                                          {Button("KeyButton"), "keyboard"},
                                                          {Button("ChrSetButton"), "charset"},
                                                          {Button("UndoButton"), "undo"},
                                                          {Button("CutButton"), "cut"},
                                                          {Button("CopyButton"), "copy"},
                                                          {Button("PasteButton"), "paste"},
                                                          {Button("LeftAlign"), "align-left"},
                                                          {Button("CenterAlign"), "align-center"},
                                                          {Button("RightAlign"), "align-right"},
                                                          {Button("BulletsButton"), "bullets"},
                                                          {Button("RedoButton"), "redo"},
                                                          {Button("TextColorButton"), "text-color"}};
  std::vector<QImage> seen;
  for (const auto& [button, name] : buttons) {
    SCOPED_TRACE(name);
    const QImage shown = Picture(button->icon());
    EXPECT_EQ(button->iconSize(), QSize(16, 16));
    // More than 30 opaque pixels rules out a blank or near-blank icon.
    EXPECT_GT(OpaquePixels(shown), 30);
    // The button's picture must match what ToolIcon gives for its name.
    EXPECT_EQ(shown, Picture(ToolIcon(name)));
    // No two commands look alike: Cut is no trash can like Delete.
    for (const QImage& other : seen) EXPECT_NE(shown, other);
    seen.push_back(shown);
  }
  // An unknown name yields a null icon rather than some other picture.
  EXPECT_TRUE(ToolIcon("no-such-icon").isNull());
}

}  // namespace
}  // namespace tudien::test
