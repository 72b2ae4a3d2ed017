// The entry view: loading an entry's text into the editor, tracking and saving changes,
// the clipboard, find and print.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QStatusBar>
#include <QTextBlock>
#include <QToolButton>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/MyDialog.h"
#include "formats/WordLinks.h"
#include "mainwindow/DataIndex.h"
#include "mainwindow/DictionarySession.h"
#include "mainwindow/EverywhereMode.h"
#include "mainwindow/MainTexts.h"
#include "mainwindow/roder.h"
#include "rtf/RtfDocument.h"
#include "search/SearchScan.h"
#include "store/dictools.h"
#include "vietnamese/MarkedText.h"
#include "widgets/RichEdit.h"
#include "widgets/VniText.h"
#include "widgets/WidgetTexts.h"
#include "widgets/WordListBox.h"

namespace tudien {

void TCDDatForm::LoadEntryText() {
  if (!Editor->isEnabled() || WordList->ItemIndex() < 0) return;
  FLoadedRecord = {};
  ReadIndexRecord(WordList->ItemIndex(), FLoadedRecord);
  FReady = false;
  CurrentEntry = WordList->ItemIndex();
  bool inRange = false;
  const char* stored = nullptr;
  try {
    stored = ReadEntryText(CurrentEntry, inRange);
  } catch (const EBZip2Error& e) {
    // A damaged text: the error report says so and the entry shows empty. Nothing may
    // leave an event handler, and the window must stay ready for the next entry.
    Editor->clear();
    ShowStoreError(e);
  }
  // Rendering or loading that fails leaves the editor as far as it got.
  try {
    ShowEntryText(*Editor, stored, FSession->Formated());
  } catch (const std::exception&) {
  }
  ApplyEditorMargins();
  Editor->moveCursor(QTextCursor::Start);
  // The loaded text, margins set, is the unmodified state that undoing all the way comes
  // back to.
  Editor->MarkLoaded();
  UpdateUndoState();
  ShowModifiedState(false);
  FReady = true;
  UpdateCommandStates();
}

void TCDDatForm::ShowModifiedState(bool modified) {
  StatusPanels[1]->setText(modified ? QString::fromUtf8(ModifiedPanel) : QString());
}

void TCDDatForm::ShowDataTooBig() {
  ShowMessageDialog(QString::fromUtf8(DataTooBig), dkInformation, DialogButtons({dbOK}));
}

void TCDDatForm::EditorChange() {
  ShowModifiedState(Editor->Modified());
  UpdateUndoState();
  if (isVisible()) UpdateCommandStates();
}

void TCDDatForm::UpdateUndoState() {
  // Also when nothing changed the text: loading an entry forgets its undo steps.
  const bool canUndo = Editor->document()->isUndoAvailable();
  UndoButton->setEnabled(canUndo);
  EditUndoItem->setEnabled(canUndo);
  const bool canRedo = Editor->document()->isRedoAvailable();
  RedoButton->setEnabled(canRedo);
  EditRedoItem->setEnabled(canRedo);
  if (EverywhereMode()) Everywhere->DisableEntryCommands();
}

bool TCDDatForm::AskSaveChanges() {
  if (!SaveButton->isEnabled()) return true;
  const char* word = ReadWord(CurrentEntry);
  return SaveEntry(QString::fromUtf8(SaveChangedPrefix) + (word ? VniToQString(word) : QString()) +
                   QString::fromUtf8(SaveChangedSuffix));
}

void TCDDatForm::SaveButtonClick() {
  const char* word = ReadWord(CurrentEntry);
  // A failed write keeps the edit pending, so that it is offered again, never dropped.
  if (!SaveEntry(QString::fromUtf8(ModifyDataPrefix) + "\"" + (word ? VniToQString(word) : QString()) + "\"" +
                 QString::fromUtf8(ModifyDataSuffix)))
    return;
  Editor->SetModified(false);
  ShowModifiedState(false);
}

bool TCDDatForm::SaveEntry(const QString& prompt) {
  FollowExternalChanges();
  if (CurrentEntry < 0) return false;
  // Cancel (and so Esc) keeps the user where they were, with the edit pending: Esc is
  // no answer that throws a text away.
  const int answer = ShowMessageDialog(prompt, dkInformation, DialogButtons({dbYes, dbNo, dbCancel}));
  if (answer == mrCancel) return false;
  if (answer != mrYes) return true;
  const std::string document = Editor->SaveRtf();
  if (document.empty()) return true;
  if (!ConfirmOverwriteOfChangedEntry()) return false;
  const bool saved = OwnChange({StoredWord(CurrentEntry)}, [&] { return WriteEntryText(CurrentEntry, document); });
  if (saved) {
    Editor->SetModified(false);
    ReadIndexRecord(CurrentEntry, FLoadedRecord);
  } else if (LastStoreError().Kind == TStoreFailure::Limit) {
    ShowDataTooBig();
  } else {
    ReportStoreFailure(QString::fromUtf8(DataTooBig));
  }
  UpdateCommandStates();
  return saved;
}

void TCDDatForm::EditButtonClick() {
  Editor->setReadOnly(!Editor->isReadOnly());
  UpdateCommandStates();
  UpdatePasteState();
}

void TCDDatForm::EditUndo() { Editor->undo(); }
void TCDDatForm::EditRedo() { Editor->redo(); }
void TCDDatForm::EditCut() { Editor->cut(); }
void TCDDatForm::EditCopy() { Editor->copy(); }
void TCDDatForm::EditPaste() { Editor->paste(); }

void TCDDatForm::UpdateCaretStatus() {
  if (EverywhereMode()) {
    Everywhere->DisableEntryCommands();
    return;
  }
  const QTextCursor cursor = Editor->textCursor();
  const int start = cursor.selectionStart();
  const int line = std::max(0, Editor->LineFromChar(start));
  const int lineStart = Editor->LineIndex(line);
  const int column = lineStart >= 0 ? start - lineStart : 0;
  if (!SearchTextEdit1->isChecked()) StatusPanels[0]->setText(QString::asprintf(CaretFormat, line + 1, column + 1));
  const bool selected = cursor.hasSelection();
  for (QAction* a : {EditCopyItem, EditCutItem}) a->setEnabled(selected);
  for (QToolButton* b : {CopyButton, CutButton}) b->setEnabled(selected);
}

void TCDDatForm::UpdatePasteState() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  const bool canPaste = data && Editor->canPaste();
  PasteButton->setEnabled(canPaste);
  EditPasteItem->setEnabled(canPaste);
  if (EverywhereMode()) Everywhere->DisableEntryCommands();
}

