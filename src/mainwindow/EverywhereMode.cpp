#include "mainwindow/EverywhereMode.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "formats/WordLinks.h"
#include "mainwindow/DictionarySession.h"
#include "mainwindow/Fntcblst.h"
#include "mainwindow/LooseSuggestions.h"
#include "mainwindow/AnswerText.h"
#include "mainwindow/MainTexts.h"
#include "mainwindow/RulerParts.h"
#include "mainwindow/ToolBarParts.h"
#include "mainwindow/roder.h"
#include "platform/ProgramFolder.h"
#include "store/DictionaryRegistry.h"
#include "store/Shelf.h"
#include "store/dictools.h"
#include "widgets/RichEdit.h"
#include "widgets/VniText.h"
#include "widgets/WordListBox.h"

namespace tudien {

namespace {

// The answers laid out at once, in characters: a few long entries, whatever the size of
// the group; the first answer is always shown.
constexpr int MaxAnswerCharacters = 200'000;

constexpr std::size_t MaxSearchBytes = 255;
constexpr char EntryLinkPrefix[] = "tudien-entry:";

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// A layout that lays out nothing, for a document that is only read.
class TNoLayout : public QAbstractTextDocumentLayout {
 public:
  explicit TNoLayout(QTextDocument* doc) : QAbstractTextDocumentLayout(doc) {}
  void draw(QPainter*, const PaintContext&) override {}
  int hitTest(const QPointF&, Qt::HitTestAccuracy) const override { return -1; }
  int pageCount() const override { return 1; }
  QSizeF documentSize() const override { return {}; }
  QRectF frameBoundingRect(QTextFrame*) const override { return {}; }
  QRectF blockBoundingRect(const QTextBlock&) const override { return {}; }

