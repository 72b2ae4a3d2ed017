/*
 * Lists the open dictionary's deleted entries, shows the text of the selected one, and restores
 * one entry or all of them. The virtual list holds only a count from DeletedCount, and rows are
 * read by number through ReadDeletedWord and ReadDeletedText when needed. Each UndeleteEntry call
 * changes the rows, so the list is recounted after it. FRestored counts the successes for
 * ShowUndeleteWindow.
 */
#include "dialogs/undelform.h"

#include <QKeyEvent>

#include "dialogs/DialogTexts.h"
#include "dialogs/EntryText.h"
#include "dialogs/ModalRun.h"
#include "dialogs/MyDialog.h"
#include "store/dictools.h"
#include "vietnamese/Collation.h"
#include "widgets/VniText.h"
#include "widgets/WordListBox.h"

namespace tudien {

namespace {

// A null text empties the editor. Otherwise the text is reduced to plain text, read as formatted
// only when a dictionary is open and its settings say so.
void LoadPlainText(QTextEdit& editor, const char* text) {
  if (text == nullptr) {
    editor.clear();
    return;
  }
  const TDictionary* dict = CurrentDictionary();
  const std::u32string plain = EntryPlainText(text, dict && dict->Settings().Formated);
  editor.setPlainText(QString::fromUcs4(plain.data(), static_cast<qsizetype>(plain.size())));
}

// The loader is a function-local static, so it exists before SetUndeleteTextLoader is first called
// and is shared by every window.
TEntryTextLoader& Loader() {
  static TEntryTextLoader loader;
  return loader;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, QRect geometry) {
  auto* button = new QPushButton(VniToQString(caption), parent);
  button->setObjectName(name);
  button->setGeometry(geometry);
  // The button is not auto-default, so none of the buttons becomes the default one that Enter
  // would press while the list has focus.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

void SetUndeleteTextLoader(TEntryTextLoader loader) { Loader() = std::move(loader); }

TUndForm::TUndForm(QWidget* parent) : QDialog(parent) {
  setObjectName("UndForm");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(UndeleteCaption);
  QFont f = font();
  f.setFamilies({ShelfFontFace});
  f.setPixelSize(11);
  setFont(f);
  setFixedSize(405, 228);

  Label1 = new QLabel(VniToQString(DeletedWordsLabel), this);
  Label1->setObjectName("Label1");
  Label1->move(9, 9);
  Label1->adjustSize();
  Label2 = new QLabel(VniToQString(MeaningLabel), this);
  Label2->setObjectName("Label2");
  Label2->move(155, 9);
  Label2->adjustSize();

  WordList = new TVirtualListBox(this);
  WordList->setObjectName("WordList");
  WordList->setGeometry(9, 28, 139, 158);
  WordList->SetRowHeight(14);
  WordList->OnGetItem = [this](int row) { return WordListGetItem(row); };
  WordList->OnClick = [this] { WordListClick(); };
  WordList->OnCharToItem = [this](QChar c) { return WordListCharToItem(c); };
  WordList->installEventFilter(this);
  Label1->setBuddy(WordList);

  Editor = new QTextEdit(this);
  Editor->setObjectName("Editor");
  Editor->setGeometry(155, 28, 242, 158);
  // A text shown here is not saved anywhere; editing it would only mislead.
  Editor->setReadOnly(true);
  Label2->setBuddy(Editor);

  Button3 = MakeButton(this, "Button3", RestoreCaption, {157, 196, 70, 23});
  connect(Button3, &QPushButton::clicked, this, &TUndForm::Button1Click);
  Button1 = MakeButton(this, "Button1", RestoreAllCaption, {231, 196, 91, 23});
  connect(Button1, &QPushButton::clicked, this, &TUndForm::RestoreAllClick);
  Button2 = MakeButton(this, "Button2", DoneCaption, {327, 196, 70, 23});
  connect(Button2, &QPushButton::clicked, this, &TUndForm::Button2Click);

  FormCreate();
  WordList->setFocus();
}

void TUndForm::FormCreate() { WordList->SetItemCount(DeletedCount()); }

QString TUndForm::WordListGetItem(int row) const {
  const char* word = ReadDeletedWord(row);
  return word ? VniToQString(word) : QString();
}

void TUndForm::WordListClick() { ShowSelected(); }

void TUndForm::ShowSelected() {
  const int row = WordList->ItemIndex();
  if (row < 0) return;
  const char* text = nullptr;
  try {
    text = ReadDeletedText(row);
  } catch (const std::exception&) {
    text = nullptr;  // a damaged text block: nothing to show
  }
  if (Loader())
    Loader()(*Editor, text);
  else
    LoadPlainText(*Editor, text);
  Editor->document()->setModified(false);
}

// The rows are in order of deletion, so the sorted lookup of the main list does not fit:
// the next row after the selected one whose word begins with the letter, round the list.
int TUndForm::WordListCharToItem(QChar c) const {
  const std::optional<std::string> typed = QStringToVni(QString(c));
  const int count = WordList->ItemCount();
  // A character that converts to more than one byte never matches a word's first byte, so it finds
  // nothing.
  if (!typed || typed->size() != 1 || count == 0) return -1;
  const int from = WordList->ItemIndex();
  for (int step = 1; step <= count; ++step) {
    // The search starts after the selection and wraps round, or starts at row 0 when nothing is
    // selected. Example: with 5 rows and row 3 selected, rows 4, 0, 1, 2 and 3 are tried, in that
    // order.
    const int row = ((from < 0 ? -1 : from) + step) % count;
    const char* word = ReadDeletedWord(row);
    if (word && word[0] != '\0' && CharsEqual(static_cast<unsigned char>(word[0]), (*typed)[0])) return row;
  }
  return -1;
}

void TUndForm::Button1Click() {
  const int row = WordList->ItemIndex();
  if (row < 0) return;
  // A failed restore is not counted, but the list is still recounted and the same row is
  // reselected.
  if (UndeleteEntry(row)) ++FRestored;
  // The row now holds the entry deleted after the restored one; keep the place.
  WordList->SetItemCount(DeletedCount());
  WordList->SetItemIndex(row);
  if (WordList->ItemCount() == 0) Editor->clear();
  WordList->Repaint();
}

void TUndForm::RestoreAllClick() {
  // From the latest deletion back: the rows before the one restored keep their places,
  // and of two deleted entries with the same word the later one comes back.
  QStringList kept;
  // Example: with three deleted rows, the loop tries rows 2, 1 and 0. Restoring row 2 leaves rows
  // 0 and 1 in place, so the next row number is still valid.
  for (int row = DeletedCount() - 1; row >= 0; --row) {
    const char* word = ReadDeletedWord(row);
    const QString shown = word ? VniToQString(word) : QString();
    if (UndeleteEntry(row)) {
      ++FRestored;
      continue;
    }
    const std::string reason = StoreErrorText();
    // prepend keeps the message in row order although the loop runs backwards. An empty store
    // error gives WordTakenText in place of a reason.
    kept.prepend("\"" + shown + "\"" + (reason.empty() ? WordTakenText : ": " + QString::fromStdString(reason)));
  }
  WordList->SetItemCount(DeletedCount());
  // Selects the first remaining row and shows its text, or clears the editor when no rows remain.
  WordList->SetItemIndex(WordList->ItemCount() > 0 ? 0 : -1);
  if (WordList->ItemCount() > 0)
    ShowSelected();
  else
    Editor->clear();
  WordList->Repaint();
  if (!kept.isEmpty())
    ShowMessageDialog(NotRestoredText + kept.join('\n'), dkWarning, DialogButtons({dbOK}));
}

void TUndForm::Button2Click() { accept(); }

bool TUndForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == WordList && event->type() == QEvent::KeyRelease) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // This runs on key release, so Enter shows the text after the list has handled the key press.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) ShowSelected();
  }
  return QDialog::eventFilter(watched, event);
}

int ShowUndeleteWindow(QWidget* owner) {
  TUndForm window(owner);
  // The window's result code is ignored; the caller gets the count of restored entries.
  ExecModal(window);
  return window.Restored();
}

}  // namespace tudien
