// The dictionary store: one open dictionary at a time, its seven files, and the entry
// operations on them. Plain functions over module-level state.
//
// Texts and words are one-byte VNI bytes. Every returned text points into SharedBuffer
// and stays valid only until the next store operation that reads a word or a text:
// copy what you keep. Failures are false, nullptr or -1; nothing is shown. The only
// exceptions are those of a damaged compressed text (EBZip2Error and its family).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/BZip2Block.h"
#include "store/IndexRecord.h"

namespace tudien {

enum class TOpenMode { ReadWrite, ReadOnly };

// Opens program folder + "+" + Name + "/"; Name is the folder name in digit form and
// the settings section of its "BufferSize". Every call, successful or not, is to be
// followed by CloseDictionary. Each of the seven files must be a regular file: a link,
// a FIFO or a folder in their place is refused.
bool OpenDictionary(std::string_view name);
// The same on any folder, with the settings section given. ReadOnly opens every file
// for reading only, as on a read-only medium; every change then fails.
bool OpenDictionaryFolder(const std::string& folder, std::string_view settingsSection,
                          TOpenMode mode = TOpenMode::ReadWrite);
void CloseDictionary();
bool DictionaryIsOpen();

// Why the last failed operation failed, for messages: a file error names the file and
// the system's reason. Cleared at the start of every opening and every change.
enum class TStoreFailure {
  None,
  File,     // a file operation failed (see Errno)
  Changed,  // another process changed the dictionary; it was followed, nothing was done
  Busy,     // another process kept the dictionary locked for longer than the wait
  Limit,    // the text, word or file does not fit the dictionary's limits
  Cancelled,  // the caller stopped an import; nothing was changed
};
struct TStoreError {
  TStoreFailure Kind = TStoreFailure::None;
  std::string File;  // a file name of the dictionary, or a path outside it
  int Errno = 0;
};
const TStoreError& LastStoreError();
// "qddat.dic: No space left on device", or an empty text when nothing failed.
std::string StoreErrorText();

// Every change holds an exclusive lock on the dictionary, so that two writers, this
// program and another, never interleave. A change that finds the lock taken waits for
// it; while it waits, the handler (if any) is called every few milliseconds with the
// seconds waited so far and may give up by returning false, and once more with -1 when
// the lock came after all. Without a handler the wait ends after LockWaitSeconds.
// Giving up fails the change with TStoreFailure::Busy.
inline constexpr double LockWaitSeconds = 30;
void SetLockWaitHandler(std::function<bool(double waited)> handler);

// True when another process changed the files since this one opened them or last
// changed them itself. Changes made through an index (texts, deleting, renaming,
// undeleting, attachments) refuse to act on a changed dictionary, since the index may
// name another entry now; they fail with TStoreFailure::Changed and the caller reopens.
bool DictionaryChanged();
// Closes and opens the same folder again with the same settings section and mode.
bool ReopenDictionary();
// Size of SharedBuffer as configured: the longest text that can be stored or read.
int BufferSize();

int EntryCount();
// nullptr when index is out of range or the word cannot be read.
const char* ReadWord(int index);
// The entry whose word equals key (found), or the nearest: the first entry that begins
// with key, else the one just before where key would stand, else 0.
int FindWord(std::string_view key, bool& found);
// Where a new entry with that word belongs; -1 when an equal word exists (or the index
// cannot be read).
int FindInsertPosition(std::string_view word);
bool CharsEqual(unsigned char a, unsigned char b);
bool TextsEqual(std::string_view a, std::string_view b);

enum class TTextState { Text, None, TooLong, Unreadable };
// The entry's current text and what became of it: None when it has no text; TooLong and
// Unreadable (bytes outside their file, a read error) give nullptr. Throws as
// ReadEntryText on a damaged block.
TTextState ReadEntryTextState(int index, const char*& text);

// inRange is false for an index outside the entries. nullptr with inRange true: no text,
// a text longer than BufferSize, or unreadable bytes. Throws EBZDecompressionError on a
// damaged block.
const char* ReadEntryText(int index, bool& inRange);
// Stores the text as the entry's user version. A nullptr text stores nothing and is true.
bool WriteEntryText(int index, const char* text);
bool WriteEntryText(int index, std::string_view text);
bool HasUserText(int index);
// Forgets the user version; false when the entry has no original.
bool RestoreOriginal(int index);

// False for a nullptr, empty or longer than 255 byte word (index unchanged), for an
// existing equal word (index -1), and for a file failure.
bool AddEntry(const char* word, int& index);
bool AddEntry(std::string_view word, int& index);
bool DeleteEntry(int index);
int DeletedCount();
const char* ReadDeletedWord(int index);
const char* ReadDeletedText(int index);
bool UndeleteEntry(int deletedIndex);
// On true, index is the renamed entry's new position. The current text moves along as
// the new entry's user version; the old entry goes to the free list.
bool RenameEntry(int& index, std::string_view newWord);

bool ImportAttachment(int index, const std::string& fileName);
bool ExportAttachment(int index, const std::string& fileName);
// The stored file name, or nullptr when the entry has no attachment.
const char* AttachmentName(int index);
bool HasAttachment(int index);

// The decoded password slot, or nullptr when it cannot be read.
const char* ReadPassword();
// False when the slot cannot hold the password (see PasswordFits) or the write fails.
bool WritePassword(std::string_view password);
// True unless the slot holds exactly the no-password marker; an unreadable slot counts
// as a password, so that a damaged file never opens unguarded.
bool HasPassword();

// The seven files of a new dictionary in an existing folder, the header of "qddat.dic"
// carrying the display name (cut to 55 bytes). Does not open it.
bool CreateDictionaryFiles(const std::string& folderPath, std::string_view displayName);

// The raw record of an entry, for the tool and the checker.
bool ReadIndexRecord(int index, IndexRecord& record);

// Bulk import of original texts into the open dictionary.
struct TImportEntry {
  std::string Word;
  std::string Text;
  bool HasText = false;
  // Set instead of Text when many entries have one text: it is held once.
  std::shared_ptr<const std::string> SharedText = {};
  const std::string& TextRef() const { return SharedText ? *SharedText : Text; }
};
enum class TImportSkip { Duplicate, BadWord, TooLong };
struct TImportSkipped {
  std::size_t Entry;  // position in the entries given
  TImportSkip Reason;
};
// Entries must be sorted by CompareVnText with no two equal. Words and blocks are
// appended and made durable first; the index is then replaced in one rename, which is
// the moment the import takes effect: stopped at any point before it, the dictionary
// keeps exactly its old entries. Entries equal to an existing word, with an unusable
// word, or with a text longer than BufferSize are skipped and listed. The texts are
// compressed on every core, a batch at a time; keepGoing is asked before each batch, and
// false stops the import as a failure would (TStoreFailure::Cancelled), the dictionary
// unchanged.
bool ImportEntries(const std::vector<TImportEntry>& entries, std::vector<TImportSkipped>& skipped,
                   const std::function<void(std::size_t done, std::size_t total)>& progress = {},
                   const std::function<bool()>& keepGoing = {});

}  // namespace tudien