 protected:
  void documentChanged(int, int, int) override {}
};

QString Names(const std::vector<std::string>& names) {
  QStringList shown;
  for (const std::string& name : names) shown << VniToQString(name);
  return shown.join(", ");
}

}  // namespace

TGroupDialog::TGroupDialog(std::vector<TGroupMember> group, QWidget* parent)
    : QDialog(parent), FGroup(std::move(group)) {
  setObjectName("GroupDialog");
  setWindowTitle(Text(GroupMenuText).remove('&').remove("..."));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  List = new QListWidget(this);
  List->setObjectName("GroupList");
  for (std::size_t i = 0; i < FGroup.size(); ++i) {
    auto* item = new QListWidgetItem(VniToQString(FGroup[i].Shown.empty() ? FGroup[i].Name : FGroup[i].Shown), List);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(FGroup[i].On ? Qt::Checked : Qt::Unchecked);
    item->setData(Qt::UserRole, static_cast<int>(i));
  }
  if (List->count() > 0) List->setCurrentRow(0);
  row->addWidget(List, 1);
  auto* buttons = new QVBoxLayout;
  UpButton = new QToolButton(this);
  UpButton->setObjectName("UpButton");
  UpButton->setText(tr("&Up"));
  DownButton = new QToolButton(this);
  DownButton->setObjectName("DownButton");
  DownButton->setText(tr("Do&wn"));
  for (QToolButton* b : {UpButton, DownButton}) {
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  row->addLayout(buttons);
  layout->addWidget(new QLabel(tr("The dictionaries that answer in the all-dictionaries mode, in this order:"), this));
  layout->addLayout(row, 1);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(box);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(UpButton, &QToolButton::clicked, this, [this] { Move(-1); });
  connect(DownButton, &QToolButton::clicked, this, [this] { Move(1); });
}

void TGroupDialog::Move(int by) {
  const int row = List->currentRow();
  const int to = row + by;
  if (row < 0 || to < 0 || to >= List->count()) return;
  QListWidgetItem* item = List->takeItem(row);
  List->insertItem(to, item);
  List->setCurrentRow(to);
}

std::vector<TGroupMember> TGroupDialog::Group() const {
  std::vector<TGroupMember> group;
  for (int row = 0; row < List->count(); ++row) {
    const QListWidgetItem* item = List->item(row);
    TGroupMember member = FGroup[static_cast<std::size_t>(item->data(Qt::UserRole).toInt())];
    member.On = item->checkState() == Qt::Checked;
    group.push_back(member);
  }
  return group;
}

TEverywhereMode::TEverywhereMode(TCDDatForm& form) : QObject(&form), FForm(form) {
  FForm.View1->addSeparator();
  FAction = FForm.View1->addAction(Text(EverywhereMenuText));
  FAction->setObjectName("Everywhere1");
  FAction->setCheckable(true);
  FAction->setShortcut(QKeySequence(Text(EverywhereShortcut)));
  const QString hint = Text(EverywhereHint);
  FAction->setStatusTip(hint.mid(hint.indexOf('|') + 1));
  FGroupAction = FForm.View1->addAction(Text(GroupMenuText));
  FGroupAction->setObjectName("DictionaryGroup1");
  connect(FAction, &QAction::triggered, this, [this](bool on) { SetOn(on); });
  FClickTimer.setSingleShot(true);
  connect(&FClickTimer, &QTimer::timeout, this, [this] {
    // The answers may have been shown again meanwhile (a loose index gathered): the
    // dictionary clicked is found by its folder.
    if (!FOn) return;
    for (std::size_t g = 0; g < FResult.Answers.size(); ++g)
      if (FResult.Answers[g].Folder == FClickedFolder && FKey == FClickedKey) {
        Open(static_cast<int>(g), FResult.Answers[g].Entries.front());
        return;
      }
  });
  connect(FGroupAction, &QAction::triggered, this, &TEverywhereMode::ChooseGroup);

  FForm.ToolBar->addSeparator();
  FButton = new QToolButton(FForm.ToolBar);
  FButton->setObjectName("EverywhereButton");
  FButton->setAutoRaise(true);
  FButton->setFixedHeight(24);
  FButton->setIcon(ToolIcon("all-dictionaries"));
  FButton->setIconSize(FForm.ToolBar->iconSize());
  FButton->setCheckable(true);
  FButton->setToolTip(hint.left(hint.indexOf('|')));
  FButton->setStatusTip(hint.mid(hint.indexOf('|') + 1));
  FForm.ToolBar->addWidget(FButton);
  connect(FButton, &QToolButton::clicked, this, [this](bool on) { SetOn(on); });

  FList = new QListWidget(FForm.Panel1);
  FList->setObjectName("EverywhereList");
  FList->setFont(FForm.WordList->font());
  FList->hide();
  auto* left = static_cast<QVBoxLayout*>(FForm.Panel1->layout());
  left->insertWidget(left->indexOf(FForm.WordList) + 1, FList, 1);
  connect(FList, &QListWidget::currentRowChanged, this, &TEverywhereMode::ShowAnswer);
  connect(FList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const int group = FList->row(item);
    if (group >= 0 && group < static_cast<int>(FResult.Answers.size()))
      Open(group, FResult.Answers[static_cast<std::size_t>(group)].Entries.front());
  });
  FList->installEventFilter(this);

  FView = new QTextBrowser(FForm.Panel3);
  FView->setObjectName("EverywhereView");
  FView->setOpenLinks(false);
  FView->setReadOnly(true);
  FView->hide();
  auto* right = static_cast<QVBoxLayout*>(FForm.Panel3->layout());
  right->insertWidget(right->indexOf(FForm.Editor) + 1, FView, 1);
  FView->installEventFilter(this);
  FView->viewport()->installEventFilter(this);

  FStatus = new QLabel(FForm.StatusBar);
  FStatus->setObjectName("EverywherePanel");
  FForm.StatusBar->addPermanentWidget(FStatus, 1);
  FStatus->hide();

  // Never shown: each entry is rendered here by the entry view's own code, then copied.
  FScratch = std::make_unique<TRichEdit>();
  FScratch->setFont(FForm.Editor->font());
  FFont = FForm.Editor->document()->defaultFont();
  // The view's documents are the view's: it outlives this object, and still uses its
  // document when the window closes with the focus in it.
  FView->setDocument(new QTextDocument(FView));
  FView->document()->setDefaultFont(FFont);
  // The scratch's text is only copied, never shown: laying it out would be wasted.
  FScratch->document()->setDocumentLayout(new TNoLayout(FScratch->document()));

  FForm.Edit1->installEventFilter(this);
  connect(FForm.Edit1, &QLineEdit::textChanged, this, [this] {
    if (FOn) SearchTextChanged();
  });
  connect(&FLooseTimer, &QTimer::timeout, this, &TEverywhereMode::BuildNextLoose);
}

TEverywhereMode::~TEverywhereMode() = default;

void TEverywhereMode::MakeLookup() {
  std::vector<search::TShelfMember> members;
  const std::string shelf = ProgramFolder();
  for (const TGroupMember& member : ReadGroup(shelf))
    if (member.On) members.push_back({member.Name, shelf + member.Folder + "/", member.Shown});
  if (FLookup) {
    const auto& old = FLookup->Members();
    const bool same = old.size() == members.size() && std::equal(old.begin(), old.end(), members.begin(), [](auto& a, auto& b) {
                        return a.Name == b.Name && a.Folder == b.Folder && a.Shown == b.Shown;
                      });
    if (same) return;
  }
  // The loose indexes of the old group go with it.
  FLookup = std::make_unique<search::TShelfLookup>(std::move(members));
}

bool TEverywhereMode::SetOn(bool on) {
  // An edit in progress is settled first: the entry view goes out of sight. The user
  // may choose to stay with it.
  if (on && !FOn && FForm.FReady && !FForm.AskSaveChanges()) on = false;
  FAction->setChecked(on);
  FButton->setChecked(on);
  if (on == FOn) return FOn;
  if (on) {
    FOn = true;
    MakeLookup();
    FForm.LooseSuggestions->TakeFirstSuggestion();
    FForm.WordList->hide();
    FForm.Ruler->hide();
    FForm.Editor->hide();
    FList->show();
    FView->show();
    FStatus->show();
    FTitleBefore = FForm.Panel4->text();
    FForm.Panel4->setText(Text(EverywhereCaption));
    FForm.setWindowTitle(Text(EverywhereCaption) + " - " +
                         VniToQString(ShownOnShelf(ProgramFolder(), FForm.FCaption)));
    FForm.StatusBar1->setText(Text(EverywhereListCaption));
    FViewCommands.clear();
    for (QAction* a : {FForm.Find1, FForm.Replace1, FForm.SearchAgain1, FForm.GotoLineNumber1, FForm.FilePrintItem,
                       FForm.miEditFont, FForm.TextColorItem, FForm.ImportAttachmen1})
      FViewCommands.emplace_back(a, a->isEnabled());
    FViewControls.clear();
    for (QWidget* w : std::initializer_list<QWidget*>{
             FForm.FontName, FForm.FontSize, FForm.UpDown1, FForm.BoldButton, FForm.ItalicButton, FForm.UnderlineButton,
             FForm.TextColorButton, FForm.LeftAlign, FForm.CenterAlign, FForm.RightAlign, FForm.BulletsButton})
      FViewControls.emplace_back(w, w->isEnabled());
    // The entry view's line and column are not what the mode shows.
    FForm.StatusPanels[0]->clear();
    DisableEntryCommands();
    SearchTextChanged();
    // The keys go to the search box, its word ready to be typed over: the entry view that
    // may have had them is out of sight.
    FForm.Edit1->setFocus(Qt::OtherFocusReason);
    FForm.Edit1->selectAll();
  } else {
    FOn = false;
    FLooseTimer.stop();
    FList->hide();
    FView->hide();
    FStatus->hide();
    FForm.WordList->show();
    FForm.Ruler->show();
    FForm.Editor->show();
    FForm.Panel4->setText(FTitleBefore);
    FForm.SetCaption(FForm.FCaption);
    FForm.UpdateWordCount();
    for (auto [action, enabled] : FViewCommands) action->setEnabled(enabled);
    for (auto [control, enabled] : FViewControls) control->setEnabled(enabled);
    FViewCommands.clear();
    FViewControls.clear();
    FForm.UpdateUndoState();
    FForm.UpdatePasteState();
    FForm.UpdateCaretStatus();
    FForm.UpdateCommandStates();
    FList->clear();
    FView->clear();
    FResult = {};
    FGroupStarts.clear();
  }
  return FOn;
}

void TEverywhereMode::DisableEntryCommands() {
  if (!FOn) return;
  for (QToolButton* b : {FForm.AddButton, FForm.DeleteButton, FForm.RenameButton, FForm.EditButton, FForm.SaveButton})
    b->setEnabled(false);
  for (QAction* a : {FForm.AddItem, FForm.DeleteItem, FForm.RenameItem, FForm.SaveItem, FForm.Undelete1,
                     FForm.RecoverData1, FForm.Exportattachments1})
    a->setEnabled(false);
  // The entry view is out of sight, and may still be open for editing: an undo, a paste
  // or a replacement would change an entry that the user does not see, and a print
  // would print it.
  for (QToolButton* b : {FForm.UndoButton, FForm.RedoButton, FForm.CutButton, FForm.CopyButton, FForm.PasteButton})
    b->setEnabled(false);
  for (QAction* a :
       {FForm.EditUndoItem, FForm.EditRedoItem, FForm.EditCutItem, FForm.EditCopyItem, FForm.EditPasteItem})
    a->setEnabled(false);
  for (auto [action, enabled] : FViewCommands) action->setEnabled(false);
  for (auto [control, enabled] : FViewControls) control->setEnabled(false);
}

void TEverywhereMode::SearchTextChanged() {
  if (!FOn) return;
  // The shelf is listed when the mode turns on, not at every key.
  if (!FLookup) MakeLookup();
  const std::optional<std::string> key = QStringToVni(FForm.Edit1->text());
  FKey = key.value_or(std::string());
  if (FKey.size() > MaxSearchBytes) FKey.resize(MaxSearchBytes);
  // Text that the one-byte code cannot hold is no dictionary's word.
  try {
    FResult = FKey.empty() ? search::TShelfResult{} : FLookup->LookUp(FKey, {.BuildLoose = false});
    Show();
  } catch (const std::bad_alloc&) {
    // No memory to show them: the mode says so and goes on with the next word.
    FResult = {};
    FLooseTimer.stop();
    FStatus->setText(Text(EverywhereNoMemoryText));
    return;
  }
  if (!FResult.LooseNotReady.empty()) FLooseTimer.start(0);
}

void TEverywhereMode::BuildNextLoose() {
  const auto& members = FLookup->Members();
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (std::find(FResult.LooseNotReady.begin(), FResult.LooseNotReady.end(), members[i].Name) ==
        FResult.LooseNotReady.end())
      continue;
    if (FLookup->LooseReady(i)) continue;
    // One a turn: typing goes on between them. One without the memory for it answers
    // without loose matches.
    if (!FLookup->BuildLoose(i)) std::erase(FResult.LooseNotReady, members[i].Name);
    return;
  }
  FLooseTimer.stop();
  const int row = FList->currentRow();
  const int scroll = FView->verticalScrollBar()->value();
  SearchTextChanged();
  if (row >= 0 && row < FList->count()) FList->setCurrentRow(row);
  FView->verticalScrollBar()->setValue(scroll);
}

