// Captions and fixed texts of the dialogs, written once.
#pragma once

namespace tudien {

// Message dialog captions, by TDialogKind; dkCustom shows the application's title.
inline constexpr const char* WarningCaption = "Warning";
inline constexpr const char* ErrorCaption = "Error";
inline constexpr const char* InformationCaption = "Information";
inline constexpr const char* ConfirmCaption = "Confirm";

// The face name every message dialog asks for; the system's mapping picks a
// substitute when it is not installed.
inline constexpr const char* MessageFontFace = "Vietnam";

// Message dialog buttons, by TDialogButton: control name and caption.
struct TButtonText {
  const char* Name;
  const char* Caption;
};
inline constexpr TButtonText ButtonTexts[] = {
    {"Yes", "&Yes"},       {"No", "&No"},         {"OK", "OK"},
    {"Cancel", "Cancel"},  {"Abort", "&Abort"},   {"Retry", "&Retry"},
    {"Ignore", "&Ignore"}, {"All", "&All"},       {"NoToAll", "N&o to All"},
    {"YesToAll", "Y&es to All"}, {"Help", "&Help"},
};

// Password dialogs.
inline constexpr const char* PasswordPromptCaption = "Password required!";
inline constexpr const char* PasswordPromptLabel = "&Password:";
inline constexpr const char* ChangePasswordCaption = "Change Dictionary Password";
inline constexpr const char* OldPasswordLabel = "Old password:";
inline constexpr const char* NewPasswordLabel = "&New password:";
inline constexpr const char* ConfirmPasswordLabel = "Con&firm new password:";
inline constexpr const char* OkCaption = "OK";
inline constexpr const char* CancelCaption = "Cancel";
inline constexpr const char* PasswordLengthHint = "A password holds at most 19 letters.";
inline constexpr const char* WrongPasswordText = "Wrong password. Please try again.";

// About box.
inline constexpr const char* AboutCaption = "About";
inline constexpr const char* WinVerDefault = "Windows 95";
inline constexpr const char* MemoryLabel = "Memory available:";
inline constexpr const char* MemFreeDefault = "65,536 KB";
inline constexpr const char* KilobyteUnit = " KB";
inline constexpr const char* AboutFontFace = "MS Sans Serif";

// Help.
inline constexpr const char* HelpFolder = "help";
inline constexpr const char* HelpPage = "index.html";
inline constexpr const char* HelpMissingText = "The help page could not be opened: ";
inline constexpr const char* HelpFindLabel = "Fi&nd:";
inline constexpr const char* HelpNotFoundFormat = "\"%1\" is not on this page.";
// Where the entry name dialog's Help button opens the page.
inline constexpr const char* HelpEntryNameAnchor = "entry-name";

// Book shelf and the name dialog.
inline constexpr const char* ShelfCaption = "Book Shelf";
inline constexpr const char* ShelfFontFace = "Vietnam";
inline constexpr const char* DictionaryNameLabel = "Dictionary &Name :";
inline constexpr const char* SelectCaption = "&Select";
inline constexpr const char* CloseCaption = "&Close";
inline constexpr const char* RenameCaption = "&Rename";
inline constexpr const char* AddCaption = "&Add";
inline constexpr const char* DeleteCaption = "&Delete";
inline constexpr const char* CreateDictionaryCaption = "Create Dictionary";
inline constexpr const char* CreateNewDictionaryCaption = "Create New Dictionary";
inline constexpr const char* RenameDictionaryCaption = "Rename Dictionary Name";
inline constexpr const char* EnterDictionaryNameLabel = "&Enter dictionary name :";
inline constexpr const char* CanNotCreatePrefix = "Can not create the dictionary ";
// Our own: why, on the line after.
inline constexpr const char* CanNotCreateTaken = "The shelf holds a dictionary of that name already.";
inline constexpr const char* CanNotDeletePrefix = "Can not delete the dictionary ";
inline constexpr const char* DeleteQuestionPrefix = "Are you sure you want to delete the dictionary ";
inline constexpr const char* DeleteQuestionSuffix = " ?";

// Undelete window, in the interface's language like every other window (one-byte VNI
// captions, shown in Unicode).
inline constexpr const char* UndeleteCaption = "Undelete";
inline constexpr const char* DeletedWordsLabel = "Deleted &words :";
inline constexpr const char* MeaningLabel = "M&eaning :";
inline constexpr const char* RestoreCaption = "&Restore";
inline constexpr const char* RestoreAllCaption = "Restore &all";
inline constexpr const char* DoneCaption = "&Done";
// Our own: what restoring all leaves behind, one entry a line.
inline constexpr const char* NotRestoredText = "These deleted entries could not be restored:\n";
inline constexpr const char* WordTakenText = ": the dictionary holds that word again";

// Word pattern search.
inline constexpr const char* PatternCaption = "Select Words";
// The title once a search found words: %1 the caption, %2 how many.
inline constexpr const char* PatternFoundFormat = "%1 \u2014 %2 found";
inline constexpr const char* MatchStringCaption = "Enter the &match string";
inline constexpr const char* SearchInEntryCaption = "Search in &Entry";
inline constexpr const char* SearchInDataCaption = "Search in &Data";
inline constexpr const char* SearchCaption = "&Search";
inline constexpr const char* StopCaption = "S&top";
inline constexpr const char* NoMoreMatchesText = "No more matches found.";
// Our own: loose matching, and the full-text index coming up to date (%v of %m).
inline constexpr const char* IgnoreMarksCaption = "&Ignore marks";
inline constexpr const char* IndexProgressFormat = "Indexing: %v of %m";

// Entry name dialog; every caller replaces the caption before showing it.
inline constexpr const char* AddWordCaption = "Add song name";
inline constexpr const char* AddWordLabel = "&Enter the name :";
inline constexpr const char* OkButtonCaption = "&OK";
inline constexpr const char* CancelButtonCaption = "&Cancel";
inline constexpr const char* HelpButtonCaption = "&Help";

// Go-to-line dialog.
inline constexpr const char* GoLineCaption = "Go to Line Number";
inline constexpr const char* GoLineLabel = "&Enter new line number:";
inline constexpr const char* GoLineFontFace = "MS Sans Serif";
// The conversion error, around the text that failed.
inline constexpr const char* NotIntegerPrefix = "'";
inline constexpr const char* NotIntegerSuffix = "' is not a valid integer value";

}  // namespace tudien
