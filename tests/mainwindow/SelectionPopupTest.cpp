// On a real X server with a window manager (under-xvfb.sh). The selection in another
// program: with Tools > Look up selected text on, the entry shows in a popup near the
// pointer that leaves the other program active with every key and click, and closes with
// its button, Esc over it or a click elsewhere;
// `tudien --selection` hands the selected text to the running window. And the window's
// dialogs show over it.
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextLayout>
#include <QToolButton>
#include <QWindow>

#include "OutsideLookupFixture.h"
#include "mainwindow/MainTexts.h"
#include "mainwindow/OutsideLookup.h"
#include "widgets/VniText.h"

namespace tudien::test {
namespace {

class SelectionPopupTest : public OutsideLookupTest {
 protected:
  void TearDown() override {
    for (auto& p : Owners)
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished();
      }
    OutsideLookupTest::TearDown();
  }

  // What the X tool prints; it does not wait for this process.
  static QString X(const QString& tool, const QStringList& arguments) {
    QProcess p;
    p.start(tool, arguments);
    EXPECT_TRUE(p.waitForFinished(10000)) << tool.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }
  // Another program takes the selection (primary or clipboard) with that text, and
  // holds it while it runs.
  void Select(const QString& text, const QString& selection = "primary") {
    Owners.push_back(std::make_unique<QProcess>());
    QProcess* owner = Owners.back().get();
    owner->start("xclip", {"-quiet", "-selection", selection, "-i"});
    ASSERT_TRUE(owner->waitForStarted());
    owner->write(text.toUtf8());
    owner->closeWriteChannel();
    // Owned once xclip answers for it.
    ASSERT_TRUE(WaitFor([&] { return X("xclip", {"-o", "-selection", selection}) == text.trimmed(); }))
        << text.toStdString() << " is not what xclip reads back: " << X("xclip", {"-o", "-selection", selection}).toStdString();
  }
  TLookupPopup* Popup() const { return Form->findChild<TOutsideLookup*>()->Popup(); }
  bool PopupShows(const QString& title) const { return Popup() && Popup()->isVisible() && Popup()->Title() == title; }
  // Tools > Look up selected text, clicked in the open menu.
  void TickTheWatch() {
    // From the window, active as when the user goes to its menu.
    Form->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return Form->isActiveWindow(); }));
    QMenu* tools = Menu("ToolsMenu");
    tools->popup(Form->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(WaitFor([&] { return tools->isVisible(); }));
    QAction* watch = Action("LookUpSelection1");
    const bool was = watch->isChecked();
    QTest::mouseClick(tools, Qt::LeftButton, {}, tools->actionGeometry(watch).center());
    ASSERT_NE(watch->isChecked(), was);
    // The window is active again once the menu has gone.
    ASSERT_TRUE(WaitFor([&] { return !tools->isVisible() && Form->isActiveWindow(); }));
  }

  // The program the user reads in: an X client with the title "reader" that prints the
  // keys and clicks it gets.
  QProcess* Reader() {
    Owners.push_back(std::make_unique<QProcess>());
    QProcess* reader = Owners.back().get();
    reader->start("stdbuf", {"-oL", "xev", "-name", "reader", "-geometry", "400x200+600+400", "-event", "keyboard",
                             "-event", "button"});
    EXPECT_TRUE(reader->waitForStarted());
    return reader;
  }

  std::vector<std::unique_ptr<QProcess>> Owners;
};