void TEverywhereMode::Show() {
  FList->clear();
  FGroupStarts.clear();
  // Built apart and then shown: a document on screen would lay itself out again at
  // every insertion.
  // A child of the view, not of its text control, which would delete it on the next
  // setDocument: deleted here instead.
  auto* doc = new QTextDocument(FView);
  doc->setDefaultFont(FFont);
  QTextCursor cursor(doc);
  QTextCharFormat plain;
  QTextCharFormat note;
  note.setForeground(Qt::darkGray);
  note.setFontItalic(true);
  bool first = true;
  auto block = [&](const QTextCharFormat& format) {
    if (!first) cursor.insertBlock(QTextBlockFormat(), format);
    first = false;
    cursor.setCharFormat(format);
  };
  const int asked = FLookup ? static_cast<int>(FLookup->Members().size()) : 0;
  const int answered = static_cast<int>(FResult.Answers.size());
  FStatus->setText(Text(EverywhereStatusFormat).arg(answered).arg(asked));
  if (asked == 0) {
    block(note);
    cursor.insertText(Text(EverywhereEmptyGroup));
  } else if (FKey.empty() && FForm.Edit1->text().isEmpty()) {
    block(note);
    cursor.insertText(Text(EverywhereTypeText));
  } else if (FResult.Answers.empty() && FResult.LooseNotReady.empty()) {
    block(note);
    cursor.insertText(Text(EverywhereNothingFormat).arg(ShownShort(FForm.Edit1->text())));
  }
  if (!FResult.SkippedLocked.empty()) {
    block(note);
    cursor.insertText(Text(EverywhereLockedFormat).arg(Names(FResult.SkippedLocked)));
  }
  if (!FResult.Unreadable.empty()) {
    block(note);
    cursor.insertText(Text(EverywhereUnreadableFormat).arg(Names(FResult.Unreadable)));
  }
  if (!FResult.LooseNotReady.empty()) {
    block(note);
    cursor.insertText(Text(EverywhereWaitingFormat).arg(Names(FResult.LooseNotReady)));
  }
  QTextCharFormat heading;
  heading.setFontWeight(QFont::Bold);
  heading.setForeground(Qt::blue);
  QTextBlockFormat headingBlock;
  headingBlock.setBackground(QColor(224, 224, 224));
  headingBlock.setTopMargin(first ? 0 : 8);
  QTextCharFormat link;
  link.setAnchor(true);
  link.setForeground(Qt::darkBlue);
  link.setFontUnderline(true);
  for (std::size_t g = 0; g < FResult.Answers.size(); ++g) {
    const search::TShelfAnswer& answer = FResult.Answers[g];
    TDictionary& dict = *answer.Dictionary;
    if (!first) cursor.insertBlock(headingBlock, heading);
    else cursor.setBlockFormat(headingBlock);
    first = false;
    FGroupStarts.push_back(cursor.position());
    const QString name = VniToQString(answer.Shown);
    cursor.insertText(name, heading);
    const char* firstWord = dict.ReadWord(answer.Entries.front());
    const QString shownWord = firstWord ? VniToQString(firstWord) : QString();
    if (!answer.Exact) {
      cursor.insertText(" \u2014 " + Text(EverywhereLooseHeading), note);
      cursor.insertBlock(QTextBlockFormat(), plain);
      for (std::size_t k = 0; k < answer.Entries.size(); ++k) {
        const char* word = dict.ReadWord(answer.Entries[k]);
        if (k > 0) cursor.insertText(", ", plain);
        link.setAnchorHref(QString("%1%2:%3").arg(EntryLinkPrefix).arg(g).arg(k));
        cursor.insertText(word ? VniToQString(word) : QString("?"), link);
      }
    }
    auto* item = new QListWidgetItem(name + " \u2014 " + shownWord, FList);
    if (!answer.Exact) item->setForeground(Qt::darkGray);
    cursor.insertBlock(QTextBlockFormat(), plain);
    // A group of hundreds of dictionaries would hold hundreds of entries laid out at
    // once: past the budget a group shows its heading, and its entry opens from there.
    if (doc->characterCount() > MaxAnswerCharacters) {
      cursor.insertText(Text(EverywhereNotShownText), note);
      continue;
    }
    // The first entry as the entry view shows it, or why it cannot be.
    const QString why = ShowAnswerText(*FScratch, dict, answer.Entries.front());
    if (FLookup) FLookup->Trim();
    if (!why.isEmpty()) {
      cursor.insertText(why, note);
      continue;
    }
    const int from = cursor.position();
    cursor.insertFragment(QTextDocumentFragment(FScratch->document()));
    FScratch->clear();
    ShowWordLinks(*doc, from, cursor.position());
  }
  FGroupStarts.push_back(cursor.position() + 1);
  // Laid out once, as a whole.
  QTextDocument* before = FView->document();
  FView->setDocument(doc);
  delete before;
  if (FList->count() > 0) {
    // Enter takes the first dictionary that has the word itself, else the first.
    const auto exact = std::find_if(FResult.Answers.begin(), FResult.Answers.end(),
                                    [](const search::TShelfAnswer& a) { return a.Exact; });
    QSignalBlocker quiet(FList);
    FList->setCurrentRow(exact == FResult.Answers.end() ? 0 : static_cast<int>(exact - FResult.Answers.begin()));
  }
  FView->verticalScrollBar()->setValue(0);
}

