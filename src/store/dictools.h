// The dictionary store as plain functions over "the current dictionary": one TDictionary
// of the registry at a time, opened by OpenDictionary and let go by CloseDictionary. The
// main window and the dialogs call these; new code and tudien-tool hold TDictionary
// objects themselves (store/Dictionary.h), with the same contracts.
//
// Texts and words are one-byte VNI bytes. Every returned text points into the current
// dictionary's buffer and stays valid only until the next store operation that reads a
// word or a text: copy what you keep. Failures are false, nullptr or -1; nothing is shown.
// The only exceptions are those of a damaged compressed text (EBZip2Error and its family).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/Dictionary.h"

namespace tudien {

// Opens program folder + "+" + Name + "/"; Name is the folder name in digit form and
// the settings section of its "BufferSize". Every call, successful or not, is to be
// followed by CloseDictionary. Each of the seven files must be a regular file: a link,
// a FIFO or a folder in their place is refused.
bool OpenDictionary(std::string_view name);
// The same on any folder, with the settings section given. ReadOnly opens every file
// for reading only, as on a read-only medium; every change then fails. The folder's
// object comes from the registry, so whoever else holds it shares it.
bool OpenDictionaryFolder(const std::string& folder, std::string_view settingsSection,
                          TOpenMode mode = TOpenMode::ReadWrite);
// Closes the current dictionary's files and lets it go.
void CloseDictionary();
bool DictionaryIsOpen();
// The current dictionary, or nullptr; the same object that the registry hands out for
// its folder.
TDictionary* CurrentDictionary();
std::shared_ptr<TDictionary> CurrentDictionaryHandle();

// The error of the last failed call of these functions (see TDictionary::LastError).
const TStoreError& LastStoreError();
std::string StoreErrorText();

// The handler of every dictionary opened through OpenDictionary from now on, and of the
// current one (see TLockWaitHandler).
void SetLockWaitHandler(std::function<bool(double waited)> handler);

// The current dictionary's TDictionary calls of the same names.
bool DictionaryChanged();
bool ReopenDictionary();
int BufferSize();
int EntryCount();
const char* ReadWord(int index);
int FindWord(std::string_view key, bool& found);
int FindInsertPosition(std::string_view word);
TTextState ReadEntryTextState(int index, const char*& text);
const char* ReadEntryText(int index, bool& inRange);
// A nullptr text stores nothing and is true.
bool WriteEntryText(int index, const char* text);
bool WriteEntryText(int index, std::string_view text);
bool HasUserText(int index);
bool RestoreOriginal(int index);
// A nullptr word is false.
bool AddEntry(const char* word, int& index);
bool AddEntry(std::string_view word, int& index);
bool DeleteEntry(int index);
int DeletedCount();
const char* ReadDeletedWord(int index);
const char* ReadDeletedText(int index);
bool UndeleteEntry(int deletedIndex);
bool RenameEntry(int& index, std::string_view newWord);
bool ImportAttachment(int index, const std::string& fileName);
bool ExportAttachment(int index, const std::string& fileName);
const char* AttachmentName(int index);
bool HasAttachment(int index);
const char* ReadPassword();
bool WritePassword(std::string_view password);
bool HasPassword();
bool ReadIndexRecord(int index, IndexRecord& record);
bool ImportEntries(const std::vector<TImportEntry>& entries, std::vector<TImportSkipped>& skipped,
                   const std::function<void(std::size_t done, std::size_t total)>& progress = {},
                   const std::function<bool()>& keepGoing = {});

// The seven files of a new dictionary in an existing folder (see the overload in
// store/Dictionary.h); a failure is told by LastStoreError.
bool CreateDictionaryFiles(const std::string& folderPath, std::string_view displayName);

}  // namespace tudien
