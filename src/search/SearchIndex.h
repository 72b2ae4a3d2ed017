// The full-text index of a dictionary's texts: a cache over the store, kept in SQLite
// FTS5 in the user's cache folder, one file per dictionary folder. Deleting it loses
// nothing. Qt-free.
//
// What it holds: per entry, keyed by its word (indexes shift on every insert), the record
// fields that locate its texts, the loose form of its word, and the tokens of its current
// text as Search in Data reads it, folded loosely (case, tones and modifiers dropped)
// byte for byte; and every token once more under the trigram tokenizer. A pattern's runs
// of token bytes find, through the trigrams, the tokens that contain them, and those the
// entries. Loose folding loses nothing a strict search needs: every strict match is a
// loose match, so one index serves both, and every candidate is checked against the
// real text from the store before it is returned.
//
// Use from the program (the thread that uses the dictionary object):
//   - After opening a dictionary: `TSearchIndex index(dict, settings)`. Opening never
//     builds and takes a few milliseconds; after the dictionary's Reopen the same object
//     goes on, another dictionary needs another object.
//   - Keep it current from a timer: `RefreshStep(budget)` does a slice of work and says
//     how far it got; while `Current()` is false Search in Data scans as before
//     (`ScanTexts`), and `Search` answers nullopt. A slice may overrun its budget by
//     two batches of 128 entries (a walk reads one ahead for its worker threads, which
//     live from its first slice to its end), and four steps do not divide: the integrity check before a walk (it
//     reads the file once: some 50 ms for WordNet's 25 MB), the vocabulary at the end of
//     a walk that read texts (some 0.2 s for WordNet), a rebuild's first slice, and each
//     of the four steps of the check of the file on its first use in a process (the
//     longest some 0.25 s for WordNet; 0.5 s in all).
//   - Around each of the program's own changes (add, delete, undelete, rename, save,
//     restore): `BeforeChange()`, the store operation, `EntryChanged(word)` for every word
//     it touched (both words of a rename), `AfterChange()`. An index that was current
//     stays current, without a walk.
//   - `Search(pattern, loose)`: the matching entries in index order, the same as
//     `ScanTexts` gives. It also answers nullopt for a pattern the index cannot narrow
//     (no run of three letters or digits, such as "a?b"; or only runs that thousands of
//     words contain): scan those. A query asks for a few pieces of the pattern only, the
//     longest ones, each once, with at most a few thousand terms; a search whose
//     candidates come to a third of the entries reads every entry in order instead, so
//     that no pattern costs much more than the scan. Texts the index cannot vouch for (a
//     token longer than SQLite keeps, a text that cannot be read) are checked at every
//     search beside the candidates.
// Changes from outside (another process, tudien-tool import) show in the files' stamps
// as the dictionary object saw them when it last opened or changed them:
// the next refresh walks the index records and re-reads only entries whose record
// changed. Several processes may use one index at once: WAL, a busy timeout, and one
// short transaction per slice. A refresh killed midway loses only its unfinished slice;
// the index stays marked stale until a walk completes.
//
// Faults: a file that is not SQLite, of another layout or version, of another dictionary
// folder, cut short, or that fails an integrity check is removed and built again. The
// first use in a process checks the file against itself and against the dictionary (its
// tables agree, every entry has its row), and the file must carry the dictionary's key:
// a random number kept in the settings file, so that a file copied or relabelled from
// elsewhere is never taken for this dictionary's. The cache folder must be a real folder
// of the user's own; one that others may enter is closed to them and its index files
// are dropped. The index file is never opened through a link. A cache folder that
// cannot be used makes `Usable()` false with one `Notice()`; the search then scans.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/DictionarySettings.h"

namespace tudien {
class TDictionary;
class TWorkerPool;
}  // namespace tudien

namespace tudien::search {

// $XDG_CACHE_HOME/tudien, else ~/.cache/tudien; tests set their own. An empty folder
// restores the default.
std::string CacheFolder();
void SetCacheFolder(std::string folder);
// The index file of a dictionary folder: a hash of its canonical path in the name.
std::string IndexFileOf(const std::string& dictionaryFolder);

struct TSearchProgress {
  int Done = 0;           // steps done
  int Total = 0;          // steps to do; 0 while not known yet
  bool Finished = false;  // every match is found
  bool Failed = false;    // ended early: the entries or the index changed, or a read failed
};

struct TRefreshProgress {
  int Done = 0;           // entries walked
  int Total = 0;          // entries to walk
  bool Finished = false;  // the index is current
};

class TSearchIndex {
 public:
  // The index of that dictionary, whose plain texts read as `settings` say. The
  // dictionary outlives the index and is used from the index's thread only; the
  // caller keeps it open.
  TSearchIndex(TDictionary& dict, const TDictionarySettings& settings);
  ~TSearchIndex();
  TSearchIndex(const TSearchIndex&) = delete;
  TSearchIndex& operator=(const TSearchIndex&) = delete;

  // False when the index cannot be kept (see Notice); the search scans. A refresh that
  // finds no memory or thread for its work a few times in a row gives the index up so.
  bool Usable() const;
  // Why the index is not used, for the user, once; empty when it is.
  const std::string& Notice() const { return FNotice; }
  const std::string& FilePath() const { return FPath; }

  // The index holds every entry of the dictionary's files as they are now.
  bool Current();
  // Brings the index up to date by at most about `budget` of work; Finished when current.
  // Waits (returns unfinished, doing nothing) while the dictionary has not followed
  // another program's change (its Changed()), since it would read the old files.
  TRefreshProgress RefreshStep(std::chrono::milliseconds budget);

  void BeforeChange();
  // The word's row follows the store: indexed anew when the entry exists, else removed.
  void EntryChanged(std::string_view word);
  void AfterChange();

