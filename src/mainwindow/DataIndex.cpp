#include "mainwindow/DataIndex.h"

#include <QApplication>
#include <QPointer>
#include <chrono>
#include <cstring>
#include <new>

#include "dialogs/WordsPatternf.h"
#include "search/SearchIndex.h"
#include "store/StoreConstants.h"
#include "store/dictools.h"

namespace tudien {

namespace {

// After opening: the window shows and takes its first input before the index is touched.
constexpr int DefaultStartDelay = 1000;
// Short enough that typing and scrolling never feel it.
constexpr int DefaultSliceBudget = 20;
// A look at the files' stamps: a few stat calls and one small query.
constexpr int DefaultPollInterval = 1000;
// Another look while a modal dialog is up.
constexpr int ModalRetry = 200;

int StartDelay = DefaultStartDelay;
int SliceBudget = DefaultSliceBudget;
int PollInterval = DefaultPollInterval;

}  // namespace

void TDataIndex::SetStartDelay(int milliseconds) { StartDelay = milliseconds < 0 ? DefaultStartDelay : milliseconds; }
void TDataIndex::SetSliceBudget(int milliseconds) {
  SliceBudget = milliseconds < 0 ? DefaultSliceBudget : milliseconds;
}
void TDataIndex::SetPollInterval(int milliseconds) {
  PollInterval = milliseconds < 0 ? DefaultPollInterval : milliseconds;
}

TDataIndex::TDataIndex(QObject* parent) : QObject(parent) {
  FTimer.setSingleShot(true);
  connect(&FTimer, &QTimer::timeout, this, &TDataIndex::Step);
}

TDataIndex::~TDataIndex() = default;

void TDataIndex::DictionaryOpened(const std::string& folder) {
  if (folder == FFolder) {
    // The same one again, reopened after a change of its files: the index follows them.
    if (!FFolder.empty() && !FTimer.isActive() && (!FIndex || FIndex->Usable())) FTimer.start(FIndex ? 0 : StartDelay);
    return;
  }
  FTimer.stop();
  FIndex.reset();
  FFolder = folder;
  FDict = folder.empty() ? nullptr : CurrentDictionaryHandle();
  FNotice.clear();
  ShowProgress(0, 0);
  ShowIn(TWordsPattern::Current());
  if (!FFolder.empty()) FTimer.start(StartDelay);
}

void TDataIndex::Step() {
  if (FFolder.empty() || !FDict || !FDict->IsOpen()) {
    ShowProgress(0, 0);
    return;
  }
  if (QApplication::activeModalWidget() || FSearches > 0) {
    FTimer.start(ModalRetry);
    return;
  }
  if (!FIndex) {
    try {
      FIndex = std::make_unique<search::TSearchIndex>(*FDict, FDict->Settings());
    } catch (const std::bad_alloc&) {
      FTimer.start(PollInterval);  // no memory for it now: another try later
      return;
    }
  }
  search::TRefreshProgress progress;
  if (FIndex->Usable()) progress = FIndex->RefreshStep(std::chrono::milliseconds(SliceBudget));
  if (!FIndex->Usable()) {
    // Said once, in the pattern search window; the search scans from now on.
    FNotice = QString::fromStdString(FIndex->Notice());
    ShowProgress(0, 0);
    ShowIn(TWordsPattern::Current());
    return;
  }
  if (progress.Finished) {
    ShowProgress(0, 0);
    FTimer.start(PollInterval);
  } else if (progress.Total > 0) {
    ShowProgress(progress.Done, progress.Total);
    FTimer.start(0);
  } else {
    // The store has not yet followed another program's change, or a slice failed: the
    // next look starts again.
    FTimer.start(PollInterval);
  }
}

void TDataIndex::ShowProgress(int done, int total) {
  FDone = done;
  FTotal = total;
  if (TWordsPattern* window = TWordsPattern::Current()) window->ShowIndexProgress(done, total);
}

void TDataIndex::ShowIn(TWordsPattern* window) const {
  if (!window) return;
  window->ShowIndexProgress(FDone, FTotal);
  window->ShowIndexNotice(FNotice);
}

bool TDataIndex::Current() { return FIndex && FIndex->Usable() && FIndex->Current(); }

std::optional<std::vector<int>> TDataIndex::Search(std::string_view pattern, bool loose) {
  if (!FIndex || !FIndex->Usable()) return std::nullopt;
  return FIndex->Search(pattern, loose);
}

TWordsPattern::TIndexSearchStep TDataIndex::SearchInSlices(std::string_view pattern, bool loose) {
  if (!FIndex || !FIndex->Usable() || !FIndex->BeginSearch(pattern, loose)) return {};
  // Held by the window's slices, which may outlive this object and its index.
  struct THold {
    QPointer<TDataIndex> Owner;
    search::TSearchIndex* Index;
    THold(TDataIndex* owner, search::TSearchIndex* index) : Owner(owner), Index(index) { ++owner->FSearches; }
    ~THold() {
      if (!Owner) return;
      --Owner->FSearches;
      if (Owner->FIndex.get() == Index) Index->EndSearch();
    }
    bool Alive() const { return Owner && Owner->FIndex.get() == Index; }
  };
  auto hold = std::make_shared<THold>(this, FIndex.get());
  return [hold](std::vector<int>& found) {
    TWordsPattern::TIndexSlice slice;
    if (!hold->Alive()) {
      slice.Failed = true;
      return slice;
    }
    const search::TSearchProgress p = hold->Index->SearchStep(std::chrono::milliseconds(SliceBudget), found);
    slice.Done = p.Done;
    slice.Total = p.Total;
    slice.Finished = p.Finished;
    slice.Failed = p.Failed;
    return slice;
  };
}

bool TDataIndex::Change(std::vector<std::string> words, const std::function<bool()>& change) {
  TChange taken(this);
  for (const std::string& word : words) taken.Entry(word);
  return change();
}

std::string StoredWord(int index) {
  const char* word = index >= 0 ? ReadWord(index) : nullptr;
  return word ? std::string(word, strnlen(word, MaxWordLength)) : std::string();
}

TDataIndex::TChange::TChange(TDataIndex* index) {
  if (!index || !index->FIndex || !index->FIndex->Usable()) return;
  FOwner = index;
  FIndex = index->FIndex.get();
  FIndex->BeforeChange();
}

TDataIndex::TChange::~TChange() {
  // Another dictionary opened meanwhile: that index knows nothing of this change.
  if (!FIndex || FOwner->FIndex.get() != FIndex) return;
  for (const std::string& word : FWords) FIndex->EntryChanged(word);
  FIndex->AfterChange();
}

void TDataIndex::TChange::Entry(std::string_view word) {
  if (FIndex && !word.empty()) FWords.emplace_back(word);
}

}  // namespace tudien
