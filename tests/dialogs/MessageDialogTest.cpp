/*
 * Tests the message dialog, covering its layout, its buttons and keys, its help button, and the
 * help page. Layout tests build the form directly through BuildMessageDialog and compare child
 * geometry against units derived from the form's font, the way the dialog must derive them. The
 * "shown" tests queue a TModalAnswerer reply before calling ShowMessageDialog, so the reply acts
 * on the live modal form. SetModalRunner replaces the modal run itself, so a test can inspect or
 * fail it, and each such test resets the runner to nullptr afterwards.
 */
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "DialogTestUtil.h"
#include "ModalAnswerer.h"
#include "dialogs/DialogTexts.h"
#include "dialogs/Help.h"
#include "dialogs/ModalRun.h"
#include "dialogs/MyDialog.h"

namespace tudien {
namespace {

using test::TModalAnswerer;

// The layout units as the dialog must derive them from its font.
struct TUnits {
  // X and Y are the average character width and the line height. The rest are spacings in dialog
  // units converted to pixels, horizontal ones in quarters of X and vertical ones in eighths of Y.
  int X, Y, HorzMargin, VertMargin, HorzSpacing, VertSpacing, ButtonWidth, ButtonHeight, ButtonSpacing;
};

// Computes a*b/c rounded to nearest by adding half the divisor before dividing. For example,
// Scaled(50, 7, 4) = (700 + 4) / 8 = 88, where 87.5 rounds up.
int Scaled(int a, int b, int c) { return (a * b * 2 + c) / (2 * c); }

TUnits UnitsOf(const QWidget* form) {
  QFontMetrics m(form->font());
  // The average width is taken over the 52 letters, and integer division truncates it.
  int x = m.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52;
  int y = m.height();
  return {x, y, Scaled(8, x, 4), Scaled(8, y, 8), Scaled(10, x, 4), Scaled(10, y, 8), Scaled(50, x, 4), Scaled(14, y, 8),
          Scaled(4, x, 4)};
}

QRect Screen() { return QGuiApplication::primaryScreen()->geometry(); }

// The unique_ptr takes ownership of the raw form, so each test frees it without closing it.
std::unique_ptr<TMessageForm> Build(const QString& text, TDialogKind kind, TDialogButtons buttons) {
  return std::unique_ptr<TMessageForm>(BuildMessageDialog(text, kind, buttons));
}

QLabel* MessageOf(QWidget* form) { return form->findChild<QLabel*>("Message", Qt::FindDirectChildrenOnly); }
QLabel* ImageOf(QWidget* form) { return form->findChild<QLabel*>("Image", Qt::FindDirectChildrenOnly); }

// Buttons from left to right.
std::vector<QPushButton*> ButtonsOf(QWidget* form) {
  // findChildren does not return the buttons in screen order, so they are sorted by x to get
  // left-to-right order.
  QList<QPushButton*> list = form->findChildren<QPushButton*>();
  std::vector<QPushButton*> buttons(list.begin(), list.end());
  std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
  return buttons;
}

TEST(MessageDialogLayout, LongTextWrapsAtHalfTheScreenAndGrowsInHeight) {
  auto form = Build(QString("lorem ipsum dolor ").repeated(120), dkWarning, DialogButtons({dbOK}));
  TUnits u = UnitsOf(form.get());
  QLabel* message = MessageOf(form.get());
  ASSERT_NE(message, nullptr);
  // The text wraps no wider than half the screen, and the lower bound checks that it does not wrap
  // far short of that width.
  EXPECT_LE(message->width(), Screen().width() / 2);
  EXPECT_GT(message->width(), Screen().width() / 2 - 20 * u.X);
  EXPECT_GE(message->height(), 3 * u.Y);
  // Message x is the margin plus the 32-pixel icon plus the horizontal spacing. Form width and
  // height add the margins on both sides and one button row.
  EXPECT_EQ(message->pos(), QPoint(u.HorzMargin + 32 + u.HorzSpacing, u.VertMargin));
  EXPECT_EQ(form->width(), message->width() + 32 + u.HorzSpacing + 2 * u.HorzMargin);
  EXPECT_EQ(form->height(), message->height() + u.ButtonHeight + u.VertSpacing + 2 * u.VertMargin);
  EXPECT_TRUE(message->wordWrap());
}

TEST(MessageDialogLayout, OneLineWithIconPutsTheButtonsBelowTheIcon) {
  auto form = Build("Data is too big", dkInformation, DialogButtons({dbOK}));
  TUnits u = UnitsOf(form.get());
  QLabel* image = ImageOf(form.get());
  QLabel* message = MessageOf(form.get());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->geometry(), QRect(u.HorzMargin, u.VertMargin, 32, 32));
  EXPECT_FALSE(image->pixmap().isNull());
  // The single line is shorter than the icon, so the icon's 32 pixels set where the button row
  // starts.
  ASSERT_LT(message->height(), 32);
  EXPECT_EQ(message->text(), "Data is too big");
  std::vector<QPushButton*> buttons = ButtonsOf(form.get());
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0]->y(), 32 + u.VertMargin + u.VertSpacing);
  EXPECT_EQ(form->height(), 32 + u.ButtonHeight + u.VertSpacing + 2 * u.VertMargin);
}