  // Entries whose current text contains the pattern (one-byte code, '*' and '?'), folded
  // as Search in Data folds, or loosely; in index order. nullopt when the index cannot
  // answer now (not current, not usable): scan instead.
  std::optional<std::vector<int>> Search(std::string_view pattern, bool loose);

  // The same search in slices, for a window that answers its keys meanwhile. BeginSearch
  // answers false where Search answers nullopt (scan instead). Each SearchStep does about
  // `budget` of work, at least one step, and adds the matches it found to `found`, in
  // index order; it ends Finished, or Failed when the dictionary's entries changed under
  // it or the index failed. One search at a time: BeginSearch ends the last, and so do
  // the index's own changes (BeforeChange, RefreshStep), which the caller holds back
  // while a search runs.
  bool BeginSearch(std::string_view pattern, bool loose);
  TSearchProgress SearchStep(std::chrono::milliseconds budget, std::vector<int>& found);
  void EndSearch();
  bool Searching() const { return FSearch != nullptr; }

  // How many candidates the last Search checked against the store (benchmarks, tests).
  int LastCandidates() const { return FLastCandidates; }
  // How many terms the last search's query asked for, in how many groups (tests).
  int LastQueryTerms() const { return FLastQueryTerms; }
  int LastQueryGroups() const { return FLastQueryGroups; }
  // Entries of the last search whose text could not be read, so were not searched.
  const std::vector<int>& LastUnreadable() const { return FLastUnreadable; }

  class TDatabase;  // the SQLite connection, inside SearchIndex.cpp
  struct TSlicedSearch;

 private:
  // The work of RefreshStep, BeginSearch and SearchStep, which may run out of memory.
  TRefreshProgress Refresh(std::chrono::milliseconds budget);
  bool StartSearch(std::string_view pattern, bool loose);
  TSearchProgress StepSearch(std::chrono::milliseconds budget, std::vector<int>& found);
  bool Open();
  bool OpenFile();
  void Discard();
  // The first use in this process checks the file; false when it is in doubt.
  bool Verified();
  bool VerifyStep();
  bool SpotCheck(bool current);
  bool StartWalk();
  bool WalkSlice(std::chrono::steady_clock::time_point until);
  bool SweepSlice(std::chrono::steady_clock::time_point until);
  bool Finish();
  bool IndexEntry(int index, std::string_view word);
  // What the index keeps of a text: folded, mapped for the body, and whether it is left
  // to be read at every search (unreadable, or a token longer than SQLite keeps).
  struct TEntryText {
    std::string Folded, Mapped;
    bool Whole = false;
  };
  static TEntryText EntryText(std::string searchable, bool readable);
  // The row of the word: its id (-1 for none), and whether its record is the one given.
  bool KnownRow(std::string_view word, const std::string& recordBytes, long long& id, bool& unchanged);
  bool WriteRow(std::string_view word, const std::string& recordBytes, long long id, const TEntryText& entry);
  // An entry of the walk: read from the store on this thread, its text worked on any.
  struct TWalkItem {
    std::string Word, Record, Block;
    long long Id = -1;
    bool HasText = false, Readable = false;
    TEntryText Text;
  };
  bool ReadWalkBatch(std::vector<TWalkItem>& batch);
  struct TWalkAhead;
  // Waits for the batches read ahead of the writing, which are read again later.
  void DropAhead();
  void StopWorkers();
  // Decompresses and takes apart one entry's text; on any thread.
  void WorkOnText(TWalkItem& item, std::size_t limit) const;
  bool DropEntry(long long id);
  bool ClearRows();
  bool SyncTerms();
  // A write transaction's counters and new terms, read at its start, written before it
  // commits.
  bool BeginWrite();
  bool EndWrite();

  TDictionary& FDict;
  const TDictionarySettings FSettings;
  std::string FFolder;     // the dictionary's
  std::string FCanonical;  // the key
  std::string FPath;
  std::string FNotice;
  std::unique_ptr<TDatabase> FDb;
  // The walk: the files' stamps when it began, where it is, what it covers.
  enum class TPhase { Idle, Walk, Sweep } FPhase = TPhase::Idle;
  std::string FWalkStamps;
  int FNext = 0;
  int FTotal = 0;
  bool FIntoEmpty = false;        // the walk writes into a table that had no rows
  long long FIntoEmptyNext = 0;   // the next body row when this walk last committed
  long long FSweepId = 0;
  bool FWasCurrent = false;
  bool FChangeMissed = false;  // a row the change touched could not be written
  int FLastCandidates = 0;
  int FLastQueryTerms = 0;
  int FLastQueryGroups = 0;
  std::vector<int> FLastUnreadable;
  std::string FKey;                    // ties the file to this dictionary
  std::string FSecret;                 // the key's 16 bytes, when the settings keep one
  std::string SettingsSection() const;
  std::string SealText() const;
  bool FVerified = false;              // checked in this process
  int FVerifyStep = 0;                 // the next step of that check
  bool FRebuilt = false;               // the file was discarded once already in this session
  int FShortOfMemory = 0;              // steps in a row that had no memory or thread for their work
  long long FNextId = 1;               // the next body row
  long long FDead = 0;                 // body rows no entry points to
  bool FTermsBehind = false;           // the body holds terms the term table lacks
  std::vector<std::string> FNewTerms;  // for the term table at the next commit
  std::unique_ptr<TSlicedSearch> FSearch;
  // Batches of the walk read and handed to the workers, not yet written, in order.
  std::unique_ptr<TWalkAhead> FAhead;
  // Threads that work on the texts of a walk, kept from its first slice to its end so
  // that each keeps its decompression memory.
  std::unique_ptr<TWorkerPool> FWorkers;
};

}  // namespace tudien::search