int TEverywhereMode::GroupAt(int position) const {
  if (FGroupStarts.size() < 2 || position < FGroupStarts.front()) return -1;
  const auto after = std::upper_bound(FGroupStarts.begin(), FGroupStarts.end(), position);
  const int group = static_cast<int>(after - FGroupStarts.begin()) - 1;
  return group < static_cast<int>(FResult.Answers.size()) ? group : -1;
}

void TEverywhereMode::ShowAnswer(int group) {
  if (group < 0 || group + 1 >= static_cast<int>(FGroupStarts.size())) return;
  // The group's heading at the top of the view.
  QTextCursor at(FView->document());
  at.setPosition(FGroupStarts[static_cast<std::size_t>(group)]);
  FView->verticalScrollBar()->setValue(FView->verticalScrollBar()->value() + FView->cursorRect(at).top());
  FView->setTextCursor(at);
}

void TEverywhereMode::OpenChosen() {
  const int row = FList->currentRow();
  if (row >= 0 && row < static_cast<int>(FResult.Answers.size()))
    Open(row, FResult.Answers[static_cast<std::size_t>(row)].Entries.front());
}

void TEverywhereMode::Open(int group, int entry) {
  if (group < 0 || group >= static_cast<int>(FResult.Answers.size())) return;
  const search::TShelfAnswer answer = FResult.Answers[static_cast<std::size_t>(group)];
  const char* read = answer.Dictionary->ReadWord(entry);
  if (!read) return;
  const std::string word = read;
  // Back comes to these answers again.
  FForm.NoteShownEverywhere();
  SetOn(false);
  const std::string folder = TDictionaryRegistry::CanonicalFolder(answer.Folder);
  if (!FForm.FSession->Access() || TDictionaryRegistry::CanonicalFolder(FForm.FSession->Folder()) != folder)
    FForm.SwitchToDictionary(answer.Name);
  if (!FForm.FSession->Access() || TDictionaryRegistry::CanonicalFolder(FForm.FSession->Folder()) != folder) return;
  // By its word: the entry may have moved since the lookup.
  bool found = false;
  const int index = FindWord(word, found);
  if (!found) return;
  {
    QSignalBlocker quiet(FForm.Edit1);
    FForm.Edit1->setText(VniToQString(word));
  }
  {
    TClickDetached quiet(*FForm.WordList);
    FForm.WordList->SetItemIndex(index);
  }
  FForm.WordListClick(FForm.WordList);
}

