/*
 * Runs the shelf dialog: FormCreate lists the shelf of the program folder, one list item per
 * dictionary, whose text is the shown form and whose roles hold the raw name bytes and the folder
 * it was read from. Selection changes enable Select. Add, Rename and Delete ask for a name or a
 * confirmation, change the shelf through the store, then update only the affected item.
 * ChooseDictionary runs the form modally and reads the selected name afterwards.
 */
#include "dialogs/Choicef.h"

#include <QEvent>
#include <QMouseEvent>

#include "dialogs/CreateDicf.h"
#include "dialogs/DialogTexts.h"
#include "dialogs/ModalRun.h"
#include "dialogs/MyDialog.h"
#include "platform/ProgramFolder.h"
#include "store/Shelf.h"
#include "store/dictools.h"
#include "widgets/VniText.h"

namespace tudien {

namespace {

constexpr int LineHeight = 14;
constexpr int NameRole = Qt::UserRole;
constexpr int FolderRole = Qt::UserRole + 1;

// Copies by explicit size, so every byte of a one-byte-code name, zero bytes included, survives
// the round trip through item data.
QByteArray ToBytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }
std::string FromBytes(const QByteArray& b) { return std::string(b.constData(), static_cast<std::size_t>(b.size())); }

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, int x, int y) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setGeometry(x, y, 80, 25);
  // No button becomes default on focus, so Enter stays with Select, the one default button.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

std::optional<QString> DictionaryNameProblem(const std::string& name) {
  const std::string problem = ShelfNameProblem(name);
  // An empty problem text from ShelfNameProblem means the name is accepted.
  if (problem.empty()) return std::nullopt;
  return QString::fromStdString(problem);
}

TChoiceForm::TChoiceForm(QWidget* parent, std::string current) : QDialog(parent), FCurrent(std::move(current)) {
  setObjectName("ChoiceForm");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(ShelfCaption);
  QFont f = font();
  f.setFamilies({ShelfFontFace});
  f.setPixelSize(11);
  setFont(f);
  setFixedSize(292, 262);

  Label1 = new QLabel(DictionaryNameLabel, this);
  Label1->setObjectName("Label1");
  Label1->move(8, 12);
  Label1->adjustSize();

  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName("ListBox1");
  ListBox1->setGeometry(8, 30, 185, 222);
  ListBox1->setUniformItemSizes(true);
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBox1->viewport()->installEventFilter(this);
  Label1->setBuddy(ListBox1);
  connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TChoiceForm::ListBox1Click);

  BtnSelect = MakeButton(this, "BtnSelect", SelectCaption, 204, 30);
  BtnSelect->setEnabled(false);
  BtnSelect->setDefault(true);
  connect(BtnSelect, &QPushButton::clicked, this, &QDialog::accept);
  BtnClose = MakeButton(this, "BtnClose", CloseCaption, 204, 64);
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
  BtnRename = MakeButton(this, "BtnRename", RenameCaption, 204, 160);
  connect(BtnRename, &QPushButton::clicked, this, &TChoiceForm::BtnRenameClick);
  BtnAdd = MakeButton(this, "BtnAdd", AddCaption, 204, 194);
  connect(BtnAdd, &QPushButton::clicked, this, &TChoiceForm::BtnAddClick);
  BtnDelete = MakeButton(this, "BtnDelete", DeleteCaption, 204, 228);
  connect(BtnDelete, &QPushButton::clicked, this, &TChoiceForm::BtnDeleteClick);

  FormCreate();
  ListBox1->setFocus();
}

void TChoiceForm::FormCreate() {
  FProgramFolder = ProgramFolder();
  for (const TShelfLine& line : ListShelf(FProgramFolder)) AddLine(line.Name, line.Folder, line.Shown);
  // The first line starts selected when the shelf has any; ListBox1Click then leaves Select
  // disabled on an empty shelf.
  if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
  ListBox1Click();
}

void TChoiceForm::AddLine(const std::string& name, const std::string& folder, const std::string& shown) {
  auto* item = new QListWidgetItem;
  // Each line is 14 pixels high and as wide as the viewport at the time it is added.
  item->setSizeHint(QSize(ListBox1->viewport()->width(), LineHeight));
  ListBox1->addItem(item);
  SetLine(ListBox1->count() - 1, name, folder, shown);
}

void TChoiceForm::SetLine(int row, const std::string& name, const std::string& folder, const std::string& shown) {
  QListWidgetItem* item = ListBox1->item(row);
  // The text falls back to the name when no separate shown form is given; the roles keep the exact
  // bytes the store calls need.
  item->setText(VniToQString(shown.empty() ? name : shown));
  item->setData(NameRole, ToBytes(name));
  item->setData(FolderRole, ToBytes(folder));
}

std::string TChoiceForm::LineName(int row) const {
  QListWidgetItem* item = ListBox1->item(row);
  // A row without an item, such as -1 or one past the end, gives an empty string.
  return item ? FromBytes(item->data(NameRole).toByteArray()) : std::string();
}

std::string TChoiceForm::LineFolder(int row) const {
  QListWidgetItem* item = ListBox1->item(row);
  return item ? FromBytes(item->data(FolderRole).toByteArray()) : std::string();
}

