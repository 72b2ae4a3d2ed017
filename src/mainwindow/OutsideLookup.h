// Lookups that come from outside the window: a word another start hands over, and the
// text the user selects in another program while "Look up selected text" is on.
#pragma once

#include <QFrame>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

#include "search/ShelfLookup.h"

class QAction;
class QLabel;
class QTextBrowser;

namespace tudien {

class TCDDatForm;

// Held while a store operation lets the event loop run (an import): a lookup from
// outside waits until none is.
class TStoreBusy {
 public:
  TStoreBusy();
  ~TStoreBusy();
  TStoreBusy(const TStoreBusy&) = delete;
  TStoreBusy& operator=(const TStoreBusy&) = delete;
  static bool Any();
};

// The small window near the pointer with the answer for the selected text. It takes no
// focus, keys or clicks from the program the user reads in; its close button, Esc with
// the pointer over it, or a click elsewhere (which goes on to where it was meant) close it.
class TLookupPopup : public QFrame {
  Q_OBJECT
 public:
  explicit TLookupPopup(QWidget* owner);
  ~TLookupPopup() override;
  // Shows near the pointer the answers of the dictionaries for word: under each
  // dictionary's name, its entry as the entry view renders it.
  // `lookup`, the one that answered, keeps its open dictionaries within its budget as
  // their texts are read.
  void ShowAnswers(const QString& word, const search::TShelfResult& result, search::TShelfLookup* lookup = nullptr);
  // The word looked up, and the answers as plain text.
  QString Title() const;
  QString Text() const;

 signals:
  // A link in an answer, or a dictionary's heading, was clicked: the word to show in the
  // main window.
  void WordChosen(const QString& word);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowNearPointer();
  QLabel* FTitle;
  QTextBrowser* FText;
  std::unique_ptr<class TRichEdit> FScratch;  // renders each entry as the entry view does
};

class TOutsideLookup : public QObject {
  Q_OBJECT
 public:
  TOutsideLookup(TCDDatForm& form, QAction* watchSelection);
  ~TOutsideLookup() override;

  // The word goes to the window once the program is idle.
  void Request(const QString& word);
  // Watching the selection, as the menu item's tick says; kept in the settings.
  void SetWatching(bool on);
  TLookupPopup* Popup() const { return FPopup; }

 private:
  // True when neither a dialog, a menu nor a store operation holds the program.
  static bool Idle();
  void Deliver();
  void SelectionChanged();
  void ShowPopup(const QString& word);

  TCDDatForm& FForm;
  QAction* FWatchSelection;
  std::optional<QString> FForWindow, FForPopup;
  QTimer FRetry;
  QTimer FSettle;  // a selection that is still being dragged changes many times
  QPointer<TLookupPopup> FPopup;
  // The selection, keys and clicks of other programs while the selection is watched;
  // nullptr where the X server cannot tell them.
  std::unique_ptr<class TDesktopWatch> FDesktop;
  QString FSelected;  // the text the watch told last
  // The group's dictionaries, for the popup: only their entries equal to the word.
  std::unique_ptr<search::TShelfLookup> FLookup;
};

}  // namespace tudien