TEST_F(SelectionPopupTest, TheSelectionInAnotherProgramShowsInAPopup) {
  QStringList lines;
  for (int i = 1; i <= 60; ++i) lines << QString("line %1 of a long entry").arg(i);
  MakeDictionary("Notes", {{"long", lines.join("\r\n")}});
  Start();
  TickTheWatch();
  // The program the user reads in: another X client, active, that prints every key and
  // click it gets.
  QProcess* reader = Reader();
  const QString readerWindow = X("xdotool", {"search", "--sync", "--name", "^reader$"}).section('\n', 0, 0);
  ASSERT_FALSE(readerWindow.isEmpty());
  X("xdotool", {"windowactivate", "--sync", readerWindow});
  ASSERT_TRUE(WaitFor([&] { return !Form->isActiveWindow() && X("xdotool", {"getactivewindow"}) == readerWindow; }));
  const QPoint pointer(700, 450);
  X("xdotool", {"mousemove", "--sync", QString::number(pointer.x()), QString::number(pointer.y())});
  QString got;
  auto readerGot = [&](const QString& what, int times = 1) {
    return WaitFor([&] {
      got += QString::fromLocal8Bit(reader->readAllStandardOutput());
      return got.count(what) >= times;
    });
  };

  Select("dog");
  ASSERT_TRUE(WaitFor([&] { return PopupShows("dog"); }));
  EXPECT_TRUE(Popup()->Text().contains(QString::fromUtf8("Animals \u2014 dog\nan animal that barks")))
      << Popup()->Text().toStdString();
  // Near the pointer, on the screen, not covering the word pointed at.
  const QRect popup = Popup()->frameGeometry();
  EXPECT_FALSE(popup.contains(pointer));
  EXPECT_LT((popup.topLeft() - pointer).manhattanLength(), 100);
  EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(popup));
  // The reader keeps the focus, and the keys typed: nothing is grabbed.
  EXPECT_EQ(X("xdotool", {"getactivewindow"}), readerWindow);
  EXPECT_EQ(X("xdotool", {"getwindowfocus"}), readerWindow);
  X("xdotool", {"type", "a"});
  EXPECT_TRUE(readerGot("keysym 0x61, a")) << got.toStdString();
  // Esc meant for the reader reaches it and leaves the popup; over the popup it closes it.
  X("xdotool", {"key", "Escape"});
  EXPECT_TRUE(readerGot("Escape")) << got.toStdString();
  QTest::qWait(200);
  EXPECT_TRUE(Popup()->isVisible());
  X("xdotool", {"mousemove", "--sync", QString::number(popup.center().x()), QString::number(popup.center().y())});
  X("xdotool", {"key", "Escape"});
  EXPECT_TRUE(WaitFor([&] { return !Popup()->isVisible(); }));
  X("xdotool", {"mousemove", "--sync", QString::number(pointer.x()), QString::number(pointer.y())});

  // A word equal but for case, then a click elsewhere, which the reader gets as well.
  Select("Zebra");
  ASSERT_TRUE(WaitFor([&] { return PopupShows("Zebra"); }));
  EXPECT_TRUE(Popup()->Text().contains(QString::fromUtf8("Animals \u2014 zebra\na striped horse")));
  EXPECT_FALSE(Popup()->Text().contains("Fruits"));
  // In the reader's text, left of the popup, below the reader's title bar.
  // The reader's client starts at x=600.
  const int left = (600 + Popup()->frameGeometry().left()) / 2;
  ASSERT_GT(Popup()->frameGeometry().left(), 615) << "no room left of the popup in the reader";
  X("xdotool", {"mousemove", "--sync", QString::number(left), "520", "click", "1"});
  EXPECT_TRUE(WaitFor([&] { return !Popup()->isVisible(); }));
  EXPECT_TRUE(readerGot("ButtonPress")) << got.toStdString();
  EXPECT_EQ(X("xdotool", {"getactivewindow"}), readerWindow);

  // Every dictionary of the group answers, from the top; the close button closes it.
  Select("apple");
  ASSERT_TRUE(WaitFor([&] { return PopupShows("apple"); }));
  EXPECT_TRUE(Popup()->Text().contains(QString::fromUtf8("Animals \u2014 apple\na round fruit")));
  EXPECT_TRUE(Popup()->Text().contains(QString::fromUtf8("Fruits \u2014 apple\ngrows on a tree")));
  auto* close = Popup()->findChild<QToolButton*>("LookupPopupClose");
  ASSERT_NE(close, nullptr);
  const QPoint closeAt = close->mapToGlobal(close->rect().center());
  X("xdotool", {"mousemove", "--sync", QString::number(closeAt.x()), QString::number(closeAt.y()), "click", "1"});
  EXPECT_TRUE(WaitFor([&] { return !Popup()->isVisible(); }));
  X("xdotool", {"mousemove", "--sync", QString::number(pointer.x()), QString::number(pointer.y())});
  Select("long");
  ASSERT_TRUE(WaitFor([&] { return PopupShows("long"); }));
  const QScrollBar* bar = Popup()->findChild<QTextBrowser*>("LookupPopupText")->verticalScrollBar();
  QTest::qWait(100);
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), 0) << "of " << bar->maximum();
  // Left of the popup, in the reader, a place of its own each time.
  auto clickBeside = [&](int y) {
    const int x = (600 + Popup()->frameGeometry().left()) / 2 - (y - 520) / 4;
    X("xdotool", {"mousemove", "--sync", QString::number(x), QString::number(y), "click", "1"});
  };
  clickBeside(540);
  EXPECT_TRUE(WaitFor([&] { return !Popup()->isVisible(); }));
  Select("qwerty");
  ASSERT_TRUE(WaitFor([&] { return PopupShows("qwerty"); }));
  EXPECT_EQ(Popup()->Text(), "No dictionary of the group has \"qwerty\".");
  // Elsewhere than before: a move to where the pointer is already would wait for ever.
  clickBeside(560);
  EXPECT_TRUE(WaitFor([&] { return !Popup()->isVisible(); }));

  // Watching off: a new selection shows nothing; the window shows none of them.
  TickTheWatch();
  Select("Reading again");
  QTest::qWait(600);  // longer than a selection takes to settle
  EXPECT_FALSE(Popup()->isVisible());
  EXPECT_FALSE(Form->EverywhereMode());  // the window showed none of them
}

