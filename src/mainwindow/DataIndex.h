// The full-text index of the open dictionary as the main window keeps it: opened and
// brought up to date from a timer, a short slice of work per turn of the event loop, so
// that opening a dictionary never waits for it and the window stays responsive. The
// store is not thread-safe, so all of this runs on the GUI thread; no slice runs while a
// modal dialog is up, since a store change may be waiting inside it.
//
// It follows the files: another program's change (tudien-tool import, a second copy of
// the program) makes the index stale, and once the store has followed the change the
// index is walked again in the background, with its progress in the pattern search
// window. Until it is current, Search in Data scans. The program's own changes update it
// in the same step (TChange), so that it stays current without a walk.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/WordsPatternf.h"

namespace tudien {

class TDictionary;
namespace search {
class TSearchIndex;
}

// A copy of the stored word of entry `index` (one-byte code); empty for none.
std::string StoredWord(int index);

class TDataIndex : public QObject {
  Q_OBJECT
 public:
  explicit TDataIndex(QObject* parent = nullptr);
  ~TDataIndex() override;

  // The dictionary of `folder` is open now; empty when none is (or it is locked by its
  // password). The index is opened later, from the timer.
  void DictionaryOpened(const std::string& folder);

  // The entries whose current text contains the pattern, in list order; nullopt while
  // the index is not current or cannot be kept: scan instead.
  std::optional<std::vector<int>> Search(std::string_view pattern, bool loose);
  // The same search in slices of the slice budget, for the pattern search window; an
  // empty function where Search answers nullopt. The index is not brought up to date
  // while the slices are held.
  TWordsPattern::TIndexSearchStep SearchInSlices(std::string_view pattern, bool loose);

  // Shows the index's state in the pattern search window (progress, notice).
  void ShowIn(TWordsPattern* window) const;

  // True when the index holds the dictionary's files as they are now.
  bool Current();
  // Why the index is not kept, once it is known; empty otherwise.
  const QString& Notice() const { return FNotice; }
  // The index itself, once opened (tests look at its last query).
  const search::TSearchIndex* Index() const { return FIndex.get(); }

  // One of the program's own changes: made before the store operation, told every word
  // whose entry the operation touched (both words of a rename); the index takes them up
  // when it ends. An index that was current stays current.
  class TChange {
   public:
    explicit TChange(TDataIndex* index);
    ~TChange();
    TChange(const TChange&) = delete;
    TChange& operator=(const TChange&) = delete;
    void Entry(std::string_view word);

   private:
    TDataIndex* FOwner = nullptr;
    search::TSearchIndex* FIndex = nullptr;  // the index when the change began
    std::vector<std::string> FWords;
  };

  // Runs one of the program's own changes that touches the entries of `words` (as
  // TChange does) and answers what it answered.
  bool Change(std::vector<std::string> words, const std::function<bool()>& change);

  // Timing, for tests: the wait after opening, the work per slice, and the pause between
  // looks at the files once the index is current. Negative restores the default.
  static void SetStartDelay(int milliseconds);
  static void SetSliceBudget(int milliseconds);
  static void SetPollInterval(int milliseconds);

 private:
  void Step();
  void ShowProgress(int done, int total);

  std::string FFolder;
  // The dictionary of that folder, held for the index that reads it.
  std::shared_ptr<TDictionary> FDict;
  std::unique_ptr<search::TSearchIndex> FIndex;
  QTimer FTimer;
  QString FNotice;
  int FDone = 0, FTotal = 0;  // the walk under way; 0 of 0 when none is
  int FSearches = 0;          // searches in slices under way
};

}  // namespace tudien