TEST(MessageDialogLayout, ShortTextWithThreeButtonsFollowsTheCentredRow) {
  auto form = Build("Go on?", dkConfirmation, DialogButtons({dbCancel, dbNo, dbYes}));
  TUnits u = UnitsOf(form.get());
  QLabel* message = MessageOf(form.get());
  // Three buttons with two gaps between them. The assertion makes sure this row really is wider
  // than the icon-and-text block, so the row sets the form's width.
  const int rowWidth = 3 * u.ButtonWidth + 2 * u.ButtonSpacing;
  const int blockWidth = 32 + u.HorzSpacing + message->width();
  ASSERT_GT(rowWidth, blockWidth);
  EXPECT_EQ(form->width(), rowWidth + 2 * u.HorzMargin);
  EXPECT_EQ(message->x(), u.HorzMargin + 32 + u.HorzSpacing);

  std::vector<QPushButton*> buttons = ButtonsOf(form.get());
  ASSERT_EQ(buttons.size(), 3u);
  const char* order[] = {"Yes", "No", "Cancel"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(buttons[i]->objectName(), order[i]);
    // Buttons appear as Yes, No, Cancel, whatever order was passed. The row is centred, and each
    // button steps one button width plus one spacing.
    EXPECT_EQ(buttons[i]->geometry(),
              QRect((form->width() - rowWidth) / 2 + i * (u.ButtonWidth + u.ButtonSpacing),
                    32 + u.VertMargin + u.VertSpacing, u.ButtonWidth, u.ButtonHeight));
  }
}

TEST(MessageDialogLayout, KindsGiveTheirCaptionAndIcon) {
  struct {
    TDialogKind Kind;
    const char* Caption;
  } cases[] = {{dkWarning, "Warning"}, {dkError, "Error"}, {dkInformation, "Information"}, {dkConfirmation, "Confirm"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.Caption);
    auto form = Build("text", c.Kind, DialogButtons({dbOK}));
    EXPECT_EQ(form->windowTitle(), c.Caption);
    ASSERT_NE(ImageOf(form.get()), nullptr);
    EXPECT_EQ(ImageOf(form.get())->size(), QSize(32, 32));
  }
}

TEST(MessageDialogLayout, CustomKindHasNoIconAndTheApplicationTitle) {
  const QString saved = QGuiApplication::applicationDisplayName();
  QGuiApplication::setApplicationDisplayName("tudien under test");
  auto form = Build("plain", dkCustom, DialogButtons({dbOK}));
  QGuiApplication::setApplicationDisplayName(saved);
  TUnits u = UnitsOf(form.get());
  EXPECT_EQ(form->windowTitle(), "tudien under test");
  EXPECT_EQ(ImageOf(form.get()), nullptr);
  EXPECT_EQ(MessageOf(form.get())->pos(), QPoint(u.HorzMargin, u.VertMargin));
  EXPECT_EQ(ButtonsOf(form.get())[0]->y(), MessageOf(form.get())->height() + u.VertMargin + u.VertSpacing);
}

