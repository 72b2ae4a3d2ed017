#include "mainwindow/OutsideLookup.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cstring>

#include "formats/WordLinks.h"
#include "mainwindow/AnswerText.h"
#include "mainwindow/DesktopWatch.h"
#include "mainwindow/DictionarySession.h"
#include "mainwindow/LooseSuggestions.h"
#include "mainwindow/MainTexts.h"
#include "mainwindow/onlyInstance.h"
#include "mainwindow/roder.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "store/ShelfGroup.h"
#include "widgets/RichEdit.h"
#include "widgets/ScreenFit.h"
#include "widgets/VniText.h"

namespace tudien {
namespace {

int StoreOperations = 0;

constexpr int RetryInterval = 100;   // ms between two looks whether the program is idle
constexpr int SettleInterval = 250;  // ms a selection stays put before it is looked up
// Longer selected texts are a passage, not a word to look up.
constexpr qsizetype LongestSelectedWord = 64;
constexpr QSize PopupSize(380, 240);
constexpr int PopupColumns = 76;
// A dictionary's heading in the popup links to its word.
constexpr char HeadingLinkPrefix[] = "tudien-heading:";
// As many bytes of a word as the search box looks up.
constexpr std::size_t MaxSearchBytes = 255;

}  // namespace

TStoreBusy::TStoreBusy() { ++StoreOperations; }
TStoreBusy::~TStoreBusy() { --StoreOperations; }
bool TStoreBusy::Any() { return StoreOperations > 0; }

TLookupPopup::TLookupPopup(QWidget* owner)
    : QFrame(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint) {
  setObjectName("LookupPopup");
  // A window of its own that takes neither the keyboard nor the mouse, nor the focus
  // as it shows: the program the user reads in stays active and gets every key and
  // click. Out of the window manager's hands, or it would raise the main window with
  // it over the reader's. A click into its text gives it the keys.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFrameShape(QFrame::Box);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 4, 6, 6);
  auto* top = new QHBoxLayout();
  FTitle = new QLabel(this);
  FTitle->setObjectName("LookupPopupTitle");
  QFont bold = FTitle->font();
  bold.setBold(true);
  FTitle->setFont(bold);
  auto* close = new QToolButton(this);
  close->setObjectName("LookupPopupClose");
  close->setAutoRaise(true);
  close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  close->setToolTip(tr("Close"));
  close->setFocusPolicy(Qt::NoFocus);
  connect(close, &QToolButton::clicked, this, &QWidget::close);
  top->addWidget(FTitle, 1);
  top->addWidget(close);
  FText = new QTextBrowser(this);
  FText->setObjectName("LookupPopupText");
  FText->setFocusPolicy(Qt::ClickFocus);
  FText->setFrameShape(QFrame::NoFrame);
  layout->addLayout(top);
  layout->addWidget(FText, 1);
  FText->viewport()->installEventFilter(this);
  // Links to words, and the headings, open in the main window.
  FText->setOpenLinks(false);
  connect(FText, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    const QString href = url.toString();
    std::optional<std::string> word;
    if (href.startsWith(QLatin1String(HeadingLinkPrefix)))
      word = QStringToVni(QUrl::fromPercentEncoding(href.mid(int(std::strlen(HeadingLinkPrefix))).toUtf8()));
    else if (const std::optional<std::string> linked = formats::WordOfLink(href.toStdString()))
      word = QStringToVni(QString::fromStdString(*linked));
    if (word && !word->empty()) emit WordChosen(VniToQString(*word));
  });
  resize(PopupSize);
}

bool TLookupPopup::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && watched == FText->viewport()) {
    activateWindow();
    FText->setFocus(Qt::MouseFocusReason);
  }
  return QFrame::eventFilter(watched, event);
}

TLookupPopup::~TLookupPopup() = default;