// Each dictionary's answer in the popup's one face and size, and a dictd line of 72
// columns on one line of the popup.
TEST_F(SelectionPopupTest, ThePopupShowsEveryAnswerInOneFaceAndWholeLines) {
  const QString line = QString("    a line of a dictd text that runs to the seventy-second column, so").left(72);
  MakeDictionary("Plain", {{"wide", line + "\r\n    and the next"}});
  MakeDictionary("Rich", {{"wide", "{\\rtf1{\\fonttbl{\\f0 Courier New;}}\\f0\\fs48 large type}"}});
  Start();
  TickTheWatch();
  X("xdotool", {"mousemove", "--sync", "100", "100"});
  Select("wide");
  ASSERT_TRUE(WaitFor([&] { return PopupShows("wide"); }));
  auto* text = Popup()->findChild<QTextBrowser*>("LookupPopupText");
  const QString family = text->font().family();
  bool sawLine = false;
  for (QTextBlock b = text->document()->begin(); b.isValid(); b = b.next()) {
    if (b.text() == line) {
      sawLine = true;
      EXPECT_EQ(b.layout()->lineCount(), 1) << "wrapped at " << text->viewport()->width() << " px";
    }
    if (b.text().contains("large type"))
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        EXPECT_EQ(it.fragment().charFormat().font().family(), family);
        EXPECT_EQ(it.fragment().charFormat().font().pointSizeF(), text->font().pointSizeF());
      }
  }
  EXPECT_TRUE(sawLine) << Popup()->Text().toStdString();
}