bool TCDDatForm::EditorKeyDown(QKeyEvent* event) {
  if (event->modifiers() != Qt::ControlModifier) return false;
  QToolButton* button = event->key() == Qt::Key_B   ? BoldButton
                        : event->key() == Qt::Key_I ? ItalicButton
                        : event->key() == Qt::Key_U ? UnderlineButton
                                                    : nullptr;
  if (!button) return false;
  // As the button: on where the text at the caret is without it, off where it has it.
  // A held key toggles once.
  if (!event->isAutoRepeat()) button->click();
  return true;
}

void TCDDatForm::Find1Click() {
  Editor->ShowFindDialog();
  SearchAgain1->setEnabled(true);
}

void TCDDatForm::Replace1Click() { Editor->ShowReplaceDialog(); }

void TCDDatForm::SearchAgain1Click() {
  if (Editor->SearchAgain() || Editor->LastSearch().isEmpty()) return;
  ShowMessageDialog(QString::fromUtf8(SearchNotFoundFormat).arg(Editor->LastSearch()), dkInformation,
                    DialogButtons({dbOK}));
}

void TCDDatForm::FilePrint() { Editor->Print(); }

void TCDDatForm::FollowWordLink(const QString& href) {
  const std::optional<std::string> linked = formats::WordOfLink(href.toStdString());
  if (!linked || !DictionaryIsOpen()) return;
  ShowNamedWord(QString::fromStdString(*linked));
}

void TCDDatForm::ShowNamedWord(const QString& word) {
  FollowExternalChanges();
  const int index = EntryOfNamedWord(word);
  if (index < 0 || index >= EntryCount()) {
    StatusBar->showMessage(QString::fromUtf8(LinkedWordMissingFormat).arg(word));
    return;
  }
  StatusBar->clearMessage();
  {
    TClickDetached quiet(*WordList);
    WordList->SetItemIndex(index);
  }
  WordListClick(WordList);
}

}  // namespace tudien
