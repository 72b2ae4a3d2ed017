#include "mainwindow/OutsideLookup.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "mainwindow/DictionarySession.h"
#include "mainwindow/LooseSuggestions.h"
#include "mainwindow/MainTexts.h"
#include "mainwindow/onlyInstance.h"
#include "mainwindow/roder.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "search/SearchScan.h"
#include "store/BZip2Block.h"
#include "store/dictools.h"
#include "widgets/RichEdit.h"
#include "widgets/ScreenFit.h"
#include "widgets/VniText.h"

namespace tudien {
namespace {

int StoreOperations = 0;

constexpr int RetryInterval = 100;  // ms between two looks whether the program is idle
constexpr int SettleInterval = 250;  // ms a selection stays put before it is looked up
// Longer selected texts are a passage, not a word to look up.
constexpr qsizetype LongestSelectedWord = 64;
constexpr QSize PopupSize(380, 240);

}  // namespace

TStoreBusy::TStoreBusy() { ++StoreOperations; }
TStoreBusy::~TStoreBusy() { --StoreOperations; }
bool TStoreBusy::Any() { return StoreOperations > 0; }

TLookupPopup::TLookupPopup(QWidget* owner) : QFrame(owner, Qt::Popup) {
  setObjectName("LookupPopup");
  // A popup: it takes the keys for Esc and a click outside closes it, but the window
  // system gives it no focus, so the program the user reads in stays active.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFrameShape(QFrame::Box);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 4, 6, 6);
  FTitle = new QLabel(this);
  FTitle->setObjectName("LookupPopupTitle");
  QFont bold = FTitle->font();
  bold.setBold(true);
  FTitle->setFont(bold);
  FText = new QTextBrowser(this);
  FText->setObjectName("LookupPopupText");
  FText->setFocusPolicy(Qt::NoFocus);
  FText->setFrameShape(QFrame::NoFrame);
  layout->addWidget(FTitle);
  layout->addWidget(FText, 1);
  resize(PopupSize);
}

void TLookupPopup::ShowAnswer(const QString& title, const char* text, bool formated) {
  FTitle->setText(title);
  FText->clear();
  try {
    ShowEntryText(*FText, text, formated);
  } catch (const std::exception&) {
    // A text that cannot be rendered leaves the popup with the word alone.
  }
  FText->show();
  ShowNearPointer();
}

void TLookupPopup::ShowNothing(const QString& word) {
  FTitle->setText(QString::fromUtf8(LinkedWordMissingFormat).arg(word));
  FText->clear();
  FText->hide();
  ShowNearPointer();
}

QString TLookupPopup::Title() const { return FTitle->text(); }
QString TLookupPopup::Text() const { return FText->isVisible() ? FText->toPlainText() : QString(); }

void TLookupPopup::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QFrame::keyPressEvent(event);
}

void TLookupPopup::ShowNearPointer() {
  adjustSize();
  resize(FText->isVisible() ? PopupSize : QSize(PopupSize.width(), sizeHint().height()));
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
    const QString text = QGuiApplication::clipboard()->text(QClipboard::Selection).simplified();
    if (text.isEmpty() || text.size() > LongestSelectedWord) return;
    FForPopup = text;
    Deliver();
  });
  connect(FWatchSelection, &QAction::triggered, this, [this](bool on) {
    SetWatching(on);
    TIniFile ini(SettingsFileName());
    ini.WriteString(OptionsSection, LookUpSelectionKey, on ? "1" : "0");
  });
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
  if (on) connect(clipboard, &QClipboard::selectionChanged, this, &TOutsideLookup::SelectionChanged);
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
  if (!FPopup) FPopup = new TLookupPopup(nullptr);
  const TDictionarySession& session = *FForm.FSession;
  int index = -1;
  if (session.Access() && DictionaryIsOpen()) {
    FForm.FollowExternalChanges();
    if (const std::optional<std::string> key = QStringToVni(word); key && !key->empty()) {
      bool found = false;
      const int at = FindWord(*key, found);
      if (found) {
        index = at;
      } else if (TDictionary* dict = CurrentDictionary()) {
        if (const std::vector<int> equal = search::EntriesEqualButForCase(*dict, *key); !equal.empty())
          index = equal.front();
      }
    }
  }
  if (index < 0 || index >= EntryCount()) {
    FPopup->ShowNothing(word);
    return;
  }
  const char* entryWord = ReadWord(index);
  const QString title = entryWord ? VniToQString(entryWord) : word;
  bool inRange = false;
  const char* text = nullptr;
  try {
    text = ReadEntryText(index, inRange);
  } catch (const EBZip2Error&) {
    // A damaged text: the popup shows the word alone; the window says why when it is shown there.
  }
  FPopup->ShowAnswer(title, text, session.Formated());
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
  const QString typed = word.simplified();
  if (typed.isEmpty()) return;
  // As if typed into the search box and Enter pressed: the equal entry, else one equal
  // but for case, else the first suggestion, else the nearest.
  if (LooseSuggestions) LooseSuggestions->TakeFirstSuggestion();
  Edit1->setText(typed);
  Edit1KeyPress();
}

}  // namespace tudien
