// The undelete window: the deleted entries of the open dictionary in their order of
// deletion, the text of the selected one, and bringing it back.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <functional>

namespace tudien {

class TVirtualListBox;

class TUndForm : public QDialog {
  Q_OBJECT
 public:
  explicit TUndForm(QWidget* parent = nullptr);

  QLabel* Label1;
  QLabel* Label2;
  TVirtualListBox* WordList;
  QTextEdit* Editor;
  QPushButton* Button3;  // "Phục Hồi"
  QPushButton* Button1;  // "Phục hồi tất cả"
  QPushButton* Button2;  // "Xong"

  QString WordListGetItem(int row) const;
  void WordListClick();
  int WordListCharToItem(QChar c) const;
  // Restores the selected entry (the button "Phục Hồi").
  void Button1Click();
  // Restores every deleted entry whose word is free and names the others, each with
  // its reason, in one message.
  void RestoreAllClick();
  void Button2Click();

  // Entries brought back since the window opened.
  int Restored() const { return FRestored; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void ShowSelected();

  int FRestored = 0;
};

// Puts an entry's text (nullptr for none) into the window's editor. The default shows
// its plain text; the main window may set one that shows it as the entry view does.
using TEntryTextLoader = std::function<void(QTextEdit& editor, const char* text)>;
// An empty loader restores the default.
void SetUndeleteTextLoader(TEntryTextLoader loader);

// The window, shown modally and released. Whatever it returns, the entries of the open
// dictionary may have changed: the caller refreshes its word list afterwards.
int ShowUndeleteWindow(QWidget* owner);

}  // namespace tudien
