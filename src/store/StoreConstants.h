// File names, sizes and fixed texts of the dictionary store.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tudien {

inline constexpr std::string_view IndexFileName = "qdidx.dic";
inline constexpr std::string_view DataFileName = "qddat.dic";
inline constexpr std::string_view UserFileName = "qduser.dic";
inline constexpr std::string_view WordFileName = "qditem.dic";
inline constexpr std::string_view AnnotationFileName = "qdanot.dic";
inline constexpr std::string_view FreeFileName = "qdfree.dic";
inline constexpr std::string_view AttachmentFileName = "qdattach.dic";
// The seven files of a dictionary, in the order the store opens them.
inline constexpr std::array<std::string_view, 7> StoreFileNames{
    IndexFileName, FreeFileName, AnnotationFileName, WordFileName, DataFileName, UserFileName, AttachmentFileName};
// The index and the free list are rewritten through a new file named by the prefix,
// random letters and the suffix, so that nothing planted under a known name is written
// through. Files of the older fixed name are removed as leftovers.
inline constexpr std::string_view TempFileName = "1z2y3x4w.qgb";
inline constexpr std::string_view TempFilePrefix = "1z2y3x4w.";
inline constexpr std::string_view TempFileSuffix = ".qgb";

// A dictionary folder is the program folder, this prefix and the name in digit form.
inline constexpr char DictionaryFolderPrefix = '+';
// A name that would not make a folder of the shelf.
inline constexpr std::string_view BadNamePrefix = "The name ";
inline constexpr std::string_view BadNameEmpty = "Please type a name for the dictionary.";
inline constexpr std::string_view BadNameSuffix =
    " cannot be a dictionary name: it must not hold '/', '\\' or control characters, be \".\" or \"..\", "
    "or be longer than the system allows for a folder.";
inline constexpr std::string_view BadDigitsMiddle = " cannot be a dictionary name: the shelf would list its folder as ";
inline constexpr std::string_view BadDigitsSuffix =
    ". In the folder name a digit from 1 to 9 after another character stands for a Vietnamese mark; "
    "write the number in words or leave it out.";
inline constexpr std::string_view BadFolderPrefix = "The folder ";
inline constexpr std::string_view BadFolderMiddle =
    " cannot hold a dictionary of the shelf: the shelf would list it as ";
inline constexpr std::string_view BadFolderOpens = " and open ";
inline constexpr std::string_view BadFolderSuffix =
    " instead. In the folder name a digit from 1 to 9 after another character stands for a Vietnamese mark, "
    "tone first.";

inline constexpr int IndexRecordSize = 35;
inline constexpr int MaxWordLength = 255;

// "qddat.dic" starts with the header: name, banner, password slot.
inline constexpr int DataHeaderSize = 120;
inline constexpr int PasswordSlotOffset = 100;
inline constexpr int PasswordSlotSize = 20;
inline constexpr int MaxPasswordLength = PasswordSlotSize - 1;
// The name and the banner line with its zero byte must end before the password slot.
inline constexpr int MaxHeaderNameLength = PasswordSlotOffset - 1 - 44;
// 41 bytes of text, then CR LF: 43 bytes.
inline constexpr std::string_view DataBanner = "tudien Vietnamese dictionary data file v1\r\n";
static_assert(DataBanner.size() == 43);

inline constexpr std::string_view SettingsBufferSizeKey = "BufferSize";
inline constexpr int DefaultBufferSize = 1193448;
// A word with its zero, an attachment name read and the password slot must fit.
inline constexpr int MinBufferSize = 256;

// Every byte of "qditem.dic" is the word's byte XORed with this mask.
inline constexpr unsigned char WordScrambleMask = 0xA5;

// A record's "none" offset.
inline constexpr std::int32_t NoOffset = -1;

}  // namespace tudien