TEST(MessageDialogLayout, BitsElevenToFifteenAreIgnored) {
  // Bits 11 to 15 add no buttons, and OK still appears alone.
  auto withOk = Build("text", dkWarning, static_cast<TDialogButtons>(0xF800 | DialogButtons({dbOK})));
  std::vector<QPushButton*> buttons = ButtonsOf(withOk.get());
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0]->objectName(), "OK");

  // With no button at all, the width comes from the icon-and-text block alone.
  auto none = Build("text", dkWarning, 0xF800);
  TUnits u = UnitsOf(none.get());
  EXPECT_TRUE(ButtonsOf(none.get()).empty());
  EXPECT_EQ(none->width(), MessageOf(none.get())->width() + 32 + u.HorzSpacing + 2 * u.HorzMargin);
}

TEST(MessageDialogLayout, FontIsTheSystemFontInTheVietnamFace) {
  auto form = Build("text", dkWarning, DialogButtons({dbOK}));
  QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  EXPECT_EQ(form->font().families().value(0), "Vietnam");
  EXPECT_EQ(form->font().pointSizeF(), system.pointSizeF());
  EXPECT_EQ(form->font().weight(), system.weight());
  EXPECT_EQ(MessageOf(form.get())->font().families().value(0), "Vietnam");
}

TEST(MessageDialogLayout, FixedSizeCentredAndTopmostWhenShown) {
  QRect seen;
  bool topmost = false, fixed = false;
  // The runner stands in for the modal run. It records position, size and flags as they are when
  // the form would be shown, and returns mrYes without showing anything.
  SetModalRunner([&](QDialog& d) {
    seen = QRect(d.pos(), d.size());
    topmost = d.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    fixed = d.minimumSize() == d.maximumSize();
    return int(mrYes);
  });
  EXPECT_EQ(ShowMessageDialog("centred", dkConfirmation, DialogButtons({dbYes, dbNo})), mrYes);
  EXPECT_TRUE(topmost);
  EXPECT_TRUE(fixed);
  // Centring halves both the screen size and the form size. Integer division applies to each half
  // separately.
  EXPECT_EQ(seen.topLeft(), QPoint(Screen().width() / 2 - seen.width() / 2, Screen().height() / 2 - seen.height() / 2));

  // An x of 5 places the form there. A -1 leaves that axis centred, as the y check shows, and the
  // next call does the same for y = 7.
  ShowMessageDialogAt("placed", dkConfirmation, DialogButtons({dbYes}), 0, 5, -1, QString());
  EXPECT_EQ(seen.topLeft(), QPoint(5, Screen().height() / 2 - seen.height() / 2));
  ShowMessageDialogAt("placed", dkConfirmation, DialogButtons({dbYes}), 0, -1, 7, QString());
  EXPECT_EQ(seen.topLeft(), QPoint(Screen().width() / 2 - seen.width() / 2, 7));
  SetModalRunner(nullptr);
}

TEST(MessageDialogLayout, FormIsReleasedWhenShowingFails) {
  QPointer<QDialog> form;
  // The runner throws to simulate a failure while showing the form.
  SetModalRunner([&](QDialog& d) -> int {
    form = &d;
    throw std::runtime_error("cannot show");
  });
  EXPECT_THROW(ShowMessageDialog("text", dkError, DialogButtons({dbOK})), std::runtime_error);
  SetModalRunner(nullptr);
  // QPointer turns null once the QDialog is deleted, so this proves the form was freed even though
  // the exception escaped.
  EXPECT_TRUE(form.isNull());
}

// ---- Shown modally and answered ----

TEST(MessageDialogShown, EachButtonHasItsNameCaptionAndResult) {
  // Result holds the integer each button returns, from OK = 1 up to YesToAll = 10.
  struct {
    TDialogButton Button;
    const char* Name;
    const char* Caption;
    int Result;
  } cases[] = {
      {dbYes, "Yes", "&Yes", 6},         {dbNo, "No", "&No", 7},           {dbOK, "OK", "OK", 1},
      {dbCancel, "Cancel", "Cancel", 2}, {dbAbort, "Abort", "&Abort", 3},  {dbRetry, "Retry", "&Retry", 4},
      {dbIgnore, "Ignore", "&Ignore", 5}, {dbAll, "All", "&All", 8},       {dbNoToAll, "NoToAll", "N&o to All", 9},
      {dbYesToAll, "YesToAll", "Y&es to All", 10},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TModalAnswerer answerer;
    answerer.Answer([&](QWidget* d) {
      auto* b = d->findChild<QPushButton*>(c.Name);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->text(), c.Caption);
      b->click();
    });
    EXPECT_EQ(ShowMessageDialog("which?", dkConfirmation, DialogButtons({c.Button})), c.Result);
  }
}

