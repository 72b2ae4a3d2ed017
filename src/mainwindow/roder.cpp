#include "mainwindow/roder.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStaticText>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "dialogs/AboutForm.h"
#include "dialogs/Help.h"
#include "dialogs/MyDialog.h"
#include "dialogs/PasswordPromptf.h"
#include "dialogs/gotoLine.h"
#include "dialogs/undelform.h"
#include "formats/WordLinks.h"
#include "mainwindow/DataIndex.h"
#include "mainwindow/DictionarySession.h"
#include "mainwindow/EverywhereMode.h"
#include "mainwindow/Fntcblst.h"
#include "mainwindow/History.h"
#include "mainwindow/LooseSuggestions.h"
#include "mainwindow/MainTexts.h"
#include "mainwindow/RulerParts.h"
#include "mainwindow/ToolBarParts.h"
#include "mainwindow/onlyInstance.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "search/SearchScan.h"
#include "store/StoreConstants.h"
#include "store/DictionaryRegistry.h"
#include "store/Shelf.h"
#include "store/dictools.h"
#include "vietnamese/Collation.h"
#include "widgets/FontsFolder.h"
#include "widgets/QDKeyboard.h"
#include "widgets/RichEdit.h"
#include "widgets/ScreenFit.h"
#include "widgets/VniText.h"
#include "widgets/WordListBox.h"

namespace tudien {
namespace {

constexpr int MaxSearchBytes = 255;

QString Quoted(const QString& s) { return "\"" + s + "\""; }

// "Short|Long" hints: the short part is the tool tip, the long one the status text.
void SetHint(QWidget* w, const QString& hint) {
  int bar = hint.indexOf('|');
  w->setToolTip(bar < 0 ? hint : hint.left(bar));
  w->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

// The key of a disabled command reaches the focused control as a plain key press, and
// with Alt an edit would type its letter. Such a key types nothing and beeps.
class TDisabledShortcutGuard : public QObject {
 public:
  explicit TDisabledShortcutGuard(QWidget* window) : QObject(window), FWindow(window) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    if (static_cast<QWidget*>(watched)->window() != FWindow) return false;
    const auto* key = static_cast<QKeyEvent*>(e);
    // Only a key that would type: Ctrl keys, function keys and the like type nothing,
    // and the control may want them for itself (Ctrl+C in the search box).
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isPrint()) return false;
    const QKeySequence pressed(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
    for (const QAction* a : FWindow->findChildren<QAction*>()) {
      if (!a->isEnabled() && !a->shortcut().isEmpty() && a->shortcut() == pressed) {
        QApplication::beep();
        return true;
      }
    }
    return false;
  }

 private:
  QWidget* FWindow;
};

QAction* AddAction(QMenu* menu, const QString& objectName, const QString& caption, const QKeySequence& shortcut = {},
                   const QString& hint = {}) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(objectName);
  if (!shortcut.isEmpty()) a->setShortcut(shortcut);
  if (!hint.isEmpty()) a->setStatusTip(hint);
  return a;
}

}  // namespace

QColor TCDDatForm::ListSelectionColor() { return QColor(115, 132, 115); }

QImage MakeAttachMark() {
  // A paper clip, 10 x 15, on a key colour that its bottom-left pixel carries.
  const QColor key(255, 0, 255);
  QImage image(10, 15, QImage::Format_RGB32);
  image.fill(key);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(QColor(64, 64, 64), 1));
  p.drawLine(2, 3, 2, 11);
  p.drawLine(2, 11, 4, 13);
  p.drawLine(4, 13, 6, 11);
  p.drawLine(6, 11, 6, 2);
  p.drawLine(6, 2, 4, 0);
  p.drawLine(4, 0, 2, 2);
  p.drawLine(4, 3, 4, 10);
  p.end();
  image.setPixelColor(0, 14, key);
  return image;
}

TCDDatForm::TCDDatForm(QWidget* parent) : QMainWindow(parent) {
  setObjectName("RODerForm");
  QFont font("Vietnam");
  font.setPixelSize(11);
  setFont(font);
  setGeometry(DesignedLeft, DesignedTop, DesignedWidth, DesignedHeight);
  KeepWindowsOnScreen();
  KeepKeyboardInWindows();
  FSession = std::make_unique<TDictionarySession>(std::string());  // none until one opens
  QDKeyboard1 = new TQDKeyboard(this);
  QDKeyboard1->setObjectName("QDKeyboard1");
  BuildMenus();
  BuildToolBar();
  BuildPanes();
  Everywhere = new TEverywhereMode(*this);
  // The guard runs while the window is built, before the dictionary is opened.
  OnlyInstance1 = new TOnlyInstance(this);
  connect(OnlyInstance1, &TOnlyInstance::RaiseRequested, this, &TCDDatForm::RaiseFromOtherStart);
  SetUpOutsideLookup();
  FormCreate();
}

TCDDatForm::~TCDDatForm() {
  // The controls are destroyed only after this body, when the window's own parts are
  // gone: what watches them for the window must not see their last events.
  delete LooseSuggestions;
  LooseSuggestions = nullptr;
  delete Everywhere;
  Everywhere = nullptr;
  disconnect(qApp, nullptr, this, nullptr);
  // Closing the window moves the focus, and a control losing it still signals (the size
  // box's editingFinished): none of them may reach the window's slots from here on.
  for (QObject* child : findChildren<QObject*>()) disconnect(child, nullptr, this, nullptr);
  SetUndeleteTextLoader({});
  SetLockWaitHandler({});
}

void TCDDatForm::SetCaption(const std::string& name) {
  FCaption = name;
  // The name the dictionary was made with, which its folder may hold only in part.
  setWindowTitle(VniToQString(name.empty() ? name : ShownOnShelf(ProgramFolder(), name)));
}

