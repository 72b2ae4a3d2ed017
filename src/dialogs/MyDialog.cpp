/*
 * Builds message dialogs by hand. Every size comes from the average letter width and the line
 * height of the message font, the text is wrapped at half the screen width, and each set bit from
 * 0 to 10 of the button set gives one button in a centred row. BuildMessageDialog returns a form
 * without a parent. ShowMessageDialogAt gives it the asking window as parent, centres it over that
 * window, shows it through ExecModal and deletes it afterwards. Each button ends the dialog with
 * its result, except Help, which opens the help topic and leaves the dialog open.
 */
#include "dialogs/MyDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

#include "dialogs/DialogTexts.h"
#include "dialogs/Help.h"
#include "dialogs/ModalRun.h"
#include "widgets/ScreenFit.h"

namespace tudien {

namespace {

constexpr int ButtonCount = 11;  // bits 0 to 10; the rest of the set is ignored
constexpr int IconSize = 32;

// Indexed by button bit in the order of ButtonTexts; the last, Help, has mrNone because its button
// never ends the dialog.
constexpr std::array<int, ButtonCount> ButtonResults = {mrYes, mrNo,  mrOk, mrCancel,   mrAbort, mrRetry,
                                                        mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone};

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c) {
  long long n = static_cast<long long>(a) * b;
  long long q = (std::llabs(n) * 2 + std::llabs(c)) / (2 * std::llabs(static_cast<long long>(c)));
  return static_cast<int>((n < 0) != (c < 0) ? -q : q);
}

bool Has(TDialogButtons buttons, TDialogButton b) { return (buttons >> b) & 1u; }

const char* KindCaption(TDialogKind kind) {
  switch (kind) {
    case dkWarning: return WarningCaption;
    case dkError: return ErrorCaption;
    case dkInformation: return InformationCaption;
    case dkConfirmation: return ConfirmCaption;
    case dkCustom: break;
  }
  // dkCustom gives no caption, so the caller falls back to the application's display name.
  return nullptr;
}

bool KindIcon(TDialogKind kind, QStyle::StandardPixmap& icon) {
  switch (kind) {
    case dkWarning: icon = QStyle::SP_MessageBoxWarning; return true;
    case dkError: icon = QStyle::SP_MessageBoxCritical; return true;
    case dkInformation: icon = QStyle::SP_MessageBoxInformation; return true;
    case dkConfirmation: icon = QStyle::SP_MessageBoxQuestion; return true;
    case dkCustom: break;
  }
  // dkCustom has no icon, and then no space is laid out for one.
  return false;
}

// Moved, not shrunk, to lie within the area where it can.
QRect KeptInside(QRect r, const QRect& area) {
  // Example: in an area from 0 to 1919, a rectangle 400 wide at left 1700 moves to 1520. One wider
  // than the area is put at the area's left and overflows on the right only.
  r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() + 1 - r.width())));
  r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() + 1 - r.height())));
  return r;
}

QRect ScreenRect() {
  QScreen* screen = QGuiApplication::primaryScreen();
  // With no screen a 640 x 480 area is assumed.
  return screen ? screen->geometry() : QRect(0, 0, 640, 480);
}

}  // namespace

TMessageForm::TMessageForm(QWidget* parent) : QDialog(parent) {
  // The platform's general font stands in for the system message font.
  setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
}

void TMessageForm::OnHelpButton() { ShowHelpTopic(HelpContext, this); }

void TMessageForm::reject() {
  // Escape reaches reject, which clicks the chosen cancel button; when none of Cancel, No or OK is
  // shown, Escape leaves the dialog open.
  if (FCancelButton != nullptr) FCancelButton->click();
}

void TMessageForm::closeEvent(QCloseEvent* event) {
  event->accept();
  // Closing from the title bar ends with mrCancel, whatever buttons are shown.
  done(mrCancel);
}