struct TKeyCase {
  const char* Name;
  TDialogButtons Buttons;
  const char* Default;  // nullptr: none
  int Enter;
  int Esc;  // -1: Esc leaves the dialog open
};

// Lets gtest print a case by its name when a parameter fails.
void PrintTo(const TKeyCase& c, std::ostream* os) { *os << c.Name; }

class MessageDialogKeys : public ::testing::TestWithParam<TKeyCase> {};

TEST_P(MessageDialogKeys, EnterPressesTheDefaultAndEscTheCancelButton) {
  const TKeyCase& c = GetParam();
  TModalAnswerer answerer;
  answerer.Answer([&](QWidget* d) {
    QPushButton* def = nullptr;
    // Every button is scanned, so if more than one were default the last one would win. The
    // assertion requires at least one default.
    for (QPushButton* b : d->findChildren<QPushButton*>())
      if (b->isDefault()) def = b;
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->objectName(), c.Default);
    test::TypeKey(d, Qt::Key_Return);
  });
  EXPECT_EQ(ShowMessageDialog("keys", dkConfirmation, c.Buttons), c.Enter);

  answerer.Answer([&](QWidget* d) {
    test::TypeKey(d, Qt::Key_Escape);
    // When Esc has no effect, the answer closes the dialog through the default button, so the
    // expected result becomes c.Enter.
    if (c.Esc < 0) {
      EXPECT_TRUE(d->isVisible());
      TModalAnswerer::Click(d, c.Default);
    }
  });
  EXPECT_EQ(ShowMessageDialog("keys", dkConfirmation, c.Buttons), c.Esc < 0 ? c.Enter : c.Esc);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageDialogKeys,
    ::testing::Values(TKeyCase{"YesNo", DialogButtons({dbYes, dbNo}), "Yes", mrYes, mrNo},
                      TKeyCase{"AbortRetryIgnore", DialogButtons({dbAbort, dbRetry, dbIgnore}), "Retry", mrRetry, -1},
                      TKeyCase{"OkAlone", DialogButtons({dbOK}), "OK", mrOk, mrOk},
                      TKeyCase{"OkCancel", DialogButtons({dbOK, dbCancel}), "OK", mrOk, mrCancel},
                      TKeyCase{"YesNoCancel", DialogButtons({dbYes, dbNo, dbCancel}), "Yes", mrYes, mrCancel},
                      TKeyCase{"RetryCancel", DialogButtons({dbRetry, dbCancel}), "Retry", mrRetry, mrCancel}),
    [](const ::testing::TestParamInfo<TKeyCase>& info) { return std::string(info.param.Name); });

TEST(MessageDialogShown, CloseBoxAnswersCancelWhateverTheButtons) {
  // The final set, 0, has no buttons at all, yet closing the window still answers mrCancel.
  const TDialogButtons sets[] = {DialogButtons({dbYes, dbNo}), DialogButtons({dbAbort, dbRetry, dbIgnore}),
                                 DialogButtons({dbOK}), DialogButtons({dbHelp}), 0};
  for (TDialogButtons set : sets) {
    SCOPED_TRACE(set);
    TModalAnswerer answerer;
    answerer.Answer([](QWidget* d) { d->close(); });
    EXPECT_EQ(ShowMessageDialog("close me", dkWarning, set), mrCancel);
  }
}

TEST(MessageDialogShown, HelpShowsTheTopicInAWindowOfTheDialogAndLeavesTheDialogOpen) {
  TModalAnswerer answerer;
  QPointer<THelpForm> help;
  // Help must not close the dialog, so the answer checks the help window and then ends the dialog
  // with OK.
  answerer.Answer([&](QWidget* d) {
    ASSERT_TRUE(TModalAnswerer::Click(d, "Help"));
    EXPECT_TRUE(d->isVisible());
    help = d->findChild<THelpForm*>();
    ASSERT_TRUE(help);
    // The dialog blocks every window but its own, so the help window is one of them.
    EXPECT_EQ(help->parentWidget(), d);
    EXPECT_TRUE(help->isVisible());
    EXPECT_FALSE(help->isModal());
    EXPECT_EQ(help->Browser->source().fragment(), "topic-7");
    EXPECT_EQ(help->windowTitle(), "tudien help");
    TModalAnswerer::Click(d, "OK");
  });
  // The trailing 7 is the topic whose anchor, "topic-7", the help browser must show. Seen holds
  // one dialog because the help window is not modal.
  EXPECT_EQ(ShowMessageDialog("help?", dkInformation, DialogButtons({dbOK, dbHelp}), 7), mrOk);
  EXPECT_EQ(answerer.Seen().size(), 1u);
}

