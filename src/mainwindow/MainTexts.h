// The main window's fixed texts, names and defaults.
#pragma once

namespace tudien {

inline constexpr char DestroyMeTitle[] = "destroy me";
inline constexpr char ConfirmCaption[] = "Confirm";
inline constexpr char AlreadyLoadedQuestion[] = "This application is already loaded, contiune?";

inline constexpr char DefaultDictionary[] = "Poetry";
inline constexpr char NotFoundSuffix[] = " not found";
inline constexpr char PasswordPromptPrefix[] = "&Enter the password for ";
inline constexpr char PasswordPromptSuffix[] = " dictionary :";
inline constexpr char CounterSeparator[] = " / ";
inline constexpr char SearchTextPanel[] = "Search Text";
inline constexpr char ModifiedPanel[] = "Modified";
// printf format: the settings file, the shelf folder.
inline constexpr char UserFoldersFailedText[] = "tudien: cannot prepare the settings %s or the shelf %s\n";

// Settings file sections and keys.
inline constexpr char OptionsSection[] = "Options";
inline constexpr char DictionaryKey[] = "Dictionary";
inline constexpr char FontKey[] = "Font";
inline constexpr char TopKey[] = "Top";
inline constexpr char LeftKey[] = "Left";
inline constexpr char HeightKey[] = "Height";
inline constexpr char WidthKey[] = "Width";
inline constexpr char SplitterKey[] = "Splitter";
inline constexpr char FormatedKey[] = "Formated";

inline constexpr int DesignedLeft = 56, DesignedTop = 45, DesignedWidth = 545, DesignedHeight = 375;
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
inline constexpr char DeletePrefix[] = "Are you sure want to delete ";
inline constexpr char DeleteSuffix[] = " ?";
inline constexpr char RestorePrefix[] = "Are you sure want to restore data in ";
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
