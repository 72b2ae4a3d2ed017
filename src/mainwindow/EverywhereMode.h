// The main window's mode in which the search box answers from every dictionary of the
// group: the answers grouped under each dictionary's name, each with its entry rendered as
// the entry view renders it; a click or Enter on a group opens that entry in its own
// dictionary in the normal view. The word list's place lists the dictionaries that
// answered, and the title, the status bar and the list's counter say that the mode is on.
#pragma once

#include <QDialog>
#include <QFont>
#include <QObject>
#include <QPoint>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "search/ShelfLookup.h"
#include "store/ShelfGroup.h"

class QAction;
class QLabel;
class QListWidget;
class QTextBrowser;
class QTextDocument;
class QToolButton;

namespace tudien {

class TCDDatForm;
class TRichEdit;

// View > Dictionary group: which dictionaries of the shelf take part, and in what order.
class TGroupDialog : public QDialog {
  Q_OBJECT
 public:
  TGroupDialog(std::vector<TGroupMember> group, QWidget* parent);
  // The group as the user left it.
  std::vector<TGroupMember> Group() const;

  QListWidget* List;
  QToolButton *UpButton, *DownButton;

 private:
  void Move(int by);
  std::vector<TGroupMember> FGroup;  // in the list's first order, for its rows' data
};

class TEverywhereMode : public QObject {
  Q_OBJECT
 public:
  explicit TEverywhereMode(TCDDatForm& form);
  ~TEverywhereMode() override;

  bool IsOn() const { return FOn; }
  // Whether the mode is on afterwards: turning it on waits for a pending edit's question.
  bool SetOn(bool on);
  // The search box's text changed while the mode is on.
  void SearchTextChanged();
  // Enter in the search box: the chosen group's entry in its own dictionary.
  void OpenChosen();
  // The window's commands that work on the shown entry, or on the entry view out of
  // sight, are off while the mode is on.
  void DisableEntryCommands();
  void ChooseGroup();

  // What the mode shows, for the window's parts and their tests.
  const search::TShelfResult& Result() const { return FResult; }
  // The group whose text holds the position of the view's document; -1 for none.
  int GroupAt(int position) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void MakeLookup();
  void Show();
  void ShowAnswer(int group);
  void Open(int group, int entry);
  void BuildNextLoose();
  void LookUpWordAt(const QPoint& at);

  TCDDatForm& FForm;
  bool FOn = false;
  QAction* FAction;
  QAction* FGroupAction;
  QToolButton* FButton;
  QListWidget* FList;
  QTextBrowser* FView;
  QLabel* FStatus;
  std::unique_ptr<TRichEdit> FScratch;  // renders each entry as the entry view does
  QFont FFont;  // the entry view's
  std::unique_ptr<search::TShelfLookup> FLookup;
  search::TShelfResult FResult;
  std::string FKey;  // the word looked up, in the one-byte code
  // Where each group's text begins in the view's document; one more for the end.
  std::vector<int> FGroupStarts;
  QTimer FLooseTimer;  // gathers the loose indexes still missing, one a turn
  QPoint FPressedAt;
  // A click on a group's text opens it once no second click made it a double click,
  // which looks the word up instead.
  QTimer FClickTimer;
  std::string FClickedFolder, FClickedKey;
  bool FAfterDoubleClick = false;
  QString FTitleBefore;  // the entry title that the mode covers
  // The entry view's commands and format controls that nothing else turns on again, as
  // the mode found them.
  std::vector<std::pair<QAction*, bool>> FViewCommands;
  std::vector<std::pair<QWidget*, bool>> FViewControls;
};

}  // namespace tudien