void TLookupPopup::ShowAnswers(const QString& word, const search::TShelfResult& result,
                               search::TShelfLookup* lookup) {
  FTitle->setText(word);
  QTextDocument* doc = FText->document();
  doc->clear();
  QTextCursor cursor(doc);
  QTextCharFormat note;
  note.setForeground(Qt::darkGray);
  note.setFontItalic(true);
  QTextCharFormat heading;
  heading.setFontWeight(QFont::Bold);
  heading.setForeground(Qt::blue);
  bool first = true;
  auto block = [&](const QTextCharFormat& format) {
    if (!first) cursor.insertBlock(QTextBlockFormat(), format);
    first = false;
    cursor.setCharFormat(format);
  };
  if (result.Answers.empty()) {
    block(note);
    cursor.insertText(QString::fromUtf8(PopupNothingFormat).arg(ShownShort(word)));
  }
  if (!result.SkippedLocked.empty()) {
    QStringList names;
    for (const std::string& name : result.SkippedLocked) names << VniToQString(name);
    block(note);
    cursor.insertText(QString::fromUtf8(EverywhereLockedFormat).arg(names.join(", ")));
  }
  if (!FScratch) FScratch = std::make_unique<TRichEdit>();
  for (const search::TShelfAnswer& answer : result.Answers) {
    TDictionary& dict = *answer.Dictionary;
    block(heading);
    const char* entryWord = dict.ReadWord(answer.Entries.front());
    const QString shownWord = entryWord ? VniToQString(entryWord) : word;
    QTextCharFormat headingLink = heading;
    headingLink.setAnchor(true);
    headingLink.setAnchorHref(QLatin1String(HeadingLinkPrefix) + QString::fromLatin1(QUrl::toPercentEncoding(shownWord)));
    cursor.insertText(VniToQString(answer.Shown) + " \u2014 " + shownWord, headingLink);
    const QString why = ShowAnswerText(*FScratch, dict, answer.Entries.front());
    if (lookup) lookup->Trim();
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    if (!why.isEmpty()) {
      cursor.insertText(why, note);
      continue;
    }
    const int from = cursor.position();
    cursor.insertFragment(QTextDocumentFragment(FScratch->document()));
    ShowWordLinks(*doc, from, cursor.position());
    // One face and size for every dictionary: a glance reads more easily than a page of
    // each dictionary's own fonts. Bold, italics and colours stay.
    QTextCursor answerText(doc);
    answerText.setPosition(from);
    answerText.setPosition(cursor.position(), QTextCursor::KeepAnchor);
    QTextCharFormat face;
    face.setFontFamilies(QStringList{FText->font().family()});
    face.setFontPointSize(FText->font().pointSizeF());
    answerText.mergeCharFormat(face);
  }
  // At the top of the answers: the view's own caret, carried to the end by the inserts,
  // would scroll it to the last lines.
  FText->setTextCursor(QTextCursor(doc));
  ShowNearPointer();
  FText->verticalScrollBar()->setValue(0);
}

QString TLookupPopup::Title() const { return FTitle->text(); }
QString TLookupPopup::Text() const { return FText->toPlainText(); }

void TLookupPopup::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QFrame::keyPressEvent(event);
}

void TLookupPopup::ShowNearPointer() {
  // Wide enough for a line of a dictd text (72 columns and its indent), which would
  // otherwise wrap into ragged halves; never more than half the screen.
  const QFontMetrics metrics(FText->font());
  const int columns = metrics.horizontalAdvance(QString(PopupColumns, QLatin1Char('n')));
  QSize fit(std::max(PopupSize.width(), columns + FText->verticalScrollBar()->sizeHint().width() + 32),
            PopupSize.height());
  if (QScreen* at = QGuiApplication::screenAt(QCursor::pos()))
    fit.setWidth(std::min(fit.width(), at->availableGeometry().width() / 2));
  resize(fit);
  const QPoint pointer = QCursor::pos();
  QScreen* screen = QGuiApplication::screenAt(pointer);
  if (!screen) screen = QGuiApplication::primaryScreen();
  // Below and right of the pointer, so that it does not cover the word pointed at.
  const QRect wanted(pointer + QPoint(12, 16), size());
  setGeometry(screen ? FittedInto(wanted, screen->availableGeometry()) : wanted);
  show();
  raise();
}

TOutsideLookup::TOutsideLookup(TCDDatForm& form, QAction* watchSelection)
    : QObject(&form), FForm(form), FWatchSelection(watchSelection) {
  FRetry.setInterval(RetryInterval);
  connect(&FRetry, &QTimer::timeout, this, &TOutsideLookup::Deliver);
  FSettle.setSingleShot(true);
  FSettle.setInterval(SettleInterval);
  connect(&FSettle, &QTimer::timeout, this, [this] {
    const QString text =
        LookupWordOf(FDesktop ? FSelected : QGuiApplication::clipboard()->text(QClipboard::Selection));
    if (text.isEmpty() || text.size() > LongestSelectedWord) return;
    FForPopup = text;
    Deliver();
  });
  connect(FWatchSelection, &QAction::triggered, this, [this](bool on) {
    SetWatching(on);
    TIniFile ini(SettingsFileName());
    ini.WriteString(OptionsSection, LookUpSelectionKey, on ? "1" : "0");
  });
  // Wayland lets no program read another's selection unasked, nor place a window at the
  // pointer: the command says so instead of watching nothing.
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    FWatchSelection->setEnabled(false);
    FWatchSelection->setChecked(false);
    FWatchSelection->setText(FWatchSelection->text() + QString::fromUtf8(WatchUnderWaylandSuffix));
    FWatchSelection->setStatusTip(QString::fromUtf8(WatchUnderWaylandText));
    FWatchSelection->setToolTip(QString::fromUtf8(WatchUnderWaylandText));
    return;
  }
  TIniFile ini(SettingsFileName());
  SetWatching(ini.ReadString(OptionsSection, LookUpSelectionKey, "0") == "1");
}

TOutsideLookup::~TOutsideLookup() { delete FPopup; }

void TOutsideLookup::Request(const QString& word) {
  // Only the latest counts: an older word waiting would show and go at once.
  FForWindow = word;
  Deliver();
}

