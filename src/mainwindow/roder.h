// The main window: word list and search box on the left, the entry on the right, every
// command in the menus and the tool bar.
#pragma once

#include <QHash>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QStaticText>
#include <QTextCharFormat>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/IndexRecord.h"
#include "vietnamese/KeyTables.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QStatusBar;
class QFrame;
class QKeyEvent;
class QToolBar;
class QToolButton;

namespace tudien {

class TCDAddWordDlg;
class TFontComboBox;
class TLooseSuggestions;
class TOnlyInstance;
class TOutsideLookup;
class TQDKeyboard;
class TRichEdit;
class TRulerMarker;
class TUpDown;
class TVirtualListBox;
class TDataIndex;
class TDictionarySession;
class THistory;
struct THistoryEntry;
class TEverywhereMode;

class TCDDatForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TCDDatForm(QWidget* parent = nullptr);
  ~TCDDatForm() override;

  // The dictionary on screen. The window alone opens and changes it; the session lives
  // until the window opens another dictionary.
  const TDictionarySession& Session() const { return *FSession; }

  // A word from outside the window (another start, another program): the window comes
  // to the front and shows it.
  void LookUpFromOutside(const QString& word);
  // The entry shown before (after) the current one, across dictionaries; nothing when
  // there is none.
  void GoBack();
  void GoForward();
  // Turns the all-dictionaries mode on and shows the answers for word.
  void LookUpEverywhere(const QString& word);
  bool EverywhereMode() const;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The window's own part under the search box.
  friend class TLooseSuggestions;
  friend class TOutsideLookup;
  friend class TEverywhereMode;

