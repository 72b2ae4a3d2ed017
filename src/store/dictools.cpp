/*
 * Keeps one current TDictionary, obtained from the registry by OpenDictionaryFolder and released
 * by CloseDictionary, and forwards each plain function to it. Errors come from one of two places.
 * GError holds an error saved at close or produced by CreateDictionaryFiles, and GErrorIsOwn says
 * when LastStoreError should return it instead of the dictionary's own LastError. Every forwarding
 * call goes through Cur, which clears that flag, so the next error query reads the dictionary
 * again. GOpened remembers a successful Open or Reopen, so DictionaryIsOpen can reopen files the
 * dictionary has let go while idle.
 */
#include "store/dictools.h"

#include "platform/ProgramFolder.h"
#include "store/DictionaryRegistry.h"

namespace tudien {

namespace {

// Shared with whoever else got this folder from the registry; reset here only drops this module's
// reference.
std::shared_ptr<TDictionary> GCurrent;
// Passed in the options of each newly opened dictionary, and pushed into the current one by
// SetLockWaitHandler.
TLockWaitHandler GLockWait;
// The error of a call that had no dictionary to keep it: no current one, or creating.
TStoreError GError;
// Set by CloseDictionary and CreateDictionaryFiles; cleared by OpenDictionaryFolder and by every
// call that goes through Cur.
bool GErrorIsOwn = false;

// The current dictionary for a call; the call's error is then its.
// The current dictionary opened and was not closed since; it may have been let go
// while idle.
bool GOpened = false;

// Clearing the flag is the point: any forwarding call hands error reporting back to the current
// dictionary. Calling it twice in one expression only clears it again.
TDictionary* Cur() {
  GErrorIsOwn = false;
  return GCurrent.get();
}

}  // namespace

// The name serves both as the folder's last component and as the settings section, e.g. "abc"
// opens ProgramFolder() + DictionaryFolderPrefix + "abc/".
bool OpenDictionary(std::string_view name) {
  return OpenDictionaryFolder(ProgramFolder() + DictionaryFolderPrefix + std::string(name) + "/", name);
}

bool OpenDictionaryFolder(const std::string& folder, std::string_view settingsSection, TOpenMode mode) {
  // Closing first saves the previous dictionary's error in GError and closes its files before the
  // registry hands out the next object.
  CloseDictionary();
  GErrorIsOwn = false;
  GCurrent = TDictionaryRegistry::Instance().Get(
      folder, TDictionaryOptions{TDictionarySettings::Read(settingsSection), mode, nullptr, GLockWait});
  // GCurrent stays set even when Open fails, so LastStoreError reports this dictionary's failure
  // and CloseDictionary still has something to release.
  return GOpened = GCurrent->Open();
}

void CloseDictionary() {
  if (!GCurrent) return;
  // The error must be copied before reset, since afterwards no dictionary is left to ask; the flag
  // makes LastStoreError return the copy.
  GError = GCurrent->LastError();
  GErrorIsOwn = true;
  GCurrent->Close();
  GCurrent.reset();
  GOpened = false;
}

// A current dictionary let go while idle is open to its callers: it opens again here.
bool DictionaryIsOpen() { return GCurrent && (GCurrent->IsOpen() || (GOpened && GCurrent->EnsureOpen())); }
TDictionary* CurrentDictionary() { return GCurrent.get(); }
// Unlike CurrentDictionary, the returned handle keeps the object alive after CloseDictionary.
std::shared_ptr<TDictionary> CurrentDictionaryHandle() { return GCurrent; }

// Example: right after CloseDictionary the flag is set and the saved copy is returned; after any
// forwarded call it is clear and the dictionary's live LastError is returned.
const TStoreError& LastStoreError() { return GErrorIsOwn || !GCurrent ? GError : GCurrent->LastError(); }
std::string StoreErrorText() { return StoreErrorText(LastStoreError()); }

void SetLockWaitHandler(std::function<bool(double)> handler) {
  GLockWait = std::move(handler);
  // Storing first and then updating the current dictionary gives present and future dictionaries
  // the same handler.
  if (GCurrent) GCurrent->SetLockWaitHandler(GLockWait);
}

// Without a current dictionary every call answers as for a closed one.
bool DictionaryChanged() { return Cur() && Cur()->Changed(); }
// GOpened takes the outcome, so after a failed reopen DictionaryIsOpen stops trying EnsureOpen.
bool ReopenDictionary() { return Cur() && (GOpened = Cur()->Reopen()); }
// Goes through DictionaryIsOpen, which may reopen idle files first; a closed or missing dictionary
// gives 0.
int BufferSize() { return DictionaryIsOpen() ? Cur()->BufferSize() : 0; }
int EntryCount() { return Cur() ? Cur()->EntryCount() : 0; }
const char* ReadWord(int index) { return Cur() ? Cur()->ReadWord(index) : nullptr; }
int FindWord(std::string_view key, bool& found) {
  // Cleared first so that with no dictionary the caller still sees found as false.
  found = false;
  return Cur() ? Cur()->FindWord(key, found) : 0;
}
int FindInsertPosition(std::string_view word) { return Cur() ? Cur()->FindInsertPosition(word) : -1; }
TTextState ReadEntryTextState(int index, const char*& text) {
  text = nullptr;
  return Cur() ? Cur()->ReadEntryTextState(index, text) : TTextState::Unreadable;
}
const char* ReadEntryText(int index, bool& inRange) {
  inRange = false;
  return Cur() ? Cur()->ReadEntryText(index, inRange) : nullptr;
}
bool WriteEntryText(int index, const char* text) { return !text || WriteEntryText(index, std::string_view(text)); }
bool WriteEntryText(int index, std::string_view text) { return Cur() && Cur()->WriteEntryText(index, text); }
bool HasUserText(int index) { return Cur() && Cur()->HasUserText(index); }
bool RestoreOriginal(int index) { return Cur() && Cur()->RestoreOriginal(index); }
bool AddEntry(const char* word, int& index) { return word && AddEntry(std::string_view(word), index); }
bool AddEntry(std::string_view word, int& index) { return Cur() && Cur()->AddEntry(word, index); }
bool DeleteEntry(int index) { return Cur() && Cur()->DeleteEntry(index); }
int DeletedCount() { return Cur() ? Cur()->DeletedCount() : 0; }
const char* ReadDeletedWord(int index) { return Cur() ? Cur()->ReadDeletedWord(index) : nullptr; }
const char* ReadDeletedText(int index) { return Cur() ? Cur()->ReadDeletedText(index) : nullptr; }
bool UndeleteEntry(int deletedIndex) { return Cur() && Cur()->UndeleteEntry(deletedIndex); }
bool RenameEntry(int& index, std::string_view newWord) { return Cur() && Cur()->RenameEntry(index, newWord); }
bool ImportAttachment(int index, const std::string& fileName) {
  return Cur() && Cur()->ImportAttachment(index, fileName);
}
bool ExportAttachment(int index, const std::string& fileName) {
  return Cur() && Cur()->ExportAttachment(index, fileName);
}
const char* AttachmentName(int index) { return Cur() ? Cur()->AttachmentName(index) : nullptr; }
bool HasAttachment(int index) { return Cur() && Cur()->HasAttachment(index); }
const char* ReadPassword() { return Cur() ? Cur()->ReadPassword() : nullptr; }
bool WritePassword(std::string_view password) { return Cur() && Cur()->WritePassword(password); }
// No dictionary counts as guarded, as an unreadable slot does.
bool HasPassword() { return !Cur() || Cur()->HasPassword(); }
bool ReadIndexRecord(int index, IndexRecord& record) { return Cur() && Cur()->ReadIndexRecord(index, record); }
bool ImportEntries(const std::vector<TImportEntry>& entries, std::vector<TImportSkipped>& skipped,
                   const std::function<void(std::size_t, std::size_t)>& progress,
                   const std::function<bool()>& keepGoing) {
  return Cur() && Cur()->ImportEntries(entries, skipped, progress, keepGoing);
}

// Creating has no dictionary to hold its error, so GError is emptied, marked as the answer to
// LastStoreError, and filled by the overload. A current dictionary stays open, but its errors are
// hidden until the next forwarded call.
bool CreateDictionaryFiles(const std::string& folderPath, std::string_view displayName) {
  GError = {};
  GErrorIsOwn = true;
  return CreateDictionaryFiles(folderPath, displayName, GError);
}

}  // namespace tudien