// A link to a word in an answer, and a dictionary's heading, open in the main window.
TEST_F(SelectionPopupTest, ThePopupsLinksAndHeadingsOpenInTheWindow) {
  MakeDictionary("Links", {{"hound", "{\\rtf1 a kind of {\\field{\\*\\fldinst HYPERLINK \"bword://dog\"}{\\fldrslt dog}} that hunts}"}});
  Start();
  TickTheWatch();
  // A place of its own: a move to where the pointer already is would wait for ever.
  X("xdotool", {"mousemove", "--sync", "140", "130"});
  Select("hound");
  ASSERT_TRUE(WaitFor([&] { return PopupShows("hound"); }));
  auto* text = Popup()->findChild<QTextBrowser*>("LookupPopupText");
  // The link, found by its text, clicked where it stands.
  auto clickOn = [&](const QString& what) {
    QTextCursor found = text->document()->find(what);
    ASSERT_FALSE(found.isNull()) << what.toStdString() << "\n" << Popup()->Text().toStdString();
    QTextCursor at(text->document());
    at.setPosition(found.selectionStart() + 1);
    const QPoint point = text->cursorRect(at).center();
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, point);
  };
  clickOn(" that hunts");  // text, no link: nothing opens
  QTest::qWait(300);
  EXPECT_FALSE(Form->EverywhereMode());
  clickOn("dog");
  ASSERT_TRUE(WaitFor([&] { return Form->EverywhereMode() && Shown().contains("barks"); })) << Shown().toStdString();
  EXPECT_EQ(Edit1()->text(), "dog");
  EXPECT_FALSE(Popup()->isVisible());
  // A heading: its word.
  X("xdotool", {"mousemove", "--sync", "160", "150"});
  Select("zebra");
  ASSERT_TRUE(WaitFor([&] { return PopupShows("zebra"); }));
  clickOn("Animals \u2014 zebra");
  ASSERT_TRUE(WaitFor([&] { return Edit1()->text() == "zebra" && Shown().contains("striped"); }));
}

// A program that keeps the selection while its selected text changes, as Tk's do: each
// new text counts. One that never answers holds neither the window nor `tudien WORD`.
TEST_F(SelectionPopupTest, AnOwnerThatKeepsTheSelectionOrNeverAnswers) {
  if (!QFile::exists(SELECTION_OWNER_PROBE)) GTEST_SKIP() << "built without xcb";
  Start();
  TickTheWatch();
  QProcess owner;
  owner.start(SELECTION_OWNER_PROBE, QStringList());
  ASSERT_TRUE(owner.waitForStarted());
  auto tell = [&](const QByteArray& command) {
    owner.write(command + "\n");
    ASSERT_TRUE(owner.waitForReadyRead(5000)) << command.toStdString();
    owner.readAll();
  };
  tell("text dog");
  ASSERT_TRUE(WaitFor([&] { return PopupShows("dog"); }));
  tell("text zebra");  // the same owner, new text
  EXPECT_TRUE(WaitFor([&] { return PopupShows("zebra"); }));
  tell("text apple");
  EXPECT_TRUE(WaitFor([&] { return PopupShows("apple"); }));

  tell("silent");
  for (int i = 0; i < 5; ++i) {
    tell("own");
    QTest::qWait(50);
  }
  // The window goes on answering other starts and the user.
  QProcess* start = Run({"dog"});
  for (int i = 0; i < 5; ++i) {
    tell("own");
    QTest::qWait(50);
  }
  EXPECT_EQ(Ended(start), 0) << start->readAllStandardError().toStdString();
  EXPECT_TRUE(WaitFor([&] { return Shown().contains("barks"); })) << Shown().toStdString();
  owner.closeWriteChannel();
  owner.waitForFinished();
}

// `tudien --selection`, as bound to a key: the primary selection, else the clipboard.
TEST_F(SelectionPopupTest, TheSelectionStartHandsTheTextOver) {
  Start();
  struct TCase {
    QString Primary, Clipboard, Shown;
  };
  const TCase cases[] = {
      {"  dog\n", "zebra", "barks"},
      {"", "zebra", "striped"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Shown.toStdString());
    Select(c.Primary);
    Select(c.Clipboard, "clipboard");
    QProcess* start = Run({"--selection"}, "xcb");
    EXPECT_EQ(Ended(start), 0);
    EXPECT_TRUE(WaitFor([&] { return Shown().contains(c.Shown); })) << Shown().toStdString();
  }
}