void TCDDatForm::BuildMenus() {
  ToolsMenu = menuBar()->addMenu(tr("&Tools"));
  ToolsMenu->setObjectName("ToolsMenu");
  AddItem = AddAction(ToolsMenu, "AddItem", tr("&Add"), QKeySequence("Alt+A"), tr("Create a new file"));
  DeleteItem = AddAction(ToolsMenu, "DeleteItem", tr("&Delete"), QKeySequence("Alt+D"), tr("Open an existing file"));
  Undelete1 = AddAction(ToolsMenu, "Undelete1", tr("&Undelete"), QKeySequence("Alt+U"));
  RenameItem = AddAction(ToolsMenu, "RenameItem", tr("&Rename"), QKeySequence("Alt+R"));
  SaveItem = AddAction(ToolsMenu, "SaveItem", tr("&Save"), QKeySequence("Alt+S"), tr("Save current file"));
  RecoverData1 = AddAction(ToolsMenu, "RecoverData1", tr("&Original restore"));
  ToolsMenu->addSeparator();
  ImportAttachmen1 = AddAction(ToolsMenu, "ImportAttachmen1", tr("A&ttachment"));
  Exportattachments1 = AddAction(ToolsMenu, "Exportattachments1", tr("Save attach&ment"));
  ToolsMenu->addSeparator();
  Changepassword1 = AddAction(ToolsMenu, "Changepassword1", tr("Change &password"));
  OpenDictionary1 = AddAction(ToolsMenu, "OpenDictionary1", tr("Di&ctionary..."), QKeySequence(Qt::Key_F3));
  ImportDictionary1 = AddAction(ToolsMenu, "ImportDictionary1", tr("&Import dictionary file..."));
  connect(ImportDictionary1, &QAction::triggered, this, &TCDDatForm::ImportDictionary1Click);
  Keyboard2 = ToolsMenu->addMenu(tr("&Keyboard"));
  Keyboard2->setObjectName("Keyboard2");
  Enabled1 = AddAction(Keyboard2, "Enabled1", tr("&Enabled"));
  VNI1byte1 = AddAction(Keyboard2, "VNI1byte1", tr("VNI &1 byte"));
  VNI2bytes1 = AddAction(Keyboard2, "VNI2bytes1", tr("VNI &2 bytes"));
  for (QAction* a : {Enabled1, VNI1byte1, VNI2bytes1}) a->setCheckable(true);
  FilePrintItem = AddAction(ToolsMenu, "FilePrintItem", tr("Pri&nt"), {}, tr("Print current file"));
  ToolsMenu->addSeparator();
  FileExitItem = AddAction(ToolsMenu, "FileExitItem", tr("E&xit"), QKeySequence("Alt+X"), tr("Exit this application"));
  connect(ToolsMenu, &QMenu::aboutToShow, this, &TCDDatForm::ToolsMenuClick);
  connect(FileExitItem, &QAction::triggered, this, &TCDDatForm::FileExit);

  EditMenu = menuBar()->addMenu(tr("&Edit"));
  EditMenu->setObjectName("EditMenu");
  EditUndoItem = AddAction(EditMenu, "EditUndoItem", tr("&Undo"), QKeySequence("Ctrl+Z"), tr("Undo the last action"));
  EditRedoItem = AddAction(EditMenu, "EditRedoItem", tr("&Redo"), {}, tr("Redo the last undone action"));
  EditRedoItem->setShortcuts({QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")});
  EditMenu->addSeparator();
  EditCutItem = AddAction(EditMenu, "EditCutItem", tr("Cu&t"), QKeySequence("Ctrl+X"), tr("Delete selected item"));
  EditCopyItem =
      AddAction(EditMenu, "EditCopyItem", tr("&Copy"), QKeySequence("Ctrl+C"), tr("Copy selected item to clipboard"));
  EditPasteItem =
      AddAction(EditMenu, "EditPasteItem", tr("&Paste"), QKeySequence("Ctrl+V"), tr("Paste contents of clipboard"));
  EditMenu->addSeparator();
  miEditFont = AddAction(EditMenu, "miEditFont", tr("&Font..."), QKeySequence("Alt+F"));
  TextColorItem = AddAction(EditMenu, "TextColorItem", tr("Text co&lor..."), {}, tr("Color of the selected text"));

  Search1 = menuBar()->addMenu(tr("&Lookup"));
  Search1->setObjectName("Search1");
  Find1 = AddAction(Search1, "Find1", tr("&Find ..."), QKeySequence(Qt::Key_F7));
  Replace1 = AddAction(Search1, "Replace1", tr("&Replace ..."), QKeySequence(Qt::Key_F4));
  SearchAgain1 = AddAction(Search1, "SearchAgain1", tr("&Search Again ..."), QKeySequence("Alt+F7"));
  GotoLineNumber1 = AddAction(Search1, "GotoLineNumber1", tr("&Go to Line Number ..."), QKeySequence(Qt::Key_F9));
  Search1->addSeparator();
  BuildHistoryMenu();
  Search1->addSeparator();
  SelectWords1 = AddAction(Search1, "SelectWords1", tr("Select Words..."), QKeySequence("Ctrl+L"));

  View1 = menuBar()->addMenu(tr("&View"));
  View1->setObjectName("View1");
  SearchTextEdit1 = AddAction(View1, "SearchTextEdit1", tr("&Search text edit .."));
  Wordlist1 = AddAction(View1, "Wordlist1", tr("&Word list"), QKeySequence("Alt+W"));
  View1->addSeparator();
  ToolsBar1 = AddAction(View1, "ToolsBar1", tr("Tools &bar"), QKeySequence("Alt+B"));
  // Checkable: the toolkit toggles the tick before the handler runs, and the handler
  // follows it. The tool bar's tick tells whether the bar shows, from the start.
  for (QAction* a : {SearchTextEdit1, Wordlist1, ToolsBar1}) a->setCheckable(true);
  Wordlist1->setChecked(true);
  ToolsBar1->setChecked(true);
  connect(View1, &QMenu::aboutToShow, this, &TCDDatForm::View1Click);
  connect(Wordlist1, &QAction::triggered, this, &TCDDatForm::Wordlist1Click);
  connect(SearchTextEdit1, &QAction::triggered, this, &TCDDatForm::SearchTextEdit1Click);
  connect(ToolsBar1, &QAction::triggered, this, &TCDDatForm::ToolsBar1Click);
  View1->addSeparator();
  FormattedText1 = AddAction(View1, "FormattedText1", tr("&Formatted marked text"), QKeySequence(),
                             tr("Show the lines of plain text with their marks (*, -, /) as headings, bullets and"
                                " indents, for this dictionary"));
  FormattedText1->setCheckable(true);
  connect(FormattedText1, &QAction::triggered, this, &TCDDatForm::FormattedText1Click);

  HelpMenu = menuBar()->addMenu(tr("Hel&p"));
  HelpMenu->setObjectName("HelpMenu");
  HelpContentsItem =
      AddAction(HelpMenu, "HelpContentsItem", tr("&Contents"), QKeySequence::HelpContents,
                tr("Display the help contents screen"));
  HelpSearchItem =
      AddAction(HelpMenu, "HelpSearchItem", tr("&Search for Help On..."), QKeySequence("Shift+F1"),
                tr("Search help file for a topic"));
  HelpHowToUseItem =
      AddAction(HelpMenu, "HelpHowToUseItem", tr("&How to Use Help"), QKeySequence("Ctrl+F1"),
                tr("Help on using the help system"));
  HelpAboutItem =
      AddAction(HelpMenu, "HelpAboutItem", tr("&About..."), QKeySequence(Qt::Key_F2), tr("Show program information"));
  connect(HelpContentsItem, &QAction::triggered, this, [this] { ShowHelpContents(this); });
  connect(HelpSearchItem, &QAction::triggered, this, [this] { ShowHelpSearch(this); });
  connect(HelpHowToUseItem, &QAction::triggered, this, [this] { ShowHelpHowToUse(this); });
  connect(HelpAboutItem, &QAction::triggered, this, &TCDDatForm::HelpAbout);
}

void TCDDatForm::BuildToolBar() {
  // The rows wrap, so that the designed window shows every button; the icons are the
  // program's own, so that no desktop theme can make Copy look like a folder.
  ToolBar = new TWrapToolBar(tr("Tools"), this);
  addToolBar(ToolBar);
  ToolBar->setObjectName("ToolBar");
  ToolBar->setMovable(false);
  ToolBar->setIconSize(QSize(16, 16));
  BuildHistoryButtons();
  auto button = [this](const char* name, const char* icon, const QString& hint) {
    auto* b = new QToolButton(ToolBar);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setFixedHeight(24);
    b->setIcon(ToolIcon(icon));
    SetHint(b, hint);
    ToolBar->addWidget(b);
    return b;
  };
  AddButton = button("AddButton", "entry-add", tr("Add new entry"));
  DeleteButton = button("DeleteButton", "entry-delete", tr("Delete entry"));
  RenameButton = button("RenameButton", "entry-rename", tr("Rename entry"));
  EditButton = button("EditButton", "edit-mode", tr("Edit mode (F8)"));
  EditButton->setCheckable(true);
  // The definition is read-only until this is pressed: the keyboard must reach it too.
  auto* editKey = new QAction(this);
  editKey->setObjectName("EditModeKey");
  editKey->setShortcut(QKeySequence(Qt::Key_F8));
  addAction(editKey);
  connect(editKey, &QAction::triggered, this, [this] {
    if (EditButton->isEnabled()) EditButton->click();  // with the tool bar hidden too
  });
  ToolBar->addSeparator();
  SaveButton = button("SaveButton", "save", tr("Save|Save current file"));
  ToolBar->addSeparator();
  KeyButton = button("KeyButton", "keyboard", tr("Vietnamese Keyboard"));
  KeyButton->setCheckable(true);
  ChrSetButton = button("ChrSetButton", "charset", tr("VNI 1 byte|Vietnamese character sets"));
  ToolBar->addSeparator();
  UndoButton = button("UndoButton", "undo", tr("Undo|Undo the last action"));
  UndoButton->setEnabled(false);
  RedoButton = button("RedoButton", "redo", tr("Redo|Redo the last undone action"));
  RedoButton->setEnabled(false);
  CutButton = button("CutButton", "cut", tr("Cut|Delete selected item"));
  CopyButton = button("CopyButton", "copy", tr("Copy|Copy selected item to clipboard"));
  PasteButton = button("PasteButton", "paste", tr("Paste|Paste contents of clipboard"));
  ToolBar->addSeparator();
  BuildFormatBar();
  // The paragraph buttons take their pictures from the same set.
  const std::pair<QToolButton*, const char*> paragraphIcons[] = {
      {LeftAlign, "align-left"}, {CenterAlign, "align-center"}, {RightAlign, "align-right"}, {BulletsButton, "bullets"}};
  for (const auto& [b, icon] : paragraphIcons) b->setIcon(ToolIcon(icon));
  for (QToolButton* b : ToolBar->findChildren<QToolButton*>()) b->setIconSize(ToolBar->iconSize());
}

void TCDDatForm::BuildPanes() {
  Splitter1 = new QSplitter(Qt::Horizontal, this);
  Splitter1->setObjectName("Splitter1");
  Splitter1->setHandleWidth(2);
  Splitter1->setChildrenCollapsible(false);
  setCentralWidget(Splitter1);

  Panel1 = new QWidget(Splitter1);
  Panel1->setObjectName("Panel1");
  auto* left = new QVBoxLayout(Panel1);
  left->setContentsMargins(0, 0, 0, 0);
  left->setSpacing(0);
  Panel2 = new QWidget(Panel1);
  Panel2->setObjectName("Panel2");
  Panel2->setFixedHeight(54);
  Panel2->installEventFilter(this);
  Label1 = new QLabel(tr("Searc&h Text :"), Panel2);
  Label1->setObjectName("Label1");
  Label1->move(4, 6);
  Edit1 = new QLineEdit(Panel2);
  Edit1->setObjectName("Edit1");
  QFont searchFont("Vietnam");
  searchFont.setPixelSize(13);
  Edit1->setFont(searchFont);
  Edit1->setGeometry(1, 25, 180, 24);
  Label1->setBuddy(Edit1);
  RestrictToVni(Edit1);
  connect(Edit1, &QLineEdit::textChanged, this, &TCDDatForm::Edit1Change);
  connect(Edit1, &QLineEdit::returnPressed, this, &TCDDatForm::Edit1KeyPress);
  LooseSuggestions = new TLooseSuggestions(*this);
  left->addWidget(Panel2);

  WordList = new TVirtualListBox(Panel1);
  WordList->setObjectName("WordList");
  QFont listFont("Vietnam");
  listFont.setPixelSize(13);
  WordList->setFont(listFont);
  WordList->SetRowHeight(18);
  WordList->OnGetItem = [](int index) {
    const char* word = ReadWord(index);
    return word ? VniToQString(word) : QString();
  };
  WordList->OnDrawItem = [this](QPainter& p, int index, const QString& text, const QRect& rect) {
    WordListDrawItem(p, index, text, rect);
  };
  WordList->OnCharToItem = [this](QChar c) { return WordListCharToItem(c); };
  WordList->OnClick = [this] { WordListClick(WordList); };
  WordList->OnMouseMove = [this](const QPoint& pos) { WordsListMouseMove(pos); };
  WordList->viewport()->installEventFilter(this);  // the hover hint ends when the mouse leaves
  left->addWidget(WordList, 1);
  StatusBar1 = new QLabel(Panel1);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setAlignment(Qt::AlignCenter);
  StatusBar1->setFrameShape(QFrame::Panel);
  StatusBar1->setFrameShadow(QFrame::Sunken);
  left->addWidget(StatusBar1);

  Panel3 = new QWidget(Splitter1);
  Panel3->setObjectName("Panel3");
  auto* right = new QVBoxLayout(Panel3);
  right->setContentsMargins(0, 0, 0, 0);
  right->setSpacing(0);
  Panel4 = new QLabel(Panel3);
  Panel4->setObjectName("Panel4");
  Panel4->setFixedHeight(23);
  Panel4->setAutoFillBackground(true);
  QPalette titlePalette = Panel4->palette();
  titlePalette.setColor(QPalette::Window, QColor(192, 192, 192));
  titlePalette.setColor(QPalette::WindowText, Qt::blue);
  Panel4->setPalette(titlePalette);
  QFont titleFont("Hue");
  titleFont.setPixelSize(17);
  titleFont.setBold(true);
  Panel4->setFont(titleFont);
  Panel4->setAlignment(Qt::AlignCenter);
  Panel4->setTextFormat(Qt::PlainText);
  right->addWidget(Panel4);
  BuildRuler();
  right->addWidget(Ruler);
  Editor = new TRichEdit(Panel3);
  Editor->setObjectName("Editor");
  // A definition is read until Edit mode is pressed: a reader's keys change nothing.
  Editor->setReadOnly(true);
  // In points, as rich text gives sizes: imported rich text looks like plain entries.
  QFont editorFont(QString::fromLatin1(rtf::DefaultEntryFont));
  editorFont.setPointSize(rtf::DefaultEntryHalfPoints / 2);
  Editor->setFont(editorFont);
  Editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  right->addWidget(Editor, 1);
  StatusBar = new QStatusBar(Panel3);
  StatusBar->setObjectName("StatusBar");
  StatusBar->setSizeGripEnabled(false);
  const int widths[3] = {120, 60, 50};
  // The caret's line and column (or the search box's label), the modified mark, a spare.
  const char* panelNames[3] = {"CaretPanel", "ModifiedPanel", "SparePanel"};
  for (int i = 0; i < 3; ++i) {
    StatusPanels[i] = new QLabel(StatusBar);
    StatusPanels[i]->setObjectName(panelNames[i]);
    StatusPanels[i]->setFixedWidth(widths[i]);
    StatusBar->addWidget(StatusPanels[i]);
  }
  StatusPanels[1]->setAlignment(Qt::AlignCenter);
  right->addWidget(StatusBar);

  Splitter1->addWidget(Panel1);
  Splitter1->addWidget(Panel3);
  Splitter1->setStretchFactor(1, 1);
  connect(Splitter1, &QSplitter::splitterMoved, this, &TCDDatForm::Splitter1Moved);

  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TCDDatForm::UpdatePasteState);
  setFocusProxy(Edit1);
  ConnectEditor();
  ConnectCommands();
}

void TCDDatForm::ConnectCommands() {
  connect(AddItem, &QAction::triggered, this, &TCDDatForm::AddButtonClick);
  connect(AddButton, &QToolButton::clicked, this, &TCDDatForm::AddButtonClick);
  connect(DeleteItem, &QAction::triggered, this, &TCDDatForm::DeleteButtonClick);
  connect(DeleteButton, &QToolButton::clicked, this, &TCDDatForm::DeleteButtonClick);
  connect(RenameItem, &QAction::triggered, this, &TCDDatForm::RenameButtonClick);
  connect(RenameButton, &QToolButton::clicked, this, &TCDDatForm::RenameButtonClick);
  connect(Undelete1, &QAction::triggered, this, &TCDDatForm::Undelete1Click);
  connect(RecoverData1, &QAction::triggered, this, &TCDDatForm::RecoverData1Click);
  connect(ImportAttachmen1, &QAction::triggered, this, &TCDDatForm::ImportAttachmen1Click);
  connect(Exportattachments1, &QAction::triggered, this, &TCDDatForm::Exportattachments1Click);
  connect(Changepassword1, &QAction::triggered, this, &TCDDatForm::Changepassword1Click);
  connect(OpenDictionary1, &QAction::triggered, this, &TCDDatForm::OpenDictionary1Click);
  connect(SelectWords1, &QAction::triggered, this, &TCDDatForm::Selectwords1Click);
  // Told after the control's own focus event, which thus still sees the control before.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now && now->window() == this && !qobject_cast<QMenuBar*>(now)) FFocusControl = now;
  });
  // The tool bar's own context menu hides it too; the tick follows.
  connect(ToolBar, &QToolBar::visibilityChanged, ToolsBar1, &QAction::setChecked);
  new TDisabledShortcutGuard(this);
  ConnectHistory();
}

