#include "mainwindow/LooseSuggestions.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringListModel>
#include <algorithm>
#include <atomic>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "mainwindow/DictionarySession.h"
#include "mainwindow/MainTexts.h"
#include "mainwindow/roder.h"
#include "platform/ProgramFolder.h"
#include "search/WordForms.h"
#include "store/DictionaryRegistry.h"
#include "store/DictionarySettings.h"
#include "store/ShelfGroup.h"
#include "store/dictools.h"
#include "vietnamese/LooseForm.h"
#include "vietnamese/Unicode.h"
#include "widgets/VniText.h"
#include "widgets/WordListBox.h"

namespace tudien {

namespace {

// Words spread over the dictionaries of the group, in UTF-8: which languages the shelf
// holds, for the word-form lists.
std::vector<std::string> ShelfWordSample() {
  constexpr std::size_t Dictionaries = 20, WordsEach = 40;
  std::vector<std::string> sample;
  const std::string shelf = ProgramFolder();
  std::size_t asked = 0;
  for (const TGroupMember& member : ReadGroup(shelf)) {
    if (!member.On || asked++ >= Dictionaries) continue;
    const std::string folder = shelf + member.Folder + "/";
    std::shared_ptr<TDictionary> dict = TDictionaryRegistry::Instance().Get(
        folder, {.Settings = TDictionarySettings::Read(SettingsSectionOf(folder)), .Mode = TOpenMode::ReadOnly});
    if (!dict->EnsureOpen() || (dict->HasPassword() && !dict->Unlocked())) continue;
    const int count = dict->EntryCount();
    for (std::size_t k = 0; k < WordsEach && count > 0; ++k)
      if (const char* word = dict->ReadWord(static_cast<int>(static_cast<long long>(count) * k / WordsEach)))
        sample.push_back(EncodeUtf8(OneByteToUnicode(word)));
  }
  return sample;
}

// Words are read for about this long per turn of the event loop.
constexpr qint64 ReadSliceNs = 4'000'000;
constexpr int SortPollMs = 10;

}  // namespace

// The ordering runs on a thread of its own that owns its share of the job: a job that
// is no longer wanted finishes unseen.
struct TLooseSuggestions::TSortJob {
  search::TLooseWords Words;
  std::unique_ptr<search::TLooseIndex> Result;
  std::atomic<bool> Done{false};
};

TLooseSuggestions::TLooseSuggestions(TCDDatForm& form) : QObject(&form), FForm(form) {
  FModel = new QStringListModel(this);
  FCompleter = new QCompleter(FModel, this);
  FCompleter->setObjectName("LooseSuggestions");
  FCompleter->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
  FCompleter->setMaxVisibleItems(10);
  FCompleter->setWidget(form.Edit1);
  // The list never takes the keyboard: typing goes on in the box, where the Vietnamese
  // keyboard composes as usual, and the box's filter below moves through the list.
  QAbstractItemView* popup = FCompleter->popup();
  popup->setObjectName("LooseSuggestionsPopup");
  popup->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
  popup->setAttribute(Qt::WA_ShowWithoutActivating);
  connect(FCompleter, QOverload<const QModelIndex&>::of(&QCompleter::activated), this,
          [this](const QModelIndex& index) {
            ShowSuggestion(index.row());
            Hide();
          });
  form.Edit1->installEventFilter(this);
  connect(form.Edit1, &QLineEdit::textChanged, this, &TLooseSuggestions::SearchTextChanged);

  connect(&FBuildTimer, &QTimer::timeout, this, &TLooseSuggestions::BuildStep);
  FFormsTimer.setInterval(50);
  connect(&FFormsTimer, &QTimer::timeout, this, [this] {
    if (!WordForms()) return;
    FFormsTimer.stop();
    // Text typed while the lists loaded gets its word forms now.
    if (FForm.Edit1->hasFocus()) SearchTextChanged();
  });
}

TLooseSuggestions::~TLooseSuggestions() = default;

std::shared_ptr<const search::TWordForms> TLooseSuggestions::WordForms() {
  return search::TWordForms::InstalledIfLoaded(ShelfWordSample);
}

void TLooseSuggestions::DictionaryChanged() {
  FForm.FSession->FLooseIndex.reset();
  FWords.reset();
  FSorting.reset();
  FBuildTimer.stop();
  Hide();
}

void TLooseSuggestions::StartBuild() {
  if (!FForm.FSession->Access() || !DictionaryIsOpen()) return;
  FCount = EntryCount();
  FNext = 0;
  FWords = std::make_unique<search::TLooseWords>();
  FWords->Starts.reserve(static_cast<std::size_t>(FCount) + 1);
  FWords->Text.reserve(static_cast<std::size_t>(FCount) * 12);
  FBuildTimer.start(0);
}

void TLooseSuggestions::BuildStep() {
  if (FSorting) {
    if (!FSorting->Done.load(std::memory_order_acquire)) return;
    FForm.FSession->FLooseIndex = std::move(FSorting->Result);
    FSorting.reset();
    FBuildTimer.stop();
#if defined(__GLIBC__)
    malloc_trim(0);  // the words gathered for ordering are gone: give their pages back
#endif
    // Text typed while the index was built gets its suggestions now.
    if (FForm.Edit1->hasFocus()) SearchTextChanged();
    return;
  }
  if (!FWords) {
    FBuildTimer.stop();
    return;
  }
  QElapsedTimer slice;
  slice.start();
  TDictionary* dict = CurrentDictionary();
  if (!dict) {
    FWords.reset();
    FBuildTimer.stop();
    return;
  }
  while (FNext < FCount) {
    const int end = std::min(FCount, (FNext | 255) + 1);
    FWords->AddEntries(*dict, FNext, end);
    FNext = end;
    if (slice.nsecsElapsed() > ReadSliceNs) return;
  }
  auto job = std::make_shared<TSortJob>();
  job->Words = std::move(*FWords);
  FWords.reset();
  FSorting = job;
  std::thread([job] {
    job->Result = std::make_unique<search::TLooseIndex>(job->Words);
    job->Words = search::TLooseWords();
    job->Done.store(true, std::memory_order_release);
  }).detach();
  FBuildTimer.start(SortPollMs);
}

void TLooseSuggestions::SearchTextChanged() {
  // Every dictionary answers in the window itself in that mode.
  if (!FForm.FReady || FForm.EverywhereMode() || !FForm.FSession->Access() || !DictionaryIsOpen()) {
    Hide();
    return;
  }
  const QString text = FForm.Edit1->text();
  const std::string looseKey = EncodeUtf8(LooseForm(text.toStdU32String()));
  if (looseKey.empty()) {
    Hide();
    return;
  }
  std::vector<int> entries;
  QStringList words;
  // An entry that begins with the text: the box works as it always has, but for the base
  // forms of a word that no entry is ("dog" for "dogs").
  bool begun = false;
  if (const auto key = QStringToVni(text); key && !key->empty()) {
    bool found = false;
    const char* word = ReadWord(FindWord(*key, found));
    const std::string_view w = word ? word : "";
    if (found) {
      Hide();
      return;
    }
    begun = w.size() >= key->size() && TextsEqual(w.substr(0, key->size()), *key);
    AddWordForms(text, entries, words);
  }
  if (!begun) {
    if (const search::TLooseIndex* index = FForm.FSession->LooseIndex()) {
      std::vector<int> loose;
      index->Suggest(looseKey, loose);
      for (int entry : loose) {
        const char* word = ReadWord(entry);
        if (!word || !LooseFormOfVniWord(word).starts_with(looseKey)) {
          // The words moved since the index was built.
          DictionaryChanged();
          StartBuild();
          return;
        }
        if (std::find(entries.begin(), entries.end(), entry) != entries.end()) continue;
        entries.push_back(entry);
        words << VniToQString(word);
      }
    } else if (!FWords && !FSorting) {
      // Built on first need, not on opening: a reader who never types an unmatched word
      // keeps the memory of a plain start. Typing goes on meanwhile.
      StartBuild();
    }
  }
  if (entries.empty()) {
    Hide();
    return;
  }
  FShown = std::move(entries);
  FModel->setStringList(words);
  FCompleter->complete();
  // Nothing is chosen until the user goes down the list.
  FCompleter->popup()->setCurrentIndex(QModelIndex());
}

void TLooseSuggestions::AddWordForms(const QString& typed, std::vector<int>& entries, QStringList& rows) {
  const std::shared_ptr<const search::TWordForms> forms = WordForms();
  if (!forms) {
    FFormsTimer.start();
    return;
  }
  if (!forms->Available()) return;
  for (const std::string& base : forms->BaseForms(typed.toStdString())) {
    const std::optional<std::string> key = QStringToVni(QString::fromStdString(base));
    if (!key || key->empty()) continue;
    bool found = false;
    const int entry = FindWord(*key, found);
    if (!found || std::find(entries.begin(), entries.end(), entry) != entries.end()) continue;
    const char* word = ReadWord(entry);
    if (!word) continue;
    entries.push_back(entry);
    rows << QString::fromUtf8(WordFormSuggestionFormat).arg(VniToQString(word), typed);
  }
}

void TLooseSuggestions::ShowSuggestion(int row) {
  if (row < 0 || row >= static_cast<int>(FShown.size()) || FShown[row] >= EntryCount()) return;
  {
    TClickDetached quiet(*FForm.WordList);
    FForm.WordList->SetItemIndex(FShown[row]);
  }
  FForm.WordListClick(nullptr);
}

int TLooseSuggestions::TakeFirstSuggestion() {
  const int first = FCompleter->popup()->isVisible() && !FShown.empty() ? FShown.front() : -1;
  Hide();
  return first;
}

void TLooseSuggestions::Hide() {
  if (FCompleter->popup()->isVisible()) FCompleter->popup()->hide();
  FShown.clear();
}

bool TLooseSuggestions::eventFilter(QObject* watched, QEvent* event) {
  QAbstractItemView* popup = FCompleter->popup();
  if (watched != FForm.Edit1 || !popup->isVisible()) return QObject::eventFilter(watched, event);
  if (event->type() == QEvent::FocusOut) {
    // Gone to another control or window; a click on the list itself keeps it.
    QTimer::singleShot(0, this, [this] {
      if (!FForm.Edit1->hasFocus() && !FCompleter->popup()->underMouse()) Hide();
    });
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const int rows = popup->model()->rowCount();
  const int row = popup->currentIndex().isValid() ? popup->currentIndex().row() : -1;
  auto moveTo = [&](int next) {
    popup->setCurrentIndex(next < 0 ? QModelIndex() : popup->model()->index(next, 0));
    // Going down the list shows each entry on the way, as Enter on a word does.
    if (next >= 0) ShowSuggestion(next);
  };
  switch (key->key()) {
    case Qt::Key_Down:
      if (row + 1 < rows) moveTo(row + 1);
      return true;
    case Qt::Key_Up:
      if (row >= 0) moveTo(row - 1);  // above the first: back in the box
      return true;
    case Qt::Key_PageDown:
      moveTo(std::min(rows - 1, row + std::max(1, FCompleter->maxVisibleItems() - 1)));
      return true;
    case Qt::Key_PageUp:
      if (row >= 0) moveTo(std::max(0, row - std::max(1, FCompleter->maxVisibleItems() - 1)));
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter on the typed text goes on to the box, where the list's first entry is
      // taken when no entry is the typed word.
      if (row < 0) return false;
      Hide();
      return true;  // the entry is already shown
    case Qt::Key_Escape: Hide(); return true;
    default: return false;
  }
}

}  // namespace tudien
