// The main window's fixed texts, names and defaults.
#pragma once

namespace tudien {

inline constexpr char DestroyMeTitle[] = "destroy me";
inline constexpr char ConfirmCaption[] = "Confirm";
inline constexpr char AlreadyLoadedQuestion[] = "This application is already loaded, contiune?";
// printf formats of the single-instance guard's notes on stderr.
// The folder in /tmp that another user made first, and the folder used instead.
inline constexpr char GuardFolderPassedOverText[] =
    "tudien: %s is not yours alone (another user made it, or others may enter it); the single-instance guard uses "
    "%s instead\n";
inline constexpr char GuardFolderRefusedText[] =
    "tudien: %s is not yours alone (another user's, open to others, or a link); the single-instance guard is off: "
    "every start opens a window of its own\n";
// The guard's lock file, and " (process N)" when the holder is known.
inline constexpr char GuardLockHeldText[] =
    "tudien: another tudien%s holds %s and does not let go of it (stopped with Ctrl+Z, or in a debugger?); going on "
    "without it\n";
inline constexpr char GuardLockHolderFormat[] = " (process %d)";

inline constexpr char DefaultDictionary[] = "Poetry";
inline constexpr char NotFoundSuffix[] = " not found";
inline constexpr char PasswordPromptPrefix[] = "&Enter the password for ";
// The window after the password prompt was cancelled.
inline constexpr char LockedPanelText[] = "Locked by a password";
inline constexpr char LockedStatusText[] = "Locked: F3 opens it again, or another dictionary";
inline constexpr char PasswordPromptSuffix[] = " dictionary :";
inline constexpr char CounterSeparator[] = " / ";
inline constexpr char SearchTextPanel[] = "Search Text";
inline constexpr char ModifiedPanel[] = "Modified";
// A word link's word that the dictionary does not hold; %1 is the word.
inline constexpr char LinkedWordMissingFormat[] = "\"%1\" is not in this dictionary";
// Back, Forward or History to an entry that is gone; %1 is the word, %2 the dictionary.
inline constexpr char HistoryWordGoneFormat[] = "\"%1\" is no longer in %2";
inline constexpr char HistoryDictionaryGoneFormat[] = "The dictionary of \"%1\" is no longer on the shelf";
// A lookup of History's list: the word, and the dictionary it was shown in.
inline constexpr char HistoryItemFormat[] = "%1 \u2014 %2";
// A suggestion of the typed word's base form: the entry, then the typed word.
inline constexpr char WordFormSuggestionFormat[] = "%1 (from %2)";
// printf format: the settings file, the shelf folder.
inline constexpr char UserFoldersFailedText[] = "tudien: cannot prepare the settings %s or the shelf %s\n";

// Settings file sections and keys.
inline constexpr char OptionsSection[] = "Options";
inline constexpr char DictionaryKey[] = "Dictionary";
inline constexpr char LookUpSelectionKey[] = "LookUpSelection";
inline constexpr char FontKey[] = "Font";
inline constexpr char TopKey[] = "Top";
inline constexpr char LeftKey[] = "Left";
inline constexpr char HeightKey[] = "Height";
inline constexpr char WidthKey[] = "Width";
inline constexpr char SplitterKey[] = "Splitter";
inline constexpr char MaximizedKey[] = "Maximized";
// The word of the entry last shown, in the dictionary's section: it shows again at the
// next opening.
inline constexpr char LastWordKey[] = "LastWord";
inline constexpr char FormatedKey[] = "Formated";
// The last lookups; no dictionary's name can hold a slash.
inline constexpr char HistorySection[] = "/History";
inline constexpr char LookupsKey[] = "Lookups";

inline constexpr int DesignedLeft = 56, DesignedTop = 45, DesignedWidth = 545, DesignedHeight = 375;
// A first window takes this share of the screen, to read in: more than the designed size
// where the screen has room, never more than a comfortable page.
inline constexpr double FirstWindowShareX = 0.6, FirstWindowShareY = 0.75;
inline constexpr int FirstWindowMaxWidth = 960, FirstWindowMaxHeight = 680;
inline constexpr int DefaultSplitter = 185;

}  // namespace tudien

namespace tudien {

inline constexpr char DataTooBig[] = "Data is too big";
inline constexpr char SaveChangedPrefix[] = "Data in [";
inline constexpr char SaveChangedSuffix[] = "] has just been changed. Do you want to save it?";
inline constexpr char ModifyDataPrefix[] = "Modify data in ";
inline constexpr char ModifyDataSuffix[] = " ?";
inline constexpr char CaretFormat[] = "Line: %3d   Col: %3d";

}  // namespace tudien

namespace tudien {

inline constexpr char CharSetHintPrefix[] = "VNI ";
inline constexpr char CharSetHintSuffix[] = " byte(s)|Vietnamese character sets";

}  // namespace tudien

namespace tudien {

inline constexpr char AddEntryCaption[] = "Add new entry";
inline constexpr char RenameEntryCaption[] = "Rename entry";
inline constexpr char AddUnsuccessful[] = "Add unsuccessful!";
inline constexpr char DeletePrefix[] = "Are you sure you want to delete ";
inline constexpr char DeleteSuffix[] = " ?";
inline constexpr char RestorePrefix[] = "Are you sure you want to restore data in ";
inline constexpr char RestoreSuffix[] = " to the original version?";
inline constexpr char AttachSuccessful[] = "Successful!";
inline constexpr char AttachUnsuccessful[] = "Unsuccessful!";
inline constexpr char AttachmentFilter[] =
    "Zip files (*.zip);;Rar files (*.rar);;Text Files (*.txt);;Winword file (*.doc)";

}  // namespace tudien