void TCDDatForm::ConnectEditor() {
  connect(Editor, &QTextEdit::textChanged, this, &TCDDatForm::EditorChange);
  connect(Editor->document(), &QTextDocument::undoAvailable, this, &TCDDatForm::UpdateUndoState);
  connect(Editor->document(), &QTextDocument::modificationChanged, this, &TCDDatForm::EditorChange);
  connect(Editor, &QTextEdit::cursorPositionChanged, this, &TCDDatForm::SelectionChange);
  connect(Editor, &QTextEdit::selectionChanged, this, &TCDDatForm::SelectionChange);
  connect(Editor, &QTextEdit::currentCharFormatChanged, this, &TCDDatForm::SelectionChange);  // undo too
  Editor->installEventFilter(this);
  connect(SaveItem, &QAction::triggered, this, &TCDDatForm::SaveButtonClick);
  connect(SaveButton, &QToolButton::clicked, this, &TCDDatForm::SaveButtonClick);
  connect(EditButton, &QToolButton::clicked, this, &TCDDatForm::EditButtonClick);
  connect(EditUndoItem, &QAction::triggered, this, &TCDDatForm::EditUndo);
  connect(UndoButton, &QToolButton::clicked, this, &TCDDatForm::EditUndo);
  connect(EditRedoItem, &QAction::triggered, this, &TCDDatForm::EditRedo);
  connect(RedoButton, &QToolButton::clicked, this, &TCDDatForm::EditRedo);
  connect(Editor->document(), &QTextDocument::redoAvailable, this, &TCDDatForm::UpdateUndoState);
  connect(EditCutItem, &QAction::triggered, this, &TCDDatForm::EditCut);
  connect(CutButton, &QToolButton::clicked, this, &TCDDatForm::EditCut);
  connect(EditCopyItem, &QAction::triggered, this, &TCDDatForm::EditCopy);
  connect(CopyButton, &QToolButton::clicked, this, &TCDDatForm::EditCopy);
  connect(EditPasteItem, &QAction::triggered, this, &TCDDatForm::EditPaste);
  connect(PasteButton, &QToolButton::clicked, this, &TCDDatForm::EditPaste);
  connect(Find1, &QAction::triggered, this, &TCDDatForm::Find1Click);
  connect(Replace1, &QAction::triggered, this, &TCDDatForm::Replace1Click);
  connect(SearchAgain1, &QAction::triggered, this, &TCDDatForm::SearchAgain1Click);
  connect(FilePrintItem, &QAction::triggered, this, &TCDDatForm::FilePrint);
  SearchAgain1->setEnabled(false);
  connect(GotoLineNumber1, &QAction::triggered, this, &TCDDatForm::GotoLineNumber1Click);
  Editor->SetFollowedLinks([](const QString& href) { return formats::WordOfLink(href.toStdString()).has_value(); });
  // After the click is done with: following it replaces the text under the pointer.
  connect(Editor, &TRichEdit::LinkFollowed, this, &TCDDatForm::FollowWordLink, Qt::QueuedConnection);

  // The keyboard: designed enabled, one-byte, Enter not Tab.
  QDKeyboard1->SetCharSet(VniAscii);
  QDKeyboard1->SetEnabled(true);
  Edit1->installEventFilter(this);
  connect(Keyboard2, &QMenu::aboutToShow, this, &TCDDatForm::Keyboard2Click);
  connect(Enabled1, &QAction::triggered, this, [this] {
    Enabled1->setChecked(!Enabled1->isChecked());  // the handler decides the tick
    Enabled1Click();
  });
  connect(KeyButton, &QToolButton::clicked, this, [this] {
    KeyButton->setChecked(!KeyButton->isChecked());
    Enabled1Click();
  });
  connect(VNI1byte1, &QAction::triggered, this, &TCDDatForm::VNI1byte1Click);
  connect(VNI2bytes1, &QAction::triggered, this, &TCDDatForm::VNI2bytes1Click);
  connect(ChrSetButton, &QToolButton::clicked, this, &TCDDatForm::ChrSetButtonClick);
  auto* f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
  f12->setContext(Qt::WindowShortcut);
  connect(f12, &QShortcut::activated, this, [this] { FormKeyUp(Qt::Key_F12); });
}