// `tudien --selection` while the selection's owner never answers: it says so within a
// fails, where the toolkit alone waited 15 s and then handed over nothing.
TEST_F(SelectionPopupTest, TheSelectionStartNamesASilentOwner) {
  if (!QFile::exists(SELECTION_OWNER_PROBE)) GTEST_SKIP() << "built without xcb";
  QProcess owner;
  owner.start(SELECTION_OWNER_PROBE, QStringList());
  ASSERT_TRUE(owner.waitForStarted());
  for (const QByteArray command : {"text dog", "silent"}) {
    owner.write(command + "\n");
    ASSERT_TRUE(owner.waitForReadyRead(5000)) << command.toStdString();
    owner.readAll();
  }
  QProcess* start = Run({"--selection"}, "xcb");
  EXPECT_EQ(Ended(start), 1);
  EXPECT_TRUE(QString::fromLocal8Bit(start->readAllStandardError()).contains("does not answer"));
  owner.closeWriteChannel();
  owner.waitForFinished();
}

// On a server without a window manager (run so by ctest's SelectionPopupBare), a word from
// another start brings the keyboard to the window, not only the window to the front.
TEST_F(SelectionPopupTest, AWordFromAnotherStartTakesTheKeyboardWithoutAWindowManager) {
  if (X("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"))
    GTEST_SKIP() << "a window manager runs here; SelectionPopupBare runs this without one";
  Start();
  QProcess* reader = Reader();
  const QString readerWindow = X("xdotool", {"search", "--sync", "--name", "^reader$"}).section('\n', 0, 0);
  ASSERT_FALSE(readerWindow.isEmpty());
  X("xdotool", {"windowfocus", "--sync", readerWindow});
  ASSERT_EQ(X("xdotool", {"getwindowfocus"}), readerWindow);
  QProcess* start = Run({"dog"}, "xcb");
  EXPECT_EQ(Ended(start), 0);
  ASSERT_TRUE(WaitFor([&] { return Shown().contains("barks"); }));
  EXPECT_TRUE(WaitFor([&] { return X("xdotool", {"getwindowfocus"}).toULongLong() == Form->winId(); }))
      << X("xdotool", {"getwindowfocus"}).toStdString() << " is not " << Form->winId();
  reader->kill();
}

// A page selected with Ctrl+A (427 KB of Vietnamese) goes over at once, cut to the bound.
TEST_F(SelectionPopupTest, ASelectedPageGoesOverAtOnce) {
  Start();
  const QString sentence = QString::fromUtf8("Tiếng Việt là ngôn ngữ của người Việt. ");
  const QString page = "dog " + sentence.repeated(427 * 1024 / sentence.toUtf8().size());
  Select(page);
  QProcess* start = Run({"--selection"}, "xcb");
  EXPECT_EQ(Ended(start), 0) << start->readAllStandardError().toStdString();
  EXPECT_TRUE(WaitFor([&] { return Form->EverywhereMode(); }));
  EXPECT_EQ(Edit1()->text(), LookupWordOf(page));
}

// With none running, a word after "--" that looks like one of the toolkit's options is
// looked up, never taken by the toolkit: the new window shows it in all dictionaries.
TEST_F(SelectionPopupTest, AWordAfterTheDashesIsNoToolkitOption) {
  for (const QString word : {"-stylesheet=/etc/passwd", "-reverse"}) {
    SCOPED_TRACE(word.toStdString());
    QProcess* start = Run({"--", word}, "xcb");
    EXPECT_TRUE(WaitFor(
        [&] {
          return !X("xdotool", {"search", "--onlyvisible", "--name", QString("^%1 - ").arg(QString::fromUtf8(EverywhereCaption))})
                      .isEmpty();
        },
        20000));
    start->kill();
    start->waitForFinished();
    EXPECT_FALSE(QString::fromLocal8Bit(start->readAllStandardError()).contains("stylesheet"));
  }
}