bool TEverywhereMode::eventFilter(QObject* watched, QEvent* event) {
  if (!FOn) return QObject::eventFilter(watched, event);
  const bool enter = event->type() == QEvent::KeyPress &&
                     (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
  if (watched == FForm.Edit1 && event->type() == QEvent::KeyPress) {
    // Down and Up in the search box choose the group that Enter opens.
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key != Qt::Key_Down && key != Qt::Key_Up) || FList->count() == 0) return false;
    FList->setCurrentRow(std::clamp(FList->currentRow() + (key == Qt::Key_Down ? 1 : -1), 0, FList->count() - 1));
    return true;
  }
  if (watched == FList && enter) {
    OpenChosen();
    return true;
  }
  if (watched == FView && enter) {
    int group = GroupAt(FView->textCursor().position());
    if (group < 0) group = FList->currentRow();
    if (group >= 0 && group < static_cast<int>(FResult.Answers.size()))
      Open(group, FResult.Answers[static_cast<std::size_t>(group)].Entries.front());
    return true;
  }
  if (watched != FView->viewport()) return QObject::eventFilter(watched, event);
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
    return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
    FPressedAt = mouse->position().toPoint();
  } else if (event->type() == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton) {
    FClickTimer.stop();
    FAfterDoubleClick = true;
    LookUpWordAt(mouse->position().toPoint());
    return false;
  } else if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
    if (std::exchange(FAfterDoubleClick, false)) return false;
    const QPoint at = mouse->position().toPoint();
    // A drag selects text to copy; only a click opens.
    if ((at - FPressedAt).manhattanLength() > 4) return false;
    const QString anchor = FView->anchorAt(at);
    if (const std::optional<std::string> linked = formats::WordOfLink(anchor.toStdString())) {
      const QString word = QString::fromStdString(*linked);
      QTimer::singleShot(0, this, [this, word] {
        if (!FOn) return;
        // The answers left are a place for Back to come to.
        FForm.NoteShownEverywhere();
        FForm.LookUpEverywhere(word);
      });
      return false;
    }
    if (anchor.startsWith(EntryLinkPrefix)) {
      const QStringList parts = anchor.mid(static_cast<int>(std::strlen(EntryLinkPrefix))).split(':');
      const int group = parts.value(0).toInt(), k = parts.value(1).toInt();
      if (group >= 0 && group < static_cast<int>(FResult.Answers.size()) && k >= 0 &&
          k < static_cast<int>(FResult.Answers[static_cast<std::size_t>(group)].Entries.size())) {
        Open(group, FResult.Answers[static_cast<std::size_t>(group)].Entries[static_cast<std::size_t>(k)]);
        return true;
      }
    }
    // Only a click on a group's heading opens it: one in its text places the caret or
    // ends a selection, as in any text.
    const int position = FView->cursorForPosition(at).position();
    const int group = GroupAt(position);
    const QTextDocument* document = FView->document();
    if (group >= 0 &&
        document->findBlock(position) == document->findBlock(FGroupStarts[static_cast<std::size_t>(group)])) {
      FClickedFolder = FResult.Answers[static_cast<std::size_t>(group)].Folder;
      FClickedKey = FKey;
      FClickTimer.start(QApplication::doubleClickInterval());
      return false;
    }
  }
  return false;
}