void TCDDatForm::GotoLineNumber1Click() { GotoLineNumber(this, Editor); }

void TCDDatForm::FormCreate() {
  FSearchTyped = false;
  Editor->document()->setModified(false);
  FAttachMark = MakeAttachMark();
  // The undelete window shows texts as the entry view does.
  SetUndeleteTextLoader([this](QTextEdit& editor, const char* text) {
    try {
      ShowEntryText(editor, text, FSession->Formated());
    } catch (const std::exception&) {
      editor.clear();
    }
  });
  FAttachSprite = TransparentBitmap(FAttachMark);
  SetLockWaitHandler([this](double waited) { return WaitForOtherWriter(waited); });
  // Dictionaries that nothing used for a while give their files and buffers back; they
  // open again at their next use.
  auto* release = new QTimer(this);
  connect(release, &QTimer::timeout, this, [] { TDictionaryRegistry::Instance().ReleaseIdle(); });
  release->start(std::chrono::minutes(5));
  LoadSettings(true);
  LoadHistory();
  OpenCurrentDictionary();
  BuildRulerTicks();
  SelectionChange();
  Keyboard2Click();
  UpdatePasteState();
  Edit1->setFocus();
}

void TCDDatForm::OpenCurrentDictionary() {
  // A session of its own: what was built for the dictionary before is not this one's.
  FSession = std::make_unique<TDictionarySession>(FCaption);
  LooseSuggestions->DictionaryChanged();
  // The session gives access only once the password, if any, is given.
  bool access = OpenDictionary(FSession->FolderName());
  bool cancelled = false;  // the user chose not to open it: nothing to report
  if (access && HasPassword()) {
    // A start that is being declined answers every question with Cancel. The prompt
    // accepts only the right password, and asks again after a wrong one. A password
    // given in this run counts for the run.
    bool accepted = false;
    const auto given = FPasswordsGiven.find(FSession->Folder());
    const char* stored = ReadPassword();
    if (given != FPasswordsGiven.end() && stored && given->second == stored) {
      accepted = true;
    } else if (!TOnlyInstance::TerminateRequested()) {
      // At start-up the window comes first: a bare password dialog is no program yet.
      if (!isVisible()) {
        show();
        QApplication::processEvents();
      }
      TPasswordPrompt prompt(this);
      prompt.Label1->setText(QString::fromUtf8(PasswordPromptPrefix) + VniToQString(FCaption) +
                             QString::fromUtf8(PasswordPromptSuffix));
      accepted = prompt.exec() == QDialog::Accepted && prompt.PasswordAccepted();
      cancelled = !accepted;
    }
    if (!accepted) access = false;
    // Kept by the dictionary for the run: a lookup in every dictionary reads those given.
    if (accepted) RememberPasswordGiven();
  }
  FSession->FAccess = access;
  FSession->FDictionary = CurrentDictionaryHandle();
  NoteShownChanges();
  FReady = true;
  CurrentEntry = -1;
  UpdateCommandStates();
  if (FSession->Access()) {
    // The entry last shown, else the first.
    int first = 0;
    {
      const std::string last = TIniFile::Current(SettingsFileName())->ReadString(FCaption, LastWordKey, "");
      bool found = false;
      const int at = last.empty() ? 0 : FindWord(last, found);
      if (found) first = at;
    }
    {
      TClickDetached quiet(*WordList);
      WordList->SetItemIndex(first);
    }
    RefreshWordList();
    if (WordList->ItemIndex() != first) {
      TClickDetached quiet(*WordList);
      WordList->SetItemIndex(first);
      UpdateWordCount();
    }
    ShowEntry(nullptr, first);
  } else {
    Editor->clear();
    {
      TClickDetached quiet(*WordList);
      WordList->SetItemCount(0);
    }
    ShowEntry(nullptr, -1);
    UpdateWordCount();
    if (!TOnlyInstance::TerminateRequested() && !cancelled)
      ShowMessageDialog(Quoted(VniToQString(FCaption)) + QString::fromUtf8(NotFoundSuffix), dkInformation,
                        DialogButtons({dbOK}));
    Panel4->clear();
    FReady = false;
    Edit1->clear();
    FReady = true;
    // Not an empty dictionary: a locked one, and the way to it or to another.
    if (cancelled) {
      Panel4->setText(QString::fromUtf8(LockedPanelText));
      StatusBar1->setText(QString::fromUtf8(LockedStatusText));
    }
  }
  // The index is opened and brought up to date later: opening does not wait for it.
  FSession->DataIndex().DictionaryOpened(FSession->Access() ? FSession->Folder() : "");
  AdjustSearchBoxWidth();
}