// ---- The help page ----

// The help window of the owner, after one of the help commands.
THelpForm* HelpOf(QWidget& owner) { return owner.findChild<THelpForm*>(QString(), Qt::FindDirectChildrenOnly); }

// The heading that holds the text; the list of links at the top names the same words.
QTextCursor HeadingOf(QTextDocument& page, const QString& text) {
  // Only blocks with a heading level are matched. This skips the link list at the top, which
  // contains the same words.
  for (QTextBlock b = page.begin(); b.isValid(); b = b.next())
    if (b.blockFormat().headingLevel() > 0 && b.text().contains(text)) return QTextCursor(b);
  return {};
}

TEST(HelpPage, EachHelpCommandShowsItsAnchorInTheOwnersOneHelpWindow) {
  QWidget owner;
  owner.show();
  struct {
    const char* Name;
    bool (*Show)(QWidget*);
    const char* Anchor;
    const char* Heading;
  } cases[] = {{"contents", ShowHelpContents, "contents", "Vietnamese dictionary"},
               {"search", ShowHelpSearch, "index", "Commands and keys"},
               {"how to use", ShowHelpHowToUse, "how-to-use", "How to use this help"},
               {"topic 0", [](QWidget* o) { return ShowHelpTopic(0, o); }, "contents", "Vietnamese dictionary"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_TRUE(c.Show(&owner));
    THelpForm* help = HelpOf(owner);
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    // Each command reuses the owner's single help window instead of adding another one.
    EXPECT_EQ(owner.findChildren<THelpForm*>().size(), 1);
    EXPECT_EQ(help->Browser->source().fragment(), c.Anchor);
    // The anchor's heading is scrolled into view.
    QTextCursor heading = HeadingOf(*help->Browser->document(), c.Heading);
    ASSERT_FALSE(heading.isNull());
    // cursorRect is in viewport coordinates, so containment means the heading is scrolled into
    // view.
    EXPECT_TRUE(help->Browser->viewport()->rect().contains(help->Browser->cursorRect(heading)));
  }
  HelpOf(owner)->close();
}

TEST(HelpPage, SearchPutsTheCursorInTheFindBoxAndEnterFindsEachPlaceInTurn) {
  QWidget owner;
  owner.show();
  ASSERT_TRUE(ShowHelpSearch(&owner));
  THelpForm* help = HelpOf(owner);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->focusWidget(), help->FindEdit);
  QTest::keyClicks(help->FindEdit, "Tools bar");
  std::vector<int> found;
  // Each Enter searches on from the previous match. The selection must be exactly the phrase each
  // time.
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(help->FindEdit, Qt::Key_Return);
    EXPECT_EQ(help->Browser->textCursor().selectedText(), "Tools bar");
    found.push_back(help->Browser->textCursor().position());
  }
  // The page names it twice: the third Enter starts from the top again.
  EXPECT_LT(found[0], found[1]);
  EXPECT_EQ(found[2], found[0]);
  help->close();
}

TEST(HelpPage, AMissingPageIsReported) {
  QTemporaryDir empty;
  // An empty temporary folder has no help page. The folder is reset right after the call so later
  // tests find the real page again.
  SetHelpFolder(empty.path());
  TModalAnswerer answerer;
  // The queued OK closes the error box that reports the missing page.
  answerer.Answer("OK");
  QWidget owner;
  EXPECT_FALSE(ShowHelpContents(&owner));
  SetHelpFolder({});
  EXPECT_TRUE(answerer.LastText().startsWith(HelpMissingText));
  // A failed load leaves no help window under the owner.
  EXPECT_EQ(HelpOf(owner), nullptr);
}

}  // namespace
}  // namespace tudien
