// One dictionary of the store: a folder of seven files, and the entry operations on them.
// A process may hold any number of these at once; TDictionaryRegistry hands out one per
// folder, so that two parts of the program never lock the same files against each other.
//
// Texts and words are one-byte VNI bytes. Failures are false, nullptr or -1, with the
// reason in LastError(); nothing is shown. The only exceptions are those of a damaged
// compressed text (EBZip2Error and its family).
//
// Lifetime of results: a returned `const char*` points into the object's buffers and
// stays valid only until the next call on the same object that reads a word or a text,
// or closes it: copy what you keep. Words and the password need no memory beyond the
// object, so that they read when a text's buffer cannot be had.
//
// Threads: an object is used by one thread at a time (the program's main thread); other
// objects may be used by other threads meanwhile. The registry may be called from any
// thread.
//
// Locking: every change holds an exclusive lock on the files from its start to its end,
// and runs no event loop while it holds it. Before it has the lock, a change may wait for
// another process and call the lock-wait handler; the handler may run the event loop,
// but must not call into this object again. Its last call (-1, the lock came) must not
// run it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"
#include "store/BZip2Block.h"
#include "store/DictionarySettings.h"
#include "store/IndexRecord.h"
#include "store/StoreConstants.h"

namespace tudien {

enum class TOpenMode { ReadWrite, ReadOnly };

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
// "qddat.dic: No space left on device", or an empty text when nothing failed.
std::string StoreErrorText(const TStoreError& error);

// A change that finds the lock taken waits for it; while it waits, the handler (if any)
// is called every few milliseconds with the seconds waited so far and may give up by
// returning false, and once more with -1 when the lock came after all. Without a handler
// the wait ends after LockWaitSeconds. Giving up fails the change with Busy.
inline constexpr double LockWaitSeconds = 30;
using TLockWaitHandler = std::function<bool(double waited)>;

struct TDictionaryOptions {
  TDictionarySettings Settings;
  TOpenMode Mode = TOpenMode::ReadWrite;
  // nullptr: the process's file system layer (FileSystem()), as it is at each call.
  TFileSystem* Files = nullptr;
  TLockWaitHandler LockWait = {};
};

// The stamps of the seven files as the object last saw them on the disk (after opening,
// or after its own last change), in StoreFileNames order; a cache over the texts compares
// them with the disk.
using TFileStamps = std::array<std::optional<TFileStamp>, StoreFileNames.size()>;

// Bulk import of original texts.
struct TImportEntry {
  std::string Word;
  std::string Text;
  bool HasText = false;
  // Set instead of Text when many entries have one text: it is held once.
  std::shared_ptr<const std::string> SharedText = {};
  const std::string& TextRef() const { return SharedText ? *SharedText : Text; }
};
// An entry of an import whose text is already a compressed block, kept elsewhere until
// the import fetches it: blockOf(entry, block) gives it, or false with errno set.
struct TBlockEntry {
  std::string_view Word;
  std::size_t TextSize = 0;  // of the text in the block
  bool HasText = false;
};
using TBlockSource = std::function<bool(std::size_t entry, std::string& block)>;
enum class TImportSkip { Duplicate, BadWord, TooLong };
struct TImportSkipped {
  std::size_t Entry;  // position in the entries given
  TImportSkip Reason;
};

enum class TTextState { Text, None, TooLong, Unreadable };

class TDictionary {
 public:
  // Nothing is opened yet: the files open at Open() or at the first call that needs
  // them. `folder` ends in '/' or gets one.
  explicit TDictionary(std::string folder, TDictionaryOptions options = {});
  ~TDictionary();
  TDictionary(const TDictionary&) = delete;
  TDictionary& operator=(const TDictionary&) = delete;

  const std::string& Folder() const;
  const TDictionarySettings& Settings() const;
  TOpenMode Mode() const;
  // New options take effect at the next opening; an open object is closed first.
  void SetOptions(TDictionaryOptions options);
  void SetLockWaitHandler(TLockWaitHandler handler);
  const TLockWaitHandler& LockWaitHandler() const;
  // Counts the calls that needed the files: an object whose count stands still is idle.
  std::uint64_t UseCount() const;

  // Opens the seven files (closing them first when open). Each must be a regular file: a
  // link, a FIFO or a folder in their place is refused. False with LastError() set.
  bool Open();
  // Closes the files and frees the text buffer; the next call that needs them opens
  // them again. The password's unlocked state stays.
  void Close();
  bool IsOpen() const;
  // Opens the files when they are not open; false when they cannot be.
  bool EnsureOpen();
  // Closes and opens again: what another process changed is taken up, and the object no
  // longer counts as changed.
  bool Reopen();
  // For a part of the process that reads the dictionary between others' uses (a lookup
  // across the shelf): when another process changed it, opens it again and counts that as
  // a change (ChangeCount), so that every other part that shows it looks again. True when
  // the object is open and current.
  bool FollowChanges();
  // Closes the files but remembers how they looked, so that opening them again later
  // still sees what another process changed meanwhile (Changed()). For an idle object.
  void Release();