void TCDDatForm::LoadSettings(bool readDictionaryName) {
  TIniFile ini(SettingsFileName());
  if (readDictionaryName) SetCaption(ini.ReadString(OptionsSection, DictionaryKey, DefaultDictionary));
  const std::string& section = FCaption;
  const int splitter = ini.ReadInteger(section, SplitterKey, DefaultSplitter);
  // A maximised or full-screen window stays so whatever dictionary it shows; its place
  // and size before are kept for when it is restored.
  if (isMaximized() || isFullScreen()) {
    Splitter1->setSizes({splitter, std::max(1, width() - splitter)});
    return;
  }
  QRect r = geometry();
  const bool placed = ini.ValueExists(section, LeftKey) || ini.ValueExists(section, TopKey) ||
                      ini.ValueExists(section, WidthKey) || ini.ValueExists(section, HeightKey);
  if (!placed && !isVisible()) r = FirstWindowPlace();
  const int top = ini.ReadInteger(section, TopKey, r.top());
  const int left = ini.ReadInteger(section, LeftKey, r.left());
  const int height = ini.ReadInteger(section, HeightKey, r.height());
  const int width = ini.ReadInteger(section, WidthKey, r.width());
  setGeometry(left, top, width, height);
  if (isVisible()) KeepOnScreen(this);  // a place saved on another screen
  if (readDictionaryName && ini.ReadInteger(OptionsSection, MaximizedKey, 0) == 1)
    setWindowState(windowState() | Qt::WindowMaximized);
  Splitter1->setSizes({splitter, std::max(1, width - splitter)});
}

