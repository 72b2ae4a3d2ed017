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
