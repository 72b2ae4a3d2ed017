// Lookups that come from outside the window: a word another start hands over, and the
// text the user selects in another program while "Look up selected text" is on.
#pragma once

#include <QFrame>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <optional>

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
// focus from the program the user reads in; Esc or a click outside closes it.
class TLookupPopup : public QFrame {
  Q_OBJECT
 public:
  explicit TLookupPopup(QWidget* owner);
  // Shows the answer for word near the pointer.
  void ShowAnswer(const QString& title, const char* text, bool formated);
  void ShowNothing(const QString& word);
  QString Title() const;
  QString Text() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowNearPointer();
  QLabel* FTitle;
  QTextBrowser* FText;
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
};

}  // namespace tudien