QRect TCDDatForm::FirstWindowPlace() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return geometry();
  const QRect room = screen->availableGeometry();
  const int w = std::clamp(std::min(FirstWindowMaxWidth, static_cast<int>(room.width() * FirstWindowShareX)),
                           std::min(DesignedWidth, room.width()), std::max(DesignedWidth, room.width()));
  const int h = std::clamp(std::min(FirstWindowMaxHeight, static_cast<int>(room.height() * FirstWindowShareY)),
                           std::min(DesignedHeight, room.height()), std::max(DesignedHeight, room.height()));
  QRect place(0, 0, w, h);
  place.moveCenter(room.center());
  return place;
}

void TCDDatForm::SaveSettings() {
  TIniFile ini(SettingsFileName());
  const std::string& section = FCaption;
  ini.WriteString(section, FontKey, FontName->currentText().toStdString());
  // The place to come back to from a maximised or full-screen window.
  const bool large = isMaximized() || isFullScreen();
  const QRect r = large && normalGeometry().isValid() ? normalGeometry() : geometry();
  ini.WriteInteger(OptionsSection, MaximizedKey, isMaximized() ? 1 : 0);
  ini.WriteInteger(section, TopKey, r.top());
  ini.WriteInteger(section, LeftKey, r.left());
  ini.WriteInteger(section, HeightKey, r.height());
  ini.WriteInteger(section, WidthKey, r.width());
  ini.WriteInteger(section, SplitterKey, Panel1->width());
  ini.WriteString(OptionsSection, DictionaryKey, FCaption);
  if (FSession && FSession->Access()) {
    const int shown = CurrentEntry >= 0 ? CurrentEntry : WordList->ItemIndex();
    if (const char* word = shown >= 0 ? ReadWord(shown) : nullptr) ini.WriteString(section, LastWordKey, word);
  }
  SaveHistory();
}

void TCDDatForm::RefreshWordList() {
  LooseSuggestions->DictionaryChanged();
  // The entry that the new rows select is shown, but the user chose none.
  const bool noting = std::exchange(FNoteShown, false);
  WordList->SetItemCount(EntryCount());
  WordList->Model()->Refresh();
  FNoteShown = noting;
  WordList->Repaint();
  UpdateWordCount();
}

void TCDDatForm::UpdateWordCount() {
  StatusBar1->setText(QString::number(WordList->ItemIndex() + 1) + QString::fromUtf8(CounterSeparator) +
                      QString::number(WordList->ItemCount()));
}

bool TCDDatForm::WordListClick(QObject* source) {
  // The row chosen, by its word: taking up another program's changes moves rows.
  std::string chosen;
  if (FSession->Access() && DictionaryChanged()) {
    const char* w = ReadWord(WordList->ItemIndex());
    if (w) chosen = w;
  }
  if (!AskSaveChanges()) {
    // The user stays with the edit: the list shows the entry being edited again.
    TClickDetached quiet(*WordList);
    if (CurrentEntry >= 0 && CurrentEntry < WordList->ItemCount()) WordList->SetItemIndex(CurrentEntry);
    UpdateWordCount();
    return false;
  }
  // Saving may have taken up the change already, and put the list back on the entry
  // saved: the row chosen is found by its word either way.
  FollowExternalChanges();
  if (!chosen.empty()) {
    bool found;
    TClickDetached quiet(*WordList);
    WordList->SetItemIndex(FindWord(chosen, found));
  }
  ShowEntry(source, WordList->ItemIndex());
  UpdateWordCount();
  NoteShown();
  return true;
}

void TCDDatForm::ShowEntry(QObject* source, int index) {
  FReady = false;
  if (index != CurrentEntry) {
    if (index < 0 || WordList->ItemCount() == 0) {
      Editor->clear();
      CurrentEntry = -1;
      Edit1->clear();
      Panel4->clear();
    } else {
      const char* word = ReadWord(index);
      QString shown = word ? VniToQString(word) : QString();
      if (qobject_cast<TVirtualListBox*>(source)) {
        // Selected, so that the next word typed replaces it instead of joining it.
        Edit1->setText(shown);
        Edit1->selectAll();
      }
      LoadEntryText();
      Panel4->setText(shown);
    }
  }
  FReady = true;
}

void TCDDatForm::ShowStoreError(const std::exception& e) {
  QMessageBox::critical(this, QApplication::applicationName(), QString::fromLocal8Bit(e.what()));
}