TMessageForm* BuildMessageDialog(const QString& text, TDialogKind kind, TDialogButtons buttons) {
  // Held by unique_ptr until it is returned, so an exception while it is being built frees the
  // form.
  auto form = std::make_unique<TMessageForm>();
  form->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  QFont font = form->font();
  font.setFamilies({MessageFontFace});
  form->setFont(font);

  QFontMetrics metrics(form->font());
  const QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // x is the average width of the 52 letters and y the line height, and the sizes below are in
  // units of x / 4 and y / 8. Example: 364 pixels for the letters gives x = 7, so each button is
  // MulDiv(50, 7, 4) = 88 wide and the side margin is 14.
  const int x = metrics.horizontalAdvance(letters) / 52;
  const int y = metrics.height();
  const int horzMargin = MulDiv(8, x, 4);
  const int vertMargin = MulDiv(8, y, 8);
  const int horzSpacing = MulDiv(10, x, 4);
  const int vertSpacing = MulDiv(10, y, 8);
  const int buttonWidth = MulDiv(50, x, 4);
  const int buttonHeight = MulDiv(14, y, 8);
  const int buttonSpacing = MulDiv(4, x, 4);

  const QRect screen = ScreenRect();
  // A height of 0 with word wrap lets the text wrap at half the screen width and grow as tall as
  // it needs; tabs are expanded.
  QRect measured = metrics.boundingRect(QRect(0, 0, screen.width() / 2, 0), Qt::TextWordWrap | Qt::TextExpandTabs, text);
  const QRect textRect(0, 0, measured.width(), measured.height());

  QStyle::StandardPixmap icon{};
  const bool hasIcon = KindIcon(kind, icon);
  int blockWidth = textRect.width();
  int blockHeight = textRect.height();
  if (hasIcon) {
    blockWidth += IconSize + horzSpacing;
    // The icon adds its 32 pixels and the spacing to the width, and the block is at least 32 high.
    if (blockHeight < IconSize) blockHeight = IconSize;
  }

  int count = 0;
  for (int b = 0; b < ButtonCount; ++b) count += Has(buttons, static_cast<TDialogButton>(b));
  // Example: three buttons 88 wide with spacing 7 take 3 * 88 + 2 * 7 = 278.
  const int rowWidth = count == 0 ? 0 : count * buttonWidth + (count - 1) * buttonSpacing;

  // The window is as wide as the wider of the text block and the button row, plus a margin on each
  // side.
  const int clientWidth = std::max(blockWidth, rowWidth) + horzMargin * 2;
  const int clientHeight = blockHeight + buttonHeight + vertSpacing + vertMargin * 2;
  form->setFixedSize(clientWidth, clientHeight);
  // The frame is unknown before the window is shown; the client size stands for it.
  form->move(screen.x() + screen.width() / 2 - clientWidth / 2, screen.y() + screen.height() / 2 - clientHeight / 2);

  const char* caption = KindCaption(kind);
  form->setWindowTitle(caption ? QString(caption) : QGuiApplication::applicationDisplayName());

  if (hasIcon) {
    auto* image = new QLabel(form.get());
    image->setObjectName("Image");
    image->setPixmap(form->style()->standardIcon(icon, nullptr, form.get()).pixmap(IconSize, IconSize));
    image->setGeometry(horzMargin, vertMargin, IconSize, IconSize);
  }

  auto* message = new QLabel(form.get());
  message->setObjectName("Message");
  message->setTextFormat(Qt::PlainText);
  message->setWordWrap(true);
  message->setText(text);
  // The text sits to the right of the icon: blockWidth minus the text width is 0 without an icon
  // and the icon plus spacing with one.
  message->setGeometry(blockWidth - textRect.width() + horzMargin, vertMargin, textRect.width(), textRect.height());

  // The default is OK, else Yes, else Retry, and the cancel button is Cancel, else No, else OK. A
  // choice that is not in the set gets no button, because only buttons that are created are
  // compared with it.
  const TDialogButton defaultButton = Has(buttons, dbOK) ? dbOK : Has(buttons, dbYes) ? dbYes : dbRetry;
  const TDialogButton cancelButton = Has(buttons, dbCancel) ? dbCancel : Has(buttons, dbNo) ? dbNo : dbOK;

  // Integer halving puts any odd pixel of the centring on the right.
  int left = (clientWidth - rowWidth) / 2;
  const int top = blockHeight + vertMargin + vertSpacing;
  for (int b = 0; b < ButtonCount; ++b) {
    const auto which = static_cast<TDialogButton>(b);
    if (!Has(buttons, which)) continue;
    // Buttons are made in bit order, left to right, so their order on screen is that of
    // ButtonTexts.
    auto* button = new QPushButton(QString(ButtonTexts[b].Caption), form.get());
    button->setObjectName(ButtonTexts[b].Name);
    button->setGeometry(left, top, buttonWidth, buttonHeight);
    left += buttonWidth + buttonSpacing;
    if (which == defaultButton) {
      button->setDefault(true);
      button->setFocus();
    }
    if (which == cancelButton) form->FCancelButton = button;
    TMessageForm* f = form.get();
    if (which == dbHelp) {
      QObject::connect(button, &QPushButton::clicked, f, &TMessageForm::OnHelpButton);
    } else {
      const int result = ButtonResults[b];
      // The result is captured by value, and the click ends the modal run with it.
      QObject::connect(button, &QPushButton::clicked, f, [f, result] { f->done(result); });
    }
  }
  // The caller owns the returned form, which has no parent yet.
  return form.release();
}

int ShowMessageDialogAt(const QString& text, TDialogKind kind, TDialogButtons buttons, int helpContext, int x, int y,
                        const QString& helpFile) {
  // Released however the showing ends, an exception included, unless the window that
  // asked went first and took it along.
  QPointer<TMessageForm> form(BuildMessageDialog(text, kind, buttons));
  const auto release = qScopeGuard([&form] { delete form.data(); });
  // The window that asked is the active one, or with none active (one just closed), the
  // main window: over it, and its own, so that it gets the keyboard back when the
  // question is answered. Never the bare screen while a window of the program shows.
  if (QWidget* asking = AskingWindow()) {
    // Passing the form's own flags keeps it a separate dialog window while the asking window owns
    // it.
    form->setParent(asking, form->windowFlags());
    QRect place(QPoint(), form->size());
    // Centred on the asking window's frame, then kept inside that window's screen; with no asking
    // window, the screen-centred place from BuildMessageDialog stays.
    place.moveCenter(asking->frameGeometry().center());
    if (const QScreen* screen = asking->screen()) place = KeptInside(place, screen->availableGeometry());
    form->move(place.topLeft());
  }
  form->HelpContext = helpContext;
  form->HelpFile = helpFile;
  // A non-negative x or y replaces that coordinate alone; -1 keeps the computed place.
  if (x >= 0) form->move(x, form->y());
  if (y >= 0) form->move(form->x(), y);
  form->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  return ExecModal(*form);
}

int ShowMessageDialog(const QString& text, TDialogKind kind, TDialogButtons buttons, int helpContext) {
  // With -1, -1 the computed place is kept, and the help file stays empty.
  return ShowMessageDialogAt(text, kind, buttons, helpContext, -1, -1, QString());
}

}  // namespace tudien
