// Back, Forward and Lookup > History: the entries the user had shown, held by dictionary
// and word, shown again in their dictionary; and a word of the entry view looked up with
// a double click.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "mainwindow/DictionarySession.h"
#include "mainwindow/EverywhereMode.h"
#include "mainwindow/History.h"
#include "mainwindow/LooseSuggestions.h"
#include "mainwindow/MainTexts.h"
#include "mainwindow/ToolBarParts.h"
#include "mainwindow/roder.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "search/SearchScan.h"
#include "search/WordForms.h"
#include "store/Shelf.h"
#include "store/StoreConstants.h"
#include "store/dictools.h"
#include "widgets/RichEdit.h"
#include "widgets/VniText.h"
#include "widgets/WordListBox.h"

namespace tudien {
namespace {

// The shelf's name of a dictionary folder (without its mark), when it is on the shelf.
std::optional<std::string> ShelfNameOf(const std::string& folder) {
  for (const TShelfLine& line : ListShelf(ProgramFolder()))
    if (line.Folder.size() == folder.size() + 1 && line.Folder.front() == DictionaryFolderPrefix &&
        line.Folder.compare(1, std::string::npos, folder) == 0)
      return line.Name;
  return std::nullopt;
}

}  // namespace

void TCDDatForm::BuildHistoryMenu() {
  FHistory = std::make_unique<THistory>();
  Back1 = Search1->addAction(tr("&Back"));
  Back1->setObjectName("Back1");
  Back1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
  Back1->setStatusTip(tr("Show the entry shown before"));
  Forward1 = Search1->addAction(tr("F&orward"));
  Forward1->setObjectName("Forward1");
  Forward1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
  Forward1->setStatusTip(tr("Show the entry shown after"));
  History1 = Search1->addMenu(tr("&History"));
  History1->setObjectName("History1");
}

void TCDDatForm::BuildHistoryButtons() {
  auto button = [this](const char* name, const char* icon, const QString& tip) {
    auto* b = new QToolButton(ToolBar);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setFixedHeight(24);
    b->setIcon(ToolIcon(icon));
    b->setToolTip(tip);
    ToolBar->addWidget(b);
    return b;
  };
  BackButton = button("BackButton", "go-back", tr("Back (Alt+Left)"));
  ForwardButton = button("ForwardButton", "go-forward", tr("Forward (Alt+Right)"));
  ToolBar->addSeparator();
}

void TCDDatForm::ConnectHistory() {
  connect(Back1, &QAction::triggered, this, &TCDDatForm::GoBack);
  connect(BackButton, &QToolButton::clicked, this, &TCDDatForm::GoBack);
  connect(Forward1, &QAction::triggered, this, &TCDDatForm::GoForward);
  connect(ForwardButton, &QToolButton::clicked, this, &TCDDatForm::GoForward);
  connect(History1, &QMenu::aboutToShow, this, &TCDDatForm::FillHistoryMenu);
  // Typing in the all-dictionaries mode, or another dictionary opened, leaves the trail's
  // current entry: Back then goes to it.
  connect(Edit1, &QLineEdit::textChanged, this, &TCDDatForm::UpdateHistoryCommands);
  Editor->viewport()->installEventFilter(this);
  UpdateHistoryCommands();
}

void TCDDatForm::LoadHistory() {
  TIniFile ini(SettingsFileName());
  FHistory->RestoreLookups(ini.ReadString(HistorySection, LookupsKey, ""));
  UpdateHistoryCommands();
}

void TCDDatForm::SaveHistory() {
  TIniFile ini(SettingsFileName());
  const std::string saved = FHistory->SavedLookups();
  if (ini.ReadString(HistorySection, LookupsKey, "") != saved) ini.WriteString(HistorySection, LookupsKey, saved);
}

void TCDDatForm::NoteShown() {
  if (!FNoteShown || EverywhereMode()) return;
  if (const std::optional<THistoryEntry> shown = ShownHistoryEntry()) FHistory->Note(*shown);
  UpdateHistoryCommands();
}

void TCDDatForm::NoteShownEverywhere() {
  const std::optional<std::string> key = QStringToVni(Edit1->text());
  if (!key || key->empty()) return;
  FHistory->Note({std::string(), *key, true});
  UpdateHistoryCommands();
}

std::optional<THistoryEntry> TCDDatForm::ShownHistoryEntry() const {
  if (EverywhereMode()) {
    const std::optional<std::string> key = QStringToVni(Edit1->text());
    if (!key || key->empty()) return std::nullopt;
    return THistoryEntry{std::string(), *key, true};
  }
  if (!FSession->Access() || CurrentEntry < 0) return std::nullopt;
  const char* word = ReadWord(CurrentEntry);
  if (!word) return std::nullopt;
  return THistoryEntry{FSession->FolderName(), word, false};
}

void TCDDatForm::UpdateHistoryCommands() {
  const bool back = FHistory->CanGoBackFrom(ShownHistoryEntry());
  Back1->setEnabled(back);
  BackButton->setEnabled(back);
  Forward1->setEnabled(FHistory->CanGoForward());
  ForwardButton->setEnabled(FHistory->CanGoForward());
  // The menu's own state, which its item follows.
  History1->setEnabled(!FHistory->Lookups().empty());
  History1->menuAction()->setEnabled(History1->isEnabled());
}

void TCDDatForm::GoBack() {
  // The answers on screen are the place to come back to with Forward.
  if (EverywhereMode()) NoteShownEverywhere();
  // An entry gone since (renamed, deleted) is stepped over, or Back would stop at it for
  // good; the status bar still says the first one missed.
  QString gone;
  for (std::optional<THistoryEntry> entry = FHistory->BackFrom(ShownHistoryEntry()); entry;
       entry = FHistory->BackFrom(entry)) {
    if (ShowHistoryEntry(*entry)) break;
    if (gone.isEmpty()) gone = StatusBar->currentMessage();
  }
  if (!gone.isEmpty()) StatusBar->showMessage(gone);
  UpdateHistoryCommands();
}

void TCDDatForm::GoForward() {
  QString gone;
  for (std::optional<THistoryEntry> entry = FHistory->Forward(); entry; entry = FHistory->Forward()) {
    if (ShowHistoryEntry(*entry)) break;
    if (gone.isEmpty()) gone = StatusBar->currentMessage();
  }
  if (!gone.isEmpty()) StatusBar->showMessage(gone);
  UpdateHistoryCommands();
}

void TCDDatForm::FillHistoryMenu() {
  History1->clear();
  std::vector<TShelfLine> shelf = ListShelf(ProgramFolder());
  for (const THistoryEntry& entry : FHistory->Lookups()) {
    QString where = entry.Everywhere ? QString::fromUtf8(EverywhereCaption) : QString();
    for (const TShelfLine& line : shelf)
      if (!entry.Everywhere && line.Folder.size() > 1 && line.Folder.compare(1, std::string::npos, entry.Folder) == 0)
        where = VniToQString(line.Shown);
    QString text = QString::fromUtf8(HistoryItemFormat).arg(ShownShort(VniToQString(entry.Word)), where);
    text.replace('&', "&&");
    QAction* item = History1->addAction(text);
    connect(item, &QAction::triggered, this, [this, entry] {
      ShowHistoryEntry(entry);
      // A lookup of its own: it comes to the front of the list and onto the trail.
      NoteShown();
      SaveHistory();
    });
  }
}

bool TCDDatForm::ShowHistoryEntry(const THistoryEntry& entry) {
  const QString word = VniToQString(entry.Word);
  if (entry.Everywhere) {
    LookUpEverywhere(word);
    return true;
  }
  if (EverywhereMode()) Everywhere->SetOn(false);
  if (entry.Folder != FSession->FolderName()) {
    const std::optional<std::string> name = ShelfNameOf(entry.Folder);
    if (!name) {
      StatusBar->showMessage(QString::fromUtf8(HistoryDictionaryGoneFormat).arg(word));
      return false;
    }
    // As the shelf switches: the edit's save question, then the other dictionary. Turned
    // down, the entry is not gone: nothing more happens.
    SwitchToDictionary(*name);
    if (FSession->FolderName() != entry.Folder) return true;
  }
  if (!FSession->Access() || !DictionaryIsOpen()) return true;
  FollowExternalChanges();
  bool found = false;
  const int at = FindWord(entry.Word, found);
  if (!found || at < 0 || at >= EntryCount()) {
    StatusBar->showMessage(QString::fromUtf8(HistoryWordGoneFormat).arg(word, VniToQString(FCaption)));
    return false;
  }
  StatusBar->clearMessage();
  {
    // The search box shows the word shown, as after a click in the list.
    QSignalBlocker quiet(Edit1);
    Edit1->setText(word);
  }
  {
    TClickDetached quiet(*WordList);
    WordList->SetItemIndex(at);
  }
  WordListClick(WordList);
  return true;
}

int TCDDatForm::EntryOfNamedWord(const QString& word) {
  const std::optional<std::string> key = QStringToVni(word);
  if (!key || key->empty()) return -1;
  bool found = false;
  const int at = FindWord(*key, found);
  if (found) return at;
  TDictionary* dict = CurrentDictionary();
  if (!dict) return -1;
  if (const std::vector<int> equal = search::EntriesEqualButForCase(*dict, *key); !equal.empty()) return equal.front();
  // The lists load on a thread of their own; until they are in, no base forms.
  const std::shared_ptr<const search::TWordForms> forms = TLooseSuggestions::WordForms();
  if (!forms) return -1;
  for (const std::string& base : forms->BaseForms(word.toStdString())) {
    const std::optional<std::string> baseKey = QStringToVni(QString::fromStdString(base));
    if (!baseKey || baseKey->empty()) continue;
    const int b = FindWord(*baseKey, found);
    if (found) return b;
  }
  return -1;
}

bool TCDDatForm::EditorDoubleClick(QEvent* e) {
  const QEvent::Type type = e->type();
  if (type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick) return false;
  auto* mouse = static_cast<QMouseEvent*>(e);
  if (mouse->button() != Qt::LeftButton) return false;
  // A double click's second press comes before it: the release before tells what the
  // first click did.
  if (type == QEvent::MouseButtonRelease) {
    FLinkReleased = Editor->FollowsLink(Editor->anchorAt(mouse->position().toPoint()));
    return false;
  }
  // While editing a double click selects a word, as in any editor.
  if (!Editor->isReadOnly() && !(mouse->modifiers() & Qt::ControlModifier)) return false;
  // The click before followed a link: the text under the pointer is already another's.
  if (std::exchange(FLinkReleased, false)) return true;
  QTextCursor cursor = Editor->cursorForPosition(mouse->position().toPoint());
  cursor.select(QTextCursor::WordUnderCursor);
  const QString word = cursor.selectedText().trimmed();
  if (word.isEmpty()) return true;
  // After the click is done with, as for a link.
  QTimer::singleShot(0, this, [this, word] {
    if (DictionaryIsOpen() && FSession->Access()) ShowNamedWord(word);
  });
  return true;
}

}  // namespace tudien