void TCDDatForm::UpdateCommandStates() {
  if (!FReady) return;
  UpdateHistoryCommands();
  const bool pending = Editor->document()->isModified() && CurrentEntry >= 0;
  SaveButton->setEnabled(FSession->Access() && pending);
  EditButton->setChecked(!Editor->isReadOnly());
  EditButton->setEnabled(WordList->ItemIndex() >= 0 && WordList->ItemCount() > 0 && !pending);
  RenameButton->setEnabled(FSession->Access() && EditButton->isEnabled() && !pending);
  AddButton->setEnabled(FSession->Access() && !pending);
  DeleteButton->setEnabled(FSession->Access() && RenameButton->isEnabled());
  Changepassword1->setEnabled(FSession->Access());
  ToolsMenuClick();
}

void TCDDatForm::ToolsMenuClick() {
  const bool pending = Editor->document()->isModified() && CurrentEntry >= 0;
  SaveItem->setEnabled(SaveButton->isEnabled());
  RenameItem->setEnabled(RenameButton->isEnabled());
  AddItem->setEnabled(AddButton->isEnabled());
  DeleteItem->setEnabled(RenameButton->isEnabled());
  Undelete1->setEnabled(FSession->Access() && DeletedCount() > 0 && !pending);
  RecoverData1->setEnabled(FSession->Access() && HasUserText(CurrentEntry));
  Exportattachments1->setEnabled(AttachmentName(CurrentEntry) != nullptr);
  if (EverywhereMode()) Everywhere->DisableEntryCommands();
}

void TCDDatForm::Edit1Change() {
  if (!FReady || EverywhereMode()) return;
  FollowExternalChanges();
  TClickDetached quiet(*WordList);
  FSearchTyped = true;
  std::string key = QStringToVni(Edit1->text()).value_or(std::string());
  if (key.size() > MaxSearchBytes) key.resize(MaxSearchBytes);
  bool found = false;
  WordList->SetItemIndex(FindWord(key, found));
  if (FSearchTyped) WordList->Repaint();
}

void TCDDatForm::Edit1KeyPress() {
  if (EverywhereMode()) {
    Everywhere->OpenChosen();
    return;
  }
  // The entry of the typed word; else one equal to it but for case; else, when no entry
  // begins with it, the first suggestion; else the nearest, where typing left the list.
  int chosen = LooseSuggestions->TakeFirstSuggestion();
  if (FollowExternalChanges()) chosen = -1;
  const std::string key = QStringToVni(Edit1->text()).value_or(std::string()).substr(0, MaxSearchBytes);
  bool found = true;  // nothing to look for, or the dictionary is closed to the user
  int typed = -1;
  if (FSession->Access() && DictionaryIsOpen() && !key.empty()) typed = FindWord(key, found);
  if (found && typed >= 0 && typed != WordList->ItemIndex()) {
    // The box kept its text while another dictionary opened: no typing moved the list.
    TClickDetached quiet(*WordList);
    WordList->SetItemIndex(typed);
  }
  if (!found) {
    if (const std::vector<int> equal = search::EntriesEqualButForCase(*CurrentDictionary(), key); !equal.empty())
      chosen = equal.front();
    if (chosen >= 0 && chosen < EntryCount()) {
      TClickDetached quiet(*WordList);
      WordList->SetItemIndex(chosen);
    }
  }
  WordListClick(nullptr);
}

int TCDDatForm::WordListCharToItem(QChar c) {
  auto key = QStringToVni(QString(c));
  if (!key) return -1;
  bool found = false;
  return FindWord(*key, found);
}

void TCDDatForm::WordListDrawItem(QPainter& p, int index, const QString& text, const QRect& rowRect) {
  const bool hasAttachment = AttachmentName(index) != nullptr;
  QRect rect = rowRect;
  p.fillRect(rect, Qt::white);
  QFont font = p.font();
  // One line, vertically centred, clipped to the row. Words keep their laid-out form
  // between paints, so scrolling lays out only the rows that come into view.
  auto drawText = [this, &p](const QRect& r, const QString& s) {
    const QFontMetrics fm = p.fontMetrics();
    p.save();
    p.setClipRect(r);
    p.drawStaticText(QPoint(r.left(), r.top() + (r.height() - fm.height()) / 2), LaidOutWord(s, p.font().bold()));
    p.restore();
  };
  auto drawMark = [&] {
    if (hasAttachment) p.drawImage(QPoint(rect.left(), rect.top() + 3), FAttachSprite);
  };
  if (index == WordList->ItemIndex()) {
    p.setBrush(ListSelectionColor());
    p.setPen(ListSelectionColor());
    p.drawRect(rect.adjusted(0, 0, -1, -1));
    p.setPen(WordList->palette().color(QPalette::HighlightedText));
    font.setBold(true);
    p.setFont(font);
    int matched = 0;
    if (FSearchTyped) {
      FSearchTyped = false;
      std::string typed = QStringToVni(Edit1->text()).value_or(std::string());
      const char* word = ReadWord(index);
      std::string_view w = word ? word : "";
      while (matched < static_cast<int>(typed.size()) && matched < static_cast<int>(w.size()) &&
             CharsEqual(static_cast<unsigned char>(typed[matched]), static_cast<unsigned char>(w[matched])))
        ++matched;
    }
    if (matched > 0) {
      rect.adjust(2, 0, -2, 0);
      QRect textRect = rect.adjusted(10, 0, 0, 0);
      drawText(textRect, text);
      p.setPen(QColor(0, 255, 0));
      drawText(textRect, text.left(matched));
      drawMark();
      return;
    }
  } else {
    font.setBold(false);
    p.setFont(font);
  }
  rect.adjust(2, 0, -2, 0);
  drawText(rect.adjusted(10, 0, 0, 0), text);
  drawMark();
}

const QStaticText& TCDDatForm::LaidOutWord(const QString& word, bool bold) {
  auto& cache = FLaidOutWords[bold ? 1 : 0];
  if (cache.size() > 512) cache.clear();
  auto it = cache.find(word);
  if (it == cache.end()) {
    QStaticText text(word);
    text.setTextFormat(Qt::PlainText);
    text.setPerformanceHint(QStaticText::AggressiveCaching);
    it = cache.insert(word, text);
  }
  return *it;
}

void TCDDatForm::WordsListMouseMove(const QPoint& pos) {
  int row = WordList->RowAt(pos);
  const char* word = row >= 0 ? ReadWord(row) : nullptr;
  // Only a long hint: no tool tip, the word goes to the status bar.
  ShowHint(word ? VniToQString(word) : QString());
}