void TOutsideLookup::SetWatching(bool on) {
  FWatchSelection->setChecked(on);
  QClipboard* clipboard = QGuiApplication::clipboard();
  disconnect(clipboard, &QClipboard::selectionChanged, this, nullptr);
  FSettle.stop();
  FDesktop.reset();
  if (!on) return;
  FDesktop = TDesktopWatch::Start();
  if (!FDesktop) {
    // Qt alone: it tells of a new owner only, and fetches the text on this thread.
    connect(clipboard, &QClipboard::selectionChanged, this, &TOutsideLookup::SelectionChanged);
    return;
  }
  connect(FDesktop.get(), &TDesktopWatch::SelectionChanged, this, [this](const QString& text, bool tooLong, bool) {
    // Text selected in this program's own windows is no question.
    if (QGuiApplication::clipboard()->ownsSelection()) return;
    FSelected = tooLong ? QString() : text;
    FSettle.start();
  });
  // Keys and clicks meant for other programs go on to them; the popup only notices.
  connect(FDesktop.get(), &TDesktopWatch::EscapePressed, this, [this] {
    if (FPopup && FPopup->isVisible() && FPopup->frameGeometry().contains(QCursor::pos())) FPopup->close();
  });
  connect(FDesktop.get(), &TDesktopWatch::ButtonPressed, this, [this](QPoint at) {
    if (!FPopup || !FPopup->isVisible()) return;
    const QScreen* screen = FPopup->screen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    if (!FPopup->frameGeometry().contains((QPointF(at) / ratio).toPoint())) FPopup->close();
  });
}

bool TOutsideLookup::Idle() {
  if (QApplication::activeModalWidget() || TStoreBusy::Any()) return false;
  // An open menu holds the program; a popup of the window's own (suggestions, this
  // one) gives way.
  return !qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

void TOutsideLookup::Deliver() {
  if (!FForWindow && !FForPopup) {
    FRetry.stop();
    return;
  }
  if (!Idle()) {
    if (!FRetry.isActive()) FRetry.start();
    return;
  }
  FRetry.stop();
  if (FForWindow) {
    const QString word = *FForWindow;
    FForWindow.reset();
    FForPopup.reset();  // the window shows the answer now
    if (FPopup) FPopup->close();
    FForm.LookUpFromOutside(word);
    return;
  }
  const QString word = *FForPopup;
  FForPopup.reset();
  ShowPopup(word);
}

void TOutsideLookup::SelectionChanged() {
  // Text selected in this program's own windows is no question.
  if (QGuiApplication::clipboard()->ownsSelection()) return;
  FSettle.start();
}

void TOutsideLookup::ShowPopup(const QString& word) {
  if (!FPopup) {
    FPopup = new TLookupPopup(nullptr);
    connect(FPopup, &TLookupPopup::WordChosen, this, [this](const QString& chosen) {
      FPopup->close();
      Request(chosen);
    });
  }
  // The group as it is now: the user may have changed it since the last popup.
  std::vector<search::TShelfMember> members;
  const std::string shelf = ProgramFolder();
  for (const TGroupMember& member : ReadGroup(shelf))
    if (member.On) members.push_back({member.Name, shelf + member.Folder + "/", member.Shown});
  if (!FLookup || FLookup->Members().size() != members.size() ||
      !std::equal(members.begin(), members.end(), FLookup->Members().begin(),
                  [](const auto& a, const auto& b) { return a.Name == b.Name && a.Folder == b.Folder && a.Shown == b.Shown; }))
    FLookup = std::make_unique<search::TShelfLookup>(std::move(members));
  // The selected word's own entries: a popup is no place to gather words like it.
  const std::optional<std::string> key = QStringToVni(word);
  try {
    search::TShelfResult result;
    if (key && !key->empty())
      result = FLookup->LookUp(key->substr(0, MaxSearchBytes), {.ExactOnly = true, .BuildLoose = false});
    FPopup->ShowAnswers(word, result, FLookup.get());
  } catch (const std::bad_alloc&) {
    // No memory for this one: no popup, and the next selection is tried afresh.
    FPopup->close();
  }
}

void TCDDatForm::SetUpOutsideLookup() {
  LookUpSelection1 = new QAction(tr("&Look up selected text"), ToolsMenu);
  LookUpSelection1->setObjectName("LookUpSelection1");
  LookUpSelection1->setCheckable(true);
  LookUpSelection1->setStatusTip(tr("Show the entry of the text selected in any program near the pointer"));
  ToolsMenu->insertAction(Keyboard2->menuAction(), LookUpSelection1);
  OutsideLookup = new TOutsideLookup(*this, LookUpSelection1);
  connect(OnlyInstance1, &TOnlyInstance::LookUpRequested, OutsideLookup, &TOutsideLookup::Request);
}

void TCDDatForm::LookUpFromOutside(const QString& word) {
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
  if (isVisible()) TDesktopWatch::FocusWithoutWindowManager(winId());
  const QString typed = LookupWordOf(word);
  if (typed.isEmpty()) return;
  // Every dictionary of the group answers.
  if (LooseSuggestions) LooseSuggestions->TakeFirstSuggestion();
  LookUpEverywhere(typed);
}

}  // namespace tudien