  // The current dictionary's name in the one-byte code; the window shows it in Unicode.
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& name);

  void OpenCurrentDictionary();
  // The open dictionary's password counts as given for the rest of the run.
  void RememberPasswordGiven();
  // Opens the shelf's dictionary of that name (the open one closed before) and shows it.
  void ShowDictionary(const std::string& name);
  // The same from the dictionary on screen: its edit settled, its settings saved.
  // False when the user stayed with the edit.
  bool SwitchToDictionary(const std::string& name);
  void LoadSettings(bool readDictionaryName);
  // Centred on the screen, at a size to read in: for a window that has no place yet.
  QRect FirstWindowPlace() const;
  void SaveSettings();
  void ShowEntry(QObject* source, int index);
  void RefreshWordList();
  void UpdateWordCount();
  void UpdateCommandStates();
  void LoadEntryText();
  // Settles a pending edit before the entry view shows something else; false when the
  // user stays with it (Cancel, Esc) or it could not be written: the caller then stops.
  bool AskSaveChanges();
  void ArrangeSearchBox();
  void AdjustSearchBoxWidth();

  // Handlers.
  // False when the user stayed with the edit: the list goes back to the entry shown.
  bool WordListClick(QObject* source);
  void Edit1Change();
  void Edit1KeyPress();
  int WordListCharToItem(QChar c);
  void WordListDrawItem(QPainter& painter, int index, const QString& text, const QRect& rect);
  void WordsListMouseMove(const QPoint& pos);
  void View1Click();
  void Wordlist1Click();
  void SearchTextEdit1Click();
  void ToolsBar1Click();
  void FormattedText1Click();
  void Splitter1Moved();
  void ToolsMenuClick();
  void UpdatePasteState();
  void HelpAbout();
  void FileExit() { close(); }

  // The entry view.
  void ShowModifiedState(bool modified);
  // False when the edit must stay pending: the user cancelled, or a write was wanted and
  // did not happen.
  bool SaveEntry(const QString& prompt);
  void ShowDataTooBig();
  void UpdateCaretStatus();
  void EditorChange();
  void UpdateUndoState();
  // Ctrl+B, Ctrl+I and Ctrl+U in the editor, on the key press; true for those keys.
  bool EditorKeyDown(QKeyEvent* event);
  void SaveButtonClick();
  void EditButtonClick();
  void EditUndo();
  void EditRedo();
  void EditCut();
  void EditCopy();
  void EditPaste();
  void Find1Click();
  void Replace1Click();
  void SearchAgain1Click();
  void FilePrint();
  // A link to a word in the entry view: that word's entry, as if its row were clicked;
  // a word the dictionary lacks is said in the status bar and nothing else changes.
  void FollowWordLink(const QString& href);
  // The entry of a word named in an entry: the word, the same but for capitals, else a
  // base form of it ("dog" for "dogs"); -1 when the dictionary has none of them.
  int EntryOfNamedWord(const QString& word);
  // Shows that word's entry (EntryOfNamedWord), or says in the status bar that it is missing.
  void ShowNamedWord(const QString& word);
  // A double click on a word of the entry view looks it up where the view is read-only,
  // or with Ctrl held while editing; true when it did.
  bool EditorDoubleClick(QEvent* event);

  // History: the entries shown, for Back, Forward and Lookup > History.
  void BuildHistoryMenu();
  void BuildHistoryButtons();
  void ConnectHistory();
  // After an entry is shown by the user's choice.
  void NoteShown();
  // The word that the all-dictionaries mode answers, as an entry shown.
  void NoteShownEverywhere();
  // What the window shows, as the history holds it; nothing for no entry.
  std::optional<THistoryEntry> ShownHistoryEntry() const;
  // False when the entry is gone (its word or its dictionary), which the status bar says.
  bool ShowHistoryEntry(const THistoryEntry& entry);
  void UpdateHistoryCommands();
  void FillHistoryMenu();
  void LoadHistory();
  void SaveHistory();
  std::unique_ptr<THistory> FHistory;
  bool FNoteShown = true;  // false while the window itself moves the list
  bool FLinkReleased = false;  // the last click was on a link: a double click there is no lookup

  // The entry and dictionary commands.
  void AddButtonClick();
  void RenameButtonClick();
  void DeleteButtonClick();
  void Undelete1Click();
  void RecoverData1Click();
  void ImportAttachmen1Click();
  void Exportattachments1Click();
  void Changepassword1Click();
  void OpenDictionary1Click();
  void ImportDictionary1Click();
  void Selectwords1Click();
  void ClosePatternSearch();
  TCDAddWordDlg* EntryNameDialog();

  // The keyboard commands.
  void EditorEnter(QObject* sender);
  void Enabled1Click();
  void VNI1byte1Click();
  void VNI2bytes1Click();
  void ChrSetButtonClick();
  void FormKeyUp(int key);
  void Keyboard2Click();
  void GotoLineNumber1Click();

  // The formatting group and the ruler.
  void SelectionChange();
  void BoldButtonClick();
  void ItalicButtonClick();
  void UnderlineButtonClick();
  void FontSizeChange();
  void FontNameChange();
  void AlignButtonClick(int tag);
  void BulletsButtonClick();
  void SelectFont();
  void TextColorClick();
  void RulerResize();
  void RulerItemMouseDown(TRulerMarker* marker, int x);
  void RulerItemMouseMove(TRulerMarker* marker, int x);
  void FirstIndMouseUp();
  void LeftIndMouseUp();
  void RightIndMouseUp();
  void BuildRulerTicks();
  void ApplyEditorMargins();
  void PlaceRulerMarkers();
  bool UpdatingControls = false;
  bool DraggingMarker = false;
  int DragOffset = 0;

  // State shared by the window's parts.
  std::unique_ptr<TDictionarySession> FSession;
  int CurrentEntry = -1;
  bool FReady = false;
  bool FSearchTyped = false;

  // Components.
  QMenu *ToolsMenu, *EditMenu, *Search1, *View1, *HelpMenu, *Keyboard2;
  QAction *AddItem, *DeleteItem, *Undelete1, *RenameItem, *SaveItem, *RecoverData1, *ImportAttachmen1,
      *Exportattachments1, *Changepassword1, *OpenDictionary1, *Enabled1, *VNI1byte1, *VNI2bytes1, *FilePrintItem,
      *FileExitItem;
  QAction* ImportDictionary1;
  QAction *EditUndoItem, *EditCutItem, *EditCopyItem, *EditPasteItem, *miEditFont;
  QAction *EditRedoItem, *TextColorItem;
  QAction *Find1, *Replace1, *SearchAgain1, *GotoLineNumber1, *SelectWords1;
  QAction *SearchTextEdit1, *Wordlist1, *ToolsBar1;
  // The dictionary's marked text shown formatted (its "Formated" setting).
  QAction* FormattedText1;
  QAction *Back1, *Forward1;
  QMenu* History1;
  QToolButton *BackButton, *ForwardButton;
  QAction *HelpContentsItem, *HelpSearchItem, *HelpHowToUseItem, *HelpAboutItem;
  QToolBar* ToolBar;
  QToolButton *AddButton, *DeleteButton, *RenameButton, *EditButton, *SaveButton, *KeyButton, *ChrSetButton,
      *UndoButton, *CutButton, *CopyButton, *PasteButton;
  QSplitter* Splitter1;
  QWidget *Panel1 = nullptr, *Panel2 = nullptr, *Panel3 = nullptr;
  QLabel* Label1;
  QLineEdit* Edit1;
  TVirtualListBox* WordList = nullptr;
  QLabel* StatusBar1;  // the entry counter
  QLabel* Panel4;      // the title panel
  TRichEdit* Editor = nullptr;
  QWidget* Ruler;
  TRulerMarker *FirstInd, *LeftInd, *RightInd;
  QFrame* RulerLine;
  TFontComboBox* FontName;
  QLineEdit* FontSize;
  TUpDown* UpDown1;
  QToolButton *BoldButton, *ItalicButton, *UnderlineButton, *LeftAlign, *CenterAlign, *RightAlign, *BulletsButton;
  QToolButton *RedoButton, *TextColorButton;
  QStatusBar* StatusBar;
  QLabel* StatusPanels[3];
  TOnlyInstance* OnlyInstance1;
  TQDKeyboard* QDKeyboard1 = nullptr;
  TLooseSuggestions* LooseSuggestions = nullptr;  // under the search box
  // Words handed over by other starts, and the selection watched in other programs.
  TOutsideLookup* OutsideLookup = nullptr;
  QAction* LookUpSelection1 = nullptr;
  void SetUpOutsideLookup();
  TEverywhereMode* Everywhere = nullptr;          // every dictionary of the group at once

  // The selected row's colour and the attachment mark.
  static QColor ListSelectionColor();
  const QImage& AttachMark() const { return FAttachMark; }

  void BuildMenus();
  void BuildToolBar();
  void BuildPanes();
  void BuildFormatBar();
  void BuildRuler();
  void ConnectEditor();
  void ConnectCommands();
  // Applies a format to the selection, or to what is typed next without one.
  void MergeTextAttributes(const QTextCharFormat& format);
  void FormCreate();
  void ShowHint(const QString& hint);
  void RaiseFromOtherStart();
  void ShowStoreError(const std::exception& e);
  // Another process (tudien-tool, a second copy of the program) changes the dictionary.
  // When the dictionary changed on disk since we last looked: reopens it, refreshes the
  // list keeping the selected word, and reloads the entry unless the user is editing
  // it. True when it had changed.
  bool FollowExternalChanges();
  // Says why a store change failed: the given message for what the dictionary cannot
  // hold, the reason for a file error, and for another process's change or lock what
  // happened (the dictionary is then followed).
  void ReportStoreFailure(const QString& message);
  // False when the user declines to overwrite an entry that another process changed
  // since the editor loaded it.
  bool ConfirmOverwriteOfChangedEntry();
  bool WaitForOtherWriter(double waited);
  // One of the window's own changes of the dictionary (see TDataIndex::Change); the
  // window then shows it, and does not take it for another's.
  bool OwnChange(std::vector<std::string> words, const std::function<bool()>& change);
  void NoteShownChanges();
  // The record of the entry as the editor loaded it: where its texts lay then. Another
  // process that saves or restores the entry moves them.
  IndexRecord FLoadedRecord;
  class QProgressDialog* FLockWait = nullptr;
  const QStaticText& LaidOutWord(const QString& word, bool bold);

  std::string FCaption;
  QImage FAttachMark;
  QImage FAttachSprite;  // the mark ready to draw, its key colour transparent
  QHash<QString, QStaticText> FLaidOutWords[2];  // normal and bold
  QPointer<QWidget> SavedFocus;
  // The keyboard's set as this window last chose it; a dialog that switches to its own
  // set leaves this one to come back when the window is active again.
  TCharSet FCharSet = VniAscii;
  // The control of this window that last had the focus; the menu bar is none.
  QPointer<QWidget> FFocusControl;
  bool FClosed = false;
  // The passwords given or set in this run, as stored, by dictionary folder: while the
  // stored one stays the same, a dictionary opened again is not locked again.
  std::map<std::string, std::string> FPasswordsGiven;
};

// The paper-clip mark drawn beside entries with an attachment.
QImage MakeAttachMark();

}  // namespace tudien
