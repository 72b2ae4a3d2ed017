// Suggestions under the search box for text typed without tones and marks: when no entry
// begins with the typed text, the entries whose loose form begins with its loose form.
// The index behind them is built after a dictionary opens, a slice of words per turn of
// the event loop and the sorting on another thread, so neither opening nor typing waits;
// until it is ready the box works as always and the suggestions come when it is. The
// index is the session's: another dictionary opened has none.
#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <vector>

#include "search/LooseIndex.h"
#include "search/WordForms.h"

class QCompleter;
class QStringListModel;

namespace tudien {

class TCDDatForm;

class TLooseSuggestions : public QObject {
  Q_OBJECT
 public:
  explicit TLooseSuggestions(TCDDatForm& form);
  ~TLooseSuggestions() override;

  // The words changed, or another dictionary opened: the index is built again.
  void DictionaryChanged();
  // After the search box's text changed.
  void SearchTextChanged();

  QCompleter* Completer() const { return FCompleter; }
  // The installed word-form lists once they are in, nullptr while they load (the first
  // call starts that, with hunspell's dictionaries of the languages of the shelf).
  static std::shared_ptr<const search::TWordForms> WordForms();
  // The entries the list shows, in its order.
  const std::vector<int>& Shown() const { return FShown; }
  // The first entry of the open list, or -1 when it is closed; the list closes.
  int TakeFirstSuggestion();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct TSortJob;
  void StartBuild();
  void BuildStep();
  // Rows "base (from typed)" for the entries that are base forms of the typed word.
  void AddWordForms(const QString& typed, std::vector<int>& entries, QStringList& rows);
  void ShowSuggestion(int row);
  void Hide();

  TCDDatForm& FForm;
  QCompleter* FCompleter;
  QStringListModel* FModel;
  QTimer FBuildTimer;
  QTimer FFormsTimer;  // waits for the word-form lists, loaded on a thread of their own
  std::unique_ptr<search::TLooseWords> FWords;  // while reading
  int FNext = 0, FCount = 0;
  std::shared_ptr<TSortJob> FSorting;  // while ordering
  std::vector<int> FShown;
};

}  // namespace tudien
