// The entry and dictionary commands: add, rename, delete, undelete, restore the
// original, attachments, the password, switching dictionaries and the pattern search.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QToolButton>

#include "dialogs/CdAdd.h"
#include "dialogs/Choicef.h"
#include "dialogs/ModalRun.h"
#include "dialogs/MyDialog.h"
#include "dialogs/Passwordf.h"
#include "dialogs/WordsPatternf.h"
#include "dialogs/undelform.h"
#include "mainwindow/DataIndex.h"
#include "mainwindow/DictionarySession.h"
#include "mainwindow/LooseSuggestions.h"
#include "mainwindow/MainTexts.h"
#include "mainwindow/EverywhereMode.h"
#include "mainwindow/roder.h"
#include "platform/SafeFileName.h"
#include "store/dictools.h"
#include "vietnamese/Collation.h"
#include "widgets/RichEdit.h"
#include "widgets/VniText.h"
#include "widgets/WordListBox.h"

namespace tudien {
namespace {

QString WordOf(int row) {
  const char* w = ReadWord(row);
  return w ? VniToQString(w) : QString();
}

}  // namespace

TCDAddWordDlg* TCDDatForm::EntryNameDialog() {
  if (!TCDAddWordDlg::Instance()) new TCDAddWordDlg(this);
  return TCDAddWordDlg::Instance();
}

void TCDDatForm::AddButtonClick() {
  TCDAddWordDlg* dlg = EntryNameDialog();
  dlg->setWindowTitle(QString::fromUtf8(AddEntryCaption));
  if (ExecModal(*dlg) != mrOk) return;
  const std::string word = NormalizeWordSpaces(dlg->SongNameBytes().value_or(std::string()));
  dlg->SetSongNameBytes(word);
  FollowExternalChanges();
  int index = -1;
  if (!OwnChange({word}, [&] { return AddEntry(word, index); })) {
    ReportStoreFailure(QString::fromUtf8(AddUnsuccessful));
    return;
  }
  // Rows from the new one on now hold other entries: the editor's entry is found afresh.
  CurrentEntry = -1;
  UpdateCommandStates();
  RefreshWordList();
  WordList->SetItemIndex(index);
  ShowEntry(nullptr, index);
}

void TCDDatForm::RenameButtonClick() {
  FollowExternalChanges();
  const int row = WordList->ItemIndex();
  TCDAddWordDlg* dlg = EntryNameDialog();
  dlg->setWindowTitle(QString::fromUtf8(RenameEntryCaption));
  const char* word = ReadWord(row);
  dlg->SetSongNameBytes(word ? word : "");
  if (ExecModal(*dlg) != mrOk) return;
  // The name is taken as typed, spaces and all.
  int index = row;
  const std::string newWord = dlg->SongNameBytes().value_or(std::string());
  if (!OwnChange({StoredWord(row), newWord}, [&] { return RenameEntry(index, newWord); })) {
    ReportStoreFailure(QString::fromUtf8(AddUnsuccessful));
    return;
  }
  WordList->SetItemIndex(index);
  UpdateCommandStates();
  RefreshWordList();
  LoadEntryText();
  Panel4->setText(WordOf(index));
}

void TCDDatForm::DeleteButtonClick() {
  FollowExternalChanges();
  const int row = WordList->ItemIndex();
  if (ShowMessageDialog(QString::fromUtf8(DeletePrefix) + "\"" + WordOf(row) + "\"" + QString::fromUtf8(DeleteSuffix),
                        dkInformation, DialogButtons({dbYes, dbNo})) != mrYes)
    return;
  if (!OwnChange({StoredWord(row)}, [&] { return DeleteEntry(row); })) {
    ReportStoreFailure({});
    return;
  }
  CurrentEntry = -1;
  LooseSuggestions->DictionaryChanged();
  {
    // The list is rebuilt quietly; the entry then selected is shown once, below.
    TClickDetached quiet(*WordList);
    WordList->SetItemCount(EntryCount());
    WordList->SetItemIndex(row);
  }
  UpdateCommandStates();
  WordListClick(nullptr);
  if (WordList->ItemCount() == 0) {
    // The last entry went: nothing is left to show.
    Editor->clear();
    Panel4->clear();
    FReady = false;
    Edit1->clear();
    FReady = true;
  }
}

void TCDDatForm::Undelete1Click() {
  FollowExternalChanges();
  // The entry shown stays shown: the entries coming back move the rows, not the reader.
  const char* shownWord = CurrentEntry >= 0 ? ReadWord(CurrentEntry) : nullptr;
  const std::string shown = shownWord ? shownWord : "";
  {
    // The words that may come back: those of the deleted entries.
    TDataIndex::TChange change(&FSession->DataIndex());
    std::vector<std::string> deleted;
    for (int i = 0, n = DeletedCount(); i < n; ++i)
      if (const char* word = ReadDeletedWord(i)) deleted.emplace_back(word);
    if (ShowUndeleteWindow(this) > 0)
      for (const std::string& word : deleted) change.Entry(word);
  }
  NoteShownChanges();
  CurrentEntry = -1;
  RefreshWordList();
  if (!shown.empty()) {
    bool found = false;
    const int row = FindWord(shown, found);
    TClickDetached quiet(*WordList);
    if (found) WordList->SetItemIndex(row);
  }
  WordListClick(nullptr);
}

void TCDDatForm::RecoverData1Click() {
  FollowExternalChanges();
  if (ShowMessageDialog(QString::fromUtf8(RestorePrefix) + "\"" + WordOf(CurrentEntry) + "\"" +
                            QString::fromUtf8(RestoreSuffix),
                        dkConfirmation, DialogButtons({dbYes, dbNo})) != mrYes)
    return;
  if (!OwnChange({StoredWord(CurrentEntry)}, [&] { return RestoreOriginal(CurrentEntry); })) ReportStoreFailure({});
  LoadEntryText();
}

void TCDDatForm::ImportAttachmen1Click() {
  FollowExternalChanges();
  const int row = WordList->ItemIndex();
  if (row < 0) return;
  const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), QString::fromUtf8(AttachmentFilter));
  if (file.isEmpty()) return;
  if (OwnChange({StoredWord(row)}, [&] { return ImportAttachment(row, file.toStdString()); })) {
    QMessageBox::information(this, QApplication::applicationName(), QString::fromUtf8(AttachSuccessful));
    WordList->Repaint();
  } else {
    ReportStoreFailure(QString::fromUtf8(AttachUnsuccessful));
  }
}

