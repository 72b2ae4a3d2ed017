// Living beside other writers: tudien-tool or a second copy of the program may change
// the open dictionary at any time. Before a command reads or writes it, and when the
// window comes to the front, the window takes up what changed; the store refuses a
// change by index on a dictionary that changed underneath it, so nothing lands on the
// wrong entry.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QToolButton>

#include "dialogs/MyDialog.h"
#include "dialogs/WordsPatternf.h"
#include "mainwindow/DataIndex.h"
#include "mainwindow/DictionarySession.h"
#include "mainwindow/LooseSuggestions.h"
#include "mainwindow/MainTexts.h"
#include "mainwindow/roder.h"
#include "store/Dictionary.h"
#include "store/dictools.h"
#include "widgets/RichEdit.h"
#include "widgets/VniText.h"
#include "widgets/WordListBox.h"

namespace tudien {

bool TCDDatForm::OwnChange(std::vector<std::string> words, const std::function<bool()>& change) {
  const bool done = FSession->DataIndex().Change(std::move(words), change);
  NoteShownChanges();
  return done;
}

void TCDDatForm::NoteShownChanges() {
  if (const TDictionary* d = FSession->Dictionary()) FSession->FShownChanges = d->ChangeCount();
}

bool TCDDatForm::FollowExternalChanges() {
  if (!FSession->Access() || !DictionaryIsOpen()) return false;
  // Changed by another part of this process through the same object: the object holds
  // the change already, and the title still shows the entry's word.
  const TDictionary* dictionary = FSession->Dictionary();
  const bool changedHere = dictionary && dictionary->ChangeCount() != FSession->FShownChanges;
  const bool changedOnDisk = DictionaryChanged();
  if (!changedHere && !changedOnDisk) return false;
  const bool pending = Editor->document()->isModified() && CurrentEntry >= 0;
  // The word on screen, read through the files as they were.
  const int shownRow = CurrentEntry >= 0 ? CurrentEntry : WordList->ItemIndex();
  std::string word;
  if (changedHere && CurrentEntry >= 0) {
    word = QStringToVni(Panel4->text()).value_or(std::string());
  } else if (const char* w = shownRow >= 0 ? ReadWord(shownRow) : nullptr) {
    word = w;
  }
  NoteShownChanges();
  if (changedOnDisk && !ReopenDictionary()) {
    // Gone or damaged meanwhile: the usual opening says so and shows what is left.
    CloseDictionary();
    OpenCurrentDictionary();
    return true;
  }
  LooseSuggestions->DictionaryChanged();
  // Its results are indexes of the dictionary as it was.
  if (TWordsPattern* patterns = TWordsPattern::Current()) patterns->DictionaryChanged();
  bool found = false;
  const int index = word.empty() ? 0 : FindWord(word, found);
  {
    TClickDetached quiet(*WordList);
    WordList->SetItemCount(EntryCount());
    WordList->SetItemIndex(EntryCount() > 0 ? index : -1);
  }
  WordList->Model()->Refresh();
  WordList->Repaint();
  UpdateWordCount();
  if (pending && found) {
    // The edit goes on against the entry's present place; saving it will ask if the
    // entry itself changed.
    CurrentEntry = index;
    Panel4->setText(VniToQString(word));

  } else {
    if (pending)
      ShowMessageDialog(QString::fromUtf8(DeletedByOtherPrefix) + QuotedVni(word) +
                            QString::fromUtf8(DeletedByOtherSuffix),
                        dkWarning, DialogButtons({dbOK}));
    CurrentEntry = -1;
    if (!pending) ShowEntry(nullptr, WordList->ItemIndex());
  }
  UpdateCommandStates();
  return true;
}

bool TCDDatForm::ConfirmOverwriteOfChangedEntry() {
  IndexRecord now;
  if (!ReadIndexRecord(CurrentEntry, now) ||
      (now.OriginalOffset == FLoadedRecord.OriginalOffset && now.UserOffset == FLoadedRecord.UserOffset &&
       now.UserSize == FLoadedRecord.UserSize))
    return true;
  const char* word = ReadWord(CurrentEntry);
  return ShowMessageDialog(QString::fromUtf8(ChangedByOtherPrefix) + QuotedVni(word ? word : "") +
                               QString::fromUtf8(ChangedByOtherSuffix),
                           dkWarning, DialogButtons({dbYes, dbNo})) == mrYes;
}

void TCDDatForm::ReportStoreFailure(const QString& message) {
  const TStoreError& error = LastStoreError();
  switch (error.Kind) {
    case TStoreFailure::Changed:
      FollowExternalChanges();
      ShowMessageDialog(QString::fromUtf8(DictionaryChangedMeanwhile), dkWarning, DialogButtons({dbOK}));
      return;
    case TStoreFailure::Busy:
      ShowMessageDialog(QString::fromUtf8(DictionaryBusy), dkWarning, DialogButtons({dbOK}));
      return;
    case TStoreFailure::File:
      ShowMessageDialog((message.isEmpty() ? QString() : message + "\n") + QString::fromLocal8Bit(StoreErrorText()),
                        dkError, DialogButtons({dbOK}));
      return;
    case TStoreFailure::None:
    case TStoreFailure::Limit:
    case TStoreFailure::Cancelled:  // the user's own choice
      break;
  }
  if (!message.isEmpty()) ShowMessageDialog(message, dkError, DialogButtons({dbOK}));
}

bool TCDDatForm::WaitForOtherWriter(double waited) {
  if (waited < 0) {
    delete FLockWait;
    FLockWait = nullptr;
    return true;
  }
  // A short wait passes unseen.
  if (waited < 0.3) return true;
  if (!FLockWait) {
    FLockWait = new QProgressDialog(QString::fromUtf8(WaitingForOtherWriter), tr("Cancel"), 0, 0, this);
    FLockWait->setObjectName("LockWait");
    FLockWait->setWindowModality(Qt::ApplicationModal);
    FLockWait->setMinimumDuration(0);
    FLockWait->show();
  }
  // The dialog is application-modal, so only it takes input while the store waits.
  QApplication::processEvents();
  const bool goOn = !FLockWait->wasCanceled() && waited < LockWaitSeconds;
  if (!goOn) {
    delete FLockWait;
    FLockWait = nullptr;
  }
  return goOn;
}

}  // namespace tudien