std::optional<std::string> TChoiceForm::SelectedName() const {
  const int row = ListBox1->currentRow();
  // A current row is not always a selected one; only a selected item counts as chosen.
  if (row < 0 || !ListBox1->item(row)->isSelected()) return std::nullopt;
  return LineName(row);
}

void TChoiceForm::ListBox1Click() { BtnSelect->setEnabled(SelectedName().has_value()); }

void TChoiceForm::ListBox1DblClick() { accept(); }

bool TChoiceForm::eventFilter(QObject* watched, QEvent* event) {
  // Also on the empty part of the list: the caller finds no line and chooses nothing.
  if (watched == ListBox1->viewport() && event->type() == QEvent::MouseButtonDblClick &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    ListBox1DblClick();
    // Consumed, so the list view does not act on the same double click.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

bool TChoiceForm::IsOpenDictionary(const std::string& folder) const {
  // With no current name nothing counts as open; otherwise only the folder derived from that name
  // is refused.
  return DictionaryIsOpen() && !FCurrent.empty() && folder == DictionaryFolderName(FCurrent);
}

std::optional<std::string> TChoiceForm::AskDictionaryName(const QString& caption, const std::string& initial) {
  return AskNewDictionaryName(this, caption, initial);
}

std::optional<std::string> AskNewDictionaryName(QWidget* owner, const QString& caption, const std::string& initial,
                                                TRefusedName refused) {
  std::string shown = initial;
  // Each round builds a fresh dialog, prefilled with the last refused name so it can be corrected.
  for (;;) {
    TCreateDicDlg dialog(owner);
    if (!shown.empty()) dialog.SetDicName(shown);
    dialog.setWindowTitle(caption);
    if (ExecModal(dialog) != QDialog::Accepted) return std::nullopt;
    std::optional<std::string> name = dialog.DicNameBytes();
    // A text the one-byte code cannot hold ends the asking, just as cancel does.
    if (!name) return std::nullopt;
    const std::optional<QString> problem = DictionaryNameProblem(*name);
    if (!problem) return name;
    ShowMessageDialog(*problem, dkWarning, DialogButtons({dbOK}));
    // Drop, the default, stops after one refusal; AskAgain goes round again with the typed name.
    if (refused == TRefusedName::Drop) return std::nullopt;
    shown = *name;
  }
}

std::optional<std::string> CreateShelfDictionary(const std::string& name, QString& problem) {
  std::string path;
  const TCreateResult made = CreateShelfDictionary(ProgramFolder(), name, path);
  if (made.Ok()) return path;
  const QString why =
      made.Failure == TCreateFailure::Taken ? QString(CanNotCreateTaken) : QString::fromStdString(made.Why);
  // With an empty reason the message is the prefix and the quoted name alone; otherwise the reason
  // follows on a new line.
  problem = CanNotCreatePrefix + QuotedVni(name) + (why.isEmpty() ? QString() : "\n" + why);
  return std::nullopt;
}

void TChoiceForm::BtnAddClick() {
  const std::optional<std::string> name = AskDictionaryName(CreateNewDictionaryCaption, {});
  if (!name) return;
  QString problem;
  if (!CreateShelfDictionary(*name, problem)) {
    ShowMessageDialog(problem, dkWarning, DialogButtons({dbOK}));
    return;
  }
  // The new line shows the name itself and records the folder derived from it, the one just
  // created.
  AddLine(*name, DictionaryFolderName(*name));
}

void TChoiceForm::BtnRenameClick() {
  const int row = ListBox1->currentRow();
  if (!SelectedName()) return;
  const std::optional<std::string> name = AskDictionaryName(RenameDictionaryCaption, LineName(row));
  if (!name) return;
  const std::string from = LineFolder(row);
  // A failed move shows nothing; the line stays.
  if (IsOpenDictionary(from) || !RenameShelfDictionary(FProgramFolder, from, *name)) return;
  // The line now records the folder derived from the new name, and any separate shown form is
  // dropped.
  SetLine(row, *name, DictionaryFolderName(*name));
}

void TChoiceForm::BtnDeleteClick() {
  const int row = ListBox1->currentRow();
  if (!SelectedName()) return;
  const std::string name = LineName(row), folder = LineFolder(row);
  // Only Yes goes on; No or closing the question leaves the shelf untouched.
  if (ShowMessageDialog(DeleteQuestionPrefix + QuotedVni(name) + DeleteQuestionSuffix, dkConfirmation,
                        DialogButtons({dbYes, dbNo})) != mrYes)
    return;
  if (IsOpenDictionary(folder) || !TakeOffShelf(FProgramFolder, folder)) {
    ShowMessageDialog(CanNotDeletePrefix + QuotedVni(name), dkWarning, DialogButtons({dbOK}));
    return;
  }
  // takeItem hands the item over, so it is deleted here; Select's state is then recomputed for the
  // new selection.
  delete ListBox1->takeItem(row);
  ListBox1Click();
}

std::optional<std::string> ChooseDictionary(QWidget* owner, const std::string& current) {
  TChoiceForm shelf(owner, current);
  if (ExecModal(shelf) != QDialog::Accepted) return std::nullopt;
  // Read after the modal run while the form still exists; an accept with nothing selected gives
  // nullopt.
  return shelf.SelectedName();
}

}  // namespace tudien
