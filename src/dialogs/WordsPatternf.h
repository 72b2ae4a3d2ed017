// The word pattern search: a modeless tool window, at most one, that lists the entries
// whose word matches a wildcard pattern, or (Search in Data) whose text contains it.
// Clicking a result selects that entry in the main window through OnSelectEntry.
//
// The scans are the search library's (search/SearchScan.h), as the index and the tool
// match. The scan yields to the event loop every few milliseconds, so the main window works
// during a long scan. It stops within one entry when the window closes, when StopScan or
// DictionaryChanged is called, and when the open dictionary's entry count changes.
//
// Search in Data asks the owner's full-text index first (OnIndexSearch), in slices with
// the same progress and Stop as a scan, and scans only when the index cannot answer yet;
// the owner shows here how far the index has come (ShowIndexProgress) or why it is not
// kept (ShowIndexNotice). "Ignore marks" matches without case, tones and marks, in words
// and in texts alike.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tudien {

class TVirtualListBox;

class TWordsPattern : public QDialog {
  Q_OBJECT
 public:
  // The open window, or nullptr.
  static TWordsPattern* Current();
  // Shows the window beside the owner without waiting, or raises the open one. The
  // window deletes itself when it closes.
  static TWordsPattern* Open(QWidget* owner);
  // Closes the open window, if any, stopping its scan first.
  static void CloseCurrent();

  // The main window selects the entry of a clicked result in its word list.
  std::function<void(int index)> OnSelectEntry;
  // Called once when the window closes, however it closes.
  std::function<void()> OnClosed;
  // Called before each search, so that the owner takes up another program's change
  // before the entries are read.
  std::function<void()> OnBeforeSearch;
  // One slice of a search through the owner's index: adds the matches it found to
  // `found`, in list order, and tells how far the search got (a Total of 0 while not
  // known).
  struct TIndexSlice {
    int Done = 0;
    int Total = 0;
    bool Finished = false;
    bool Failed = false;  // ended early: the matches found so far stay
  };
  using TIndexSearchStep = std::function<TIndexSlice(std::vector<int>& found)>;
  // Search in Data through the owner's index: the slices to run, between which the
  // window takes its events, as a scan does; an empty function when the index cannot
  // answer now (the window then scans).
  std::function<TIndexSearchStep(std::string_view pattern, bool loose)> OnIndexSearch;

  QGroupBox* GroupBox1;
  QRadioButton* RadioButton1;  // Search in Entry
  QRadioButton* RadioButton2;  // Search in Data
  QLineEdit* Edit1;
  QPushButton* BitBtn1;  // Search
  QPushButton* BitBtn2;  // Close
  TVirtualListBox* SelectWordList;
  QProgressBar* ProgressBar;    // shown during a scan
  QPushButton* StopButton;      // in the Search button's place during a scan
  QCheckBox* IgnoreMarks;       // loose matching
  QProgressBar* IndexProgress;  // the index being brought up to date
  QLabel* IndexNotice;          // why the index is not kept

  void FormActivate();
  void Edit1Change();
  void BitBtn1Click();
  void BitBtn2Click();
  void SelectWordListClick();

  void ShowFoundCount();
  // Ends a running scan; the results found so far stay.
  void StopScan();
  // The results are entry indexes of the old dictionary: a running scan stops and the
  // list empties.
  void DictionaryChanged();
  bool Scanning() const { return FScan != nullptr; }
  // True when the last search was answered by the index, not by a scan.
  bool AnsweredByIndex() const { return FByIndex; }

  // The index has walked `done` of `total` entries; a total of 0 hides the progress.
  void ShowIndexProgress(int done, int total);
  // Why the index is not kept, shown under the results; empty hides it.
  void ShowIndexNotice(const QString& notice);

  int ResultCount() const { return static_cast<int>(FResults.size()); }
  int Result(int row) const { return FResults.at(static_cast<std::size_t>(row)); }

  // Milliseconds between yields; 0 yields after every entry (tests).
  static void SetYieldInterval(int milliseconds);

  ~TWordsPattern() override;

 protected:
  explicit TWordsPattern(QWidget* owner);
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  struct TScanState {
    bool Stop = false;  // the scan is to end
    bool Gone = false;  // the window is closed: the scan touches nothing of it
  };

  void ShowScanning(bool scanning);
  void ShowFound();
  // The list gives up its bottom to the scan's progress, the index's progress and the
  // notice, whichever are shown.
  void LayOutBottom();

  std::vector<int> FResults;
  std::shared_ptr<TScanState> FScan;
  int FScanFirst = 0;
  bool FClosed = false;
  bool FScanShown = false;
  bool FByIndex = false;
};

}  // namespace tudien