namespace tudien {

// Another program changing the dictionary at the same time.
inline constexpr char ChangedByOtherPrefix[] = "The entry ";
inline constexpr char ChangedByOtherSuffix[] =
    " was changed by another program after you began editing it. Replace its present text with yours?";
inline constexpr char DeletedByOtherPrefix[] = "The entry ";
inline constexpr char DeletedByOtherSuffix[] =
    " was deleted by another program. Your changes stay in the editor; copy them before you select another entry.";
inline constexpr char DictionaryChangedMeanwhile[] =
    "The dictionary was changed by another program meanwhile and has been reloaded. Nothing was changed; please "
    "try again.";
inline constexpr char DictionaryBusy[] =
    "Another program is changing the dictionary and keeps it locked. Nothing was changed; please try again later.";
inline constexpr char WaitingForOtherWriter[] = "Another program is changing the dictionary. Waiting for it...";

}  // namespace tudien

namespace tudien {

// Importing another program's dictionary file.
inline constexpr char ImportCaption[] = "Import dictionary file";
inline constexpr char ImportFileCaption[] = "Import dictionary file";
inline constexpr char ImportFileFilter[] =
    "All supported files (*.ifo *.index *.tsv *.txt);;StarDict (*.ifo);;dictd (*.index);;TSV (*.tsv *.txt);;All files (*)";
inline constexpr char ImportNameCaption[] = "Name of the Imported Dictionary";
// Counts on a name offered for an import that the shelf holds already: a digit in a name
// would read as a mark.
inline constexpr const char* ImportNameMore[] = {"", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"};
inline constexpr char ImportCancelCaption[] = "Cancel";
inline constexpr char ImportReadingPrefix[] = "Reading ";
inline constexpr char ImportStoringPrefix[] = "Storing the entries in ";
inline constexpr char ImportProgressSuffix[] = "...";
inline constexpr char ImportFailedPrefix[] = "Cannot import ";
inline constexpr char ImportFailedMiddle[] = ":\n";
inline constexpr char ImportStoreFailed[] = "The entries could not be stored; no dictionary was made.";
// %1 the entries counted ("1 entry", "2 entries"), %2 the file, %3 the dictionary, %4
// joined, %5 skipped, %6 resources.
inline constexpr char ImportDoneText[] =
    "%1 imported from %2 into %3.\n"
    "Joined to an entry of the same word: %4\n"
    "Skipped: %5\n"
    "Pictures, sounds and other resources left out: %6";
inline constexpr char ImportMoreProblems[] = "...";
inline constexpr char ImportSkipDuplicate[] = "the word is in the dictionary already";
inline constexpr char ImportSkipTooLong[] = "the text is longer than the buffer size";
inline constexpr char ImportSkipBadWord[] = "the word cannot be stored";

}  // namespace tudien

namespace tudien {

// The mode in which the search box answers from every dictionary of the group.
inline constexpr char EverywhereCaption[] = "All dictionaries";
inline constexpr char EverywhereMenuText[] = "&All dictionaries";
inline constexpr char EverywhereHint[] = "All dictionaries|Look the typed word up in every dictionary of the group";
inline constexpr char EverywhereShortcut[] = "Ctrl+Shift+A";
inline constexpr char GroupMenuText[] = "Dictionary &group...";
// The status bar; %1 how many dictionaries answered, %2 how many were asked.
inline constexpr char EverywhereStatusFormat[] = "All dictionaries: %1 of %2 answered";
inline constexpr char EverywhereTypeText[] = "Type a word: every dictionary of the group answers.";
// %1 the typed word.
inline constexpr char EverywhereNothingFormat[] = "No dictionary of the group has \"%1\" or a word like it.";
inline constexpr char EverywhereEmptyGroup[] = "The group has no dictionary: choose them with View > Dictionary group.";
// %1 the names of the dictionaries left out.
inline constexpr char EverywhereLockedFormat[] =
    "Left out, locked by a password not given in this run: %1. Open one once to give its password.";
// The selection popup when no dictionary of the group has the word; %1 the word.
inline constexpr char PopupNothingFormat[] = "No dictionary of the group has \"%1\".";
inline constexpr char EverywhereUnreadableFormat[] = "Could not be opened: %1.";
inline constexpr char EverywhereNoMemoryText[] = "There is not enough memory to show the answers.";
// Tools > Look up selected text under Wayland: its menu text gets the suffix.
inline constexpr char WatchUnderWaylandSuffix[] = " (not under Wayland)";
inline constexpr char WatchUnderWaylandText[] =
    "Not available under Wayland, which shows no program the selection of another: bind "
    "\"tudien --selection\" to a key instead";
// An answer past what the all-dictionaries view lays out at once.
inline constexpr char EverywhereNotShownText[] = "Not shown here: a click on the heading or Enter opens it.";
// An answer whose text cannot be shown, in place of the text.
inline constexpr char AnswerUnreadableText[] = "The text cannot be read: it lies outside its file or cannot be read.";
// %1 the dictionary's buffer size.
inline constexpr char AnswerTooLongFormat[] = "The text cannot be shown: it is longer than the buffer size %1.";
// %1 the decompressor's error.
inline constexpr char AnswerDamagedFormat[] = "The text cannot be read: it is damaged (%1).";
inline constexpr char EverywhereLooseHeading[] = "no entry of that word; words like it:";
inline constexpr char EverywhereWaitingFormat[] = "Words like it are being gathered in: %1.";
inline constexpr char GroupNotKeptText[] = "The dictionary group could not be written to the settings file";
inline constexpr char SettingsNotWrittenText[] = "The setting could not be written to the settings file";
// The word list's counter in the mode.
inline constexpr char EverywhereListCaption[] = "All dictionaries";

}  // namespace tudien