bool TCDDatForm::event(QEvent* e) {
  if (e->type() == QEvent::StatusTip) {
    ShowHint(static_cast<QStatusTipEvent*>(e)->tip());
    return true;
  }
  return QMainWindow::event(e);
}

bool TCDDatForm::eventFilter(QObject* watched, QEvent* e) {
  // The pane's width follows the splitter and the window: the search box follows it.
  if (watched == Panel2 && e->type() == QEvent::Resize) AdjustSearchBoxWidth();
  if (watched == Editor && e->type() == QEvent::KeyPress && EditorKeyDown(static_cast<QKeyEvent*>(e))) return true;
  if (Editor && watched == Editor->viewport() && EditorDoubleClick(e)) return true;
  // Only entering from another control chooses the set: the focus coming back from a
  // menu or from another window is no entering, so a set chosen by hand stays.
  if ((watched == Editor || watched == Edit1) && e->type() == QEvent::FocusIn && watched != FFocusControl)
    EditorEnter(watched);
  if (WordList && watched == WordList->viewport() && e->type() == QEvent::Leave) ShowHint(QString());
  return QMainWindow::eventFilter(watched, e);
}

void TCDDatForm::ShowHint(const QString& hint) {
  if (Panel1->isVisible() && !hint.isEmpty())
    StatusBar->showMessage(hint);
  else
    StatusBar->clearMessage();
}

void TCDDatForm::View1Click() {
  ToolsBar1->setChecked(ToolBar->isVisible());
  SearchTextEdit1->setEnabled(!Wordlist1->isChecked());
  FormattedText1->setEnabled(FSession && FSession->Access() && !EverywhereMode());
  FormattedText1->setChecked(FSession && FSession->Formated());
}

void TCDDatForm::FormattedText1Click() {
  if (!FSession || !FSession->Access()) return;
  const bool formatted = !FSession->Formated();
  // Kept where the dictionary's other settings are; the dictionary opens again to read
  // its texts the new way, after an edit in progress is settled.
  TIniFile ini(SettingsFileName());
  if (!ini.WriteInteger(FCaption, FormatedKey, formatted ? 1 : 0)) {
    ShowMessageDialog(QString::fromUtf8(SettingsNotWrittenText), dkError, DialogButtons({dbOK}));
    FormattedText1->setChecked(!formatted);
    return;
  }
  if (!SwitchToDictionary(FCaption)) {
    // The user stayed with the edit: the setting goes back.
    ini.WriteInteger(FCaption, FormatedKey, formatted ? 0 : 1);
    FormattedText1->setChecked(!formatted);
  }
}

void TCDDatForm::Wordlist1Click() {
  Panel1->setVisible(Wordlist1->isChecked());
  ArrangeSearchBox();
}

void TCDDatForm::SearchTextEdit1Click() { ArrangeSearchBox(); }

void TCDDatForm::ToolsBar1Click() { ToolBar->setVisible(ToolsBar1->isChecked()); }

void TCDDatForm::Splitter1Moved() { AdjustSearchBoxWidth(); }

void TCDDatForm::AdjustSearchBoxWidth() {
  if (Edit1->parentWidget() == Panel2) Edit1->resize(std::max(20, Panel2->width() - 2 * Edit1->x()), Edit1->height());
}

void TCDDatForm::ArrangeSearchBox() {
  QFont f = Edit1->font();
  ShowHint(QString());  // a word list hint would cover the panels
  if (Wordlist1->isChecked() || !SearchTextEdit1->isChecked()) {
    Edit1->setParent(Panel2);
    Edit1->setGeometry(1, 25, Edit1->width(), 24);
    AdjustSearchBoxWidth();
    f.setPointSize(10);
    Edit1->setFont(f);
    Edit1->setFrame(true);
    StatusPanels[0]->setFixedWidth(120);
    StatusPanels[1]->setFixedWidth(60);
    StatusPanels[2]->clear();
    SearchTextEdit1->setChecked(false);
    UpdateCaretStatus();
    Edit1->show();
  } else {
    Edit1->setParent(StatusBar);
    f.setPointSize(8);
    Edit1->setFont(f);
    Edit1->setFrame(false);
    StatusPanels[0]->setText(QString::fromUtf8(SearchTextPanel));
    StatusPanels[0]->setFixedWidth(fontMetrics().horizontalAdvance(StatusPanels[0]->text()) + 6);
    StatusPanels[1]->setFixedWidth(0);
    const int left = StatusPanels[0]->width() + 3;
    Edit1->setGeometry(left, 3, std::max(20, StatusBar->width() - left), 16);
    Edit1->show();
    Edit1->raise();
    Edit1->setFocus();
  }
  Splitter1->handle(1)->setCursor(Panel1->isVisible() ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void TCDDatForm::HelpAbout() { ShowAboutBox(this); }

void TCDDatForm::RaiseFromOtherStart() {
  if (isMinimized())
    showNormal();
  else {
    raise();
    activateWindow();
  }
}

void TCDDatForm::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  if (e->type() != QEvent::ActivationChange) return;
  if (isActiveWindow()) {
    FollowExternalChanges();
    UpdateCommandStates();
    if (QDKeyboard1->CharSet() != FCharSet) {
      QDKeyboard1->SetCharSet(FCharSet);
      Keyboard2Click();
    }
  }
  if (!isActiveWindow()) {
    SavedFocus = QApplication::focusWidget();
  } else if (QApplication::mouseButtons() == Qt::NoButton && SavedFocus && SavedFocus->window() == this) {
    // Coming back by keyboard returns to where the user was; a click decides itself.
    SavedFocus->setFocus(Qt::ActiveWindowFocusReason);
  }
}

void TCDDatForm::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  if (!Panel2 || !Editor) return;
  ApplyEditorMargins();
  SelectionChange();
  if (Panel1->isVisible())
    AdjustSearchBoxWidth();
  else if (Edit1->parentWidget() == StatusBar)
    Edit1->resize(std::max(20, StatusBar->width() - Edit1->x()), Edit1->height());
}

void TCDDatForm::closeEvent(QCloseEvent* e) {
  if (!FClosed) {
    if (!AskSaveChanges()) {
      e->ignore();
      return;
    }
    FClosed = true;
    SaveSettings();
    CloseDictionary();
    RemoveFontsFolder();
  }
  e->accept();
}

}  // namespace tudien