  const TStoreError& LastError() const;
  std::string ErrorText() const;

  // True when another process changed the files since this object opened them or last
  // changed them itself. Changes made through an index (texts, deleting, renaming,
  // undeleting, attachments) refuse to act on a changed dictionary, since the index may
  // name another entry now; they fail with Changed and the caller reopens.
  bool Changed();
  const TFileStamps& FileStamps() const;
  // Counts the changes made through this object, so that every part of a process that
  // shows the dictionary can tell that another part changed it.
  std::uint64_t ChangeCount() const;

  // The longest text that can be stored or read.
  int BufferSize() const;

  int EntryCount();
  // nullptr when index is out of range or the word cannot be read.
  const char* ReadWord(int index);
  // The entry whose word equals key (found), or the nearest: the first entry that begins
  // with key, else the one just before where key would stand, else 0.
  int FindWord(std::string_view key, bool& found);
  // Where a new entry with that word belongs; -1 when an equal word exists (or the index
  // cannot be read).
  int FindInsertPosition(std::string_view word);
  // The raw record of an entry, for the tool, the checker and the search index.
  bool ReadIndexRecord(int index, IndexRecord& record);
  // The compressed current block of a record (the user version when there is one): true
  // with the bytes, false when it has none or they cannot be read.
  bool ReadCurrentBlock(const IndexRecord& record, std::string& block);

  // The entry's current text and what became of it: None when it has no text; TooLong
  // and Unreadable (bytes outside their file, a read error, no memory for the text
  // buffer) give nullptr. Throws on a damaged block.
  TTextState ReadEntryTextState(int index, const char*& text);
  // inRange is false for an index outside the entries. nullptr with inRange true: no
  // text, a text longer than BufferSize, or unreadable bytes.
  const char* ReadEntryText(int index, bool& inRange);
  // Stores the text as the entry's user version.
  bool WriteEntryText(int index, std::string_view text);
  bool HasUserText(int index);
  // Forgets the user version; false when the entry has no original.
  bool RestoreOriginal(int index);

  // False for an empty or longer than 255 byte word (index unchanged), for an existing
  // equal word (index -1), and for a file failure.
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
  // False when the slot cannot hold the password or the write fails.
  bool WritePassword(std::string_view password);
  // True unless the slot holds exactly the no-password marker; an unreadable slot counts
  // as a password, so that a damaged file never opens unguarded (ReadPassword tells the
  // two apart).
  bool HasPassword();
  // The user gave the password in this run. Bound to these files and this password: a
  // dictionary made anew in the same folder, or a password changed since, locks again.
  bool Unlocked() const;
  void SetUnlocked(bool unlocked);

  // Entries must be sorted by CompareVnText with no two equal. Words and blocks are
  // appended and made durable first; the index is then replaced in one rename, which is
  // the moment the import takes effect: stopped at any point before it, the dictionary
  // keeps exactly its old entries. Entries equal to an existing word, with an unusable
  // word, or with a text longer than BufferSize are skipped and listed. The texts are
  // compressed on every core, a batch at a time; keepGoing is asked before each batch,
  // and false stops the import as a failure would (Cancelled), the dictionary unchanged.
  bool ImportEntries(const std::vector<TImportEntry>& entries, std::vector<TImportSkipped>& skipped,
                     const std::function<void(std::size_t done, std::size_t total)>& progress = {},
                     const std::function<bool()>& keepGoing = {});
  // The same for texts already compressed: the blocks are fetched a batch at a time and
  // copied. A block that cannot be fetched fails the import, naming sourceName.
  bool ImportBlocks(const std::vector<TBlockEntry>& entries, const TBlockSource& blockOf, const std::string& sourceName,
                    std::vector<TImportSkipped>& skipped,
                    const std::function<void(std::size_t done, std::size_t total)>& progress = {},
                    const std::function<bool()>& keepGoing = {});

  struct TImpl;

 private:
  std::unique_ptr<TImpl> F;
};

// The seven files of a new dictionary in an existing folder, the header of "qddat.dic"
// carrying the display name (cut to 55 bytes). Does not open it. The first failure goes
// to `error`.
bool CreateDictionaryFiles(const std::string& folderPath, std::string_view displayName, TStoreError& error);

bool CharsEqual(unsigned char a, unsigned char b);
bool TextsEqual(std::string_view a, std::string_view b);

}  // namespace tudien