// A dialog of the window shows over it under a window manager too, not in the screen's
// corner: the window's frame, known once it shows, made the program take the dialog's
// first place, at the corner, for one it had chosen.
TEST_F(SelectionPopupTest, ADialogShowsOverItsWindow) {
  Start();
  Form->resize(700, 500);
  Form->move(400, 250);
  Form->activateWindow();
  // Framed by the window manager and active, as the user finds it.
  ASSERT_TRUE(WaitFor([&] {
    return Form->frameGeometry().left() >= 300 && Form->windowHandle()->frameMargins().top() > 0 &&
           Form->isActiveWindow();
  }));
  QRect window, dialogFrame;
  Dialogs.Answer([&](QWidget* dialog) {
    WaitFor([&] { return dialog->isVisible() && Form->frameGeometry().contains(dialog->frameGeometry().center()); });
    window = Form->frameGeometry();
    dialogFrame = dialog->frameGeometry();
    TModalAnswerer::Click(dialog, "Cancel");
  });
  Action("DictionaryGroup1")->trigger();
  EXPECT_EQ(Dialogs.Pending(), 0u);
  EXPECT_TRUE(window.contains(dialogFrame.center()))
      << "window at " << window.x() << "," << window.y() << ", dialog at " << dialogFrame.x() << "," << dialogFrame.y();
}

// Find, Replace and Select Words open beside the window or in a corner of the screen,
// their title bars on the screen, where the mouse can take and close them.
TEST_F(SelectionPopupTest, DialogsBesideTheWindowKeepTheirTitleBarsOnTheScreen) {
  Start();
  // No room beside it: they go to a corner of the screen.
  Form->showMaximized();
  Form->activateWindow();
  ASSERT_TRUE(WaitFor([&] { return Form->windowHandle()->frameMargins().top() > 0 && Form->isActiveWindow(); }));
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  for (const char* command : {"Find1", "Replace1", "SelectWords1"}) {
    SCOPED_TRACE(command);
    const QWidgetList before = QApplication::topLevelWidgets();
    Action(command)->trigger();
    QWidget* dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (!before.contains(w) && w->isVisible() && w != Popup()) dialog = w;
      return dialog && dialog->windowHandle() && dialog->windowHandle()->frameMargins().top() > 0;
    }));
    QTest::qWait(300);  // placed again once its frame is known
    const QRect frame = dialog->frameGeometry();
    EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_GT(dialog->geometry().top(), screen.top()) << "the title bar above the client";
    dialog->close();
    QApplication::processEvents();
  }
}

// The first window is one to read in, and a maximised window stays so when another
// dictionary, with a place of its own saved, is opened.
TEST_F(SelectionPopupTest, TheFirstWindowFitsReadingAndAMaximisedOneStaysSo) {
  SetSetting("Fruits", "Left", "56");
  SetSetting("Fruits", "Top", "45");
  SetSetting("Fruits", "Width", "545");
  SetSetting("Fruits", "Height", "375");
  Start();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_TRUE(WaitFor([&] { return Form->windowHandle()->frameMargins().top() > 0; }));
  EXPECT_TRUE(screen.contains(Form->frameGeometry()));
  EXPECT_GE(Form->width(), screen.width() / 2);
  EXPECT_GE(Form->height(), screen.height() / 2);
  Form->showMaximized();
  // Settled: the window manager may size it before it moves it.
  ASSERT_TRUE(WaitFor([&] {
    return Form->isMaximized() && Form->width() > screen.width() * 9 / 10 && screen.contains(Form->geometry());
  }));
  const QRect maximised = Form->geometry();
  PickOnShelf("Fruits");
  Action("OpenDictionary1")->trigger();
  ASSERT_EQ(Form->windowTitle(), "Fruits");
  QTest::qWait(300);
  EXPECT_TRUE(Form->isMaximized());
  EXPECT_EQ(Form->geometry(), maximised);
  // Restored, it takes the size it had before.
  Form->showNormal();
  EXPECT_TRUE(WaitFor([&] { return !Form->isMaximized() && Form->width() < screen.width() * 9 / 10; }));
}

}  // namespace
}  // namespace tudien::test