void TCDDatForm::Exportattachments1Click() {
  FollowExternalChanges();
  const int row = WordList->ItemIndex();
  if (row < 0) return;
  // The stored name comes with the dictionary: a path in it must not choose the folder.
  const char* name = AttachmentName(row);
  const std::string offered = name ? SafeFileName(name) : std::string();
  const QString file = QFileDialog::getSaveFileName(this, QString(), QString::fromLocal8Bit(offered),
                                                    QString::fromUtf8(AttachmentFilter));
  if (file.isEmpty()) return;
  if (!ExportAttachment(row, file.toStdString()))
    QMessageBox::warning(this, QApplication::applicationName(), QString::fromUtf8(AttachUnsuccessful));
}

void TCDDatForm::Changepassword1Click() {
  TPasswordDlg dlg(this);
  if (ExecModal(dlg) != mrOk) return;
  // An empty password stores the no-password marker.
  if (!OwnChange({}, [&] { return WritePassword(dlg.PasswordToStore()); })) {
    ReportStoreFailure({});
    return;
  }
  // The one who set it has given it.
  if (HasPassword())
    RememberPasswordGiven();
  else
    FPasswordsGiven.erase(FSession->Folder());
}

void TCDDatForm::RememberPasswordGiven() {
  CurrentDictionary()->SetUnlocked(true);
  if (const char* stored = ReadPassword()) FPasswordsGiven[FSession->Folder()] = stored;
}

void TCDDatForm::OpenDictionary1Click() {
  // Nothing chosen: the open dictionary stays, before anything is saved or closed.
  std::optional<std::string> chosen = ChooseDictionary(this, FCaption);
  if (!chosen) return;
  SwitchToDictionary(*chosen);
}

bool TCDDatForm::SwitchToDictionary(const std::string& name) {
  // Another dictionary opened is shown in the normal view.
  if (EverywhereMode()) Everywhere->SetOn(false);
  Editor->setEnabled(false);
  if (!AskSaveChanges()) {
    Editor->setEnabled(true);
    return false;
  }
  ClosePatternSearch();
  FReady = false;
  SaveSettings();
  CloseDictionary();
  ShowDictionary(name);
  return true;
}

void TCDDatForm::ShowDictionary(const std::string& name) {
  SetCaption(name);
  OpenCurrentDictionary();
  LoadSettings(false);
  FReady = true;
  AdjustSearchBoxWidth();
  Editor->setEnabled(true);
  LoadEntryText();
  UpdateHistoryCommands();
}

}  // namespace tudien

namespace tudien {

void TCDDatForm::ClosePatternSearch() {
  if (!SelectWords1->isEnabled()) TWordsPattern::CloseCurrent();
}

void TCDDatForm::Selectwords1Click() {
  FollowExternalChanges();
  TWordsPattern* window = TWordsPattern::Open(this);
  if (!window) return;
  window->OnSelectEntry = [this](int index) {
    if (index >= 0 && index < WordList->ItemCount()) WordList->SetItemIndex(index);
  };
  window->OnClosed = [this] { SelectWords1->setEnabled(true); };
  // Search in Data through the index once it is current; another program's change is
  // taken up first, so that the index can follow it.
  window->OnBeforeSearch = [this] { FollowExternalChanges(); };
  window->OnIndexSearch = [this](std::string_view pattern, bool loose) {
    return FSession->DataIndex().SearchInSlices(pattern, loose);
  };
  FSession->DataIndex().ShowIn(window);
  SelectWords1->setEnabled(false);
}

}  // namespace tudien