void TEverywhereMode::LookUpWordAt(const QPoint& at) {
  QTextCursor cursor = FView->cursorForPosition(at);
  cursor.select(QTextCursor::WordUnderCursor);
  const QString word = cursor.selectedText().trimmed();
  if (word.isEmpty()) return;
  // After the click is done with: the view's text is about to be replaced.
  QTimer::singleShot(0, this, [this, word] {
    if (!FOn) return;
    // The answers left are a place for Back to come to.
    FForm.NoteShownEverywhere();
    FForm.LookUpEverywhere(word);
  });
}

void TEverywhereMode::ChooseGroup() {
  TGroupDialog dialog(ReadGroup(ProgramFolder()), &FForm);
  if (dialog.exec() != QDialog::Accepted) return;
  if (!WriteGroup(dialog.Group())) {
    FForm.StatusBar->showMessage(Text(GroupNotKeptText));
    return;
  }
  if (!FOn) return;
  MakeLookup();
  SearchTextChanged();
}

void TCDDatForm::LookUpEverywhere(const QString& word) {
  if (!Everywhere->SetOn(true)) return;
  if (Edit1->text() == word)
    Everywhere->SearchTextChanged();
  else
    Edit1->setText(word);
  Edit1->setFocus(Qt::OtherFocusReason);
  Edit1->selectAll();
  NoteShownEverywhere();
}

bool TCDDatForm::EverywhereMode() const { return Everywhere && Everywhere->IsOn(); }

}  // namespace tudien
