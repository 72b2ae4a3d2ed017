// One dictionary as the main window shows it: its name on the shelf, whether the user
// may read it (open, and its password given), its settings, its search index and its
// index of loose forms. The window opens a dictionary by making a session, and only the
// window writes it; its parts and whoever observes the window read it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tudien {

class TCDDatForm;
class TDataIndex;
class TDictionary;
class TLooseSuggestions;
namespace search {
class TLooseIndex;
}

class TDictionarySession {
 public:
  // The shelf's dictionary of that name (one-byte code); an empty name is none. Its
  // settings are read here; the store is opened by the window.
  explicit TDictionarySession(std::string name);
  ~TDictionarySession();
  TDictionarySession(const TDictionarySession&) = delete;
  TDictionarySession& operator=(const TDictionarySession&) = delete;

  const std::string& Name() const { return FName; }
  // The folder's name on the shelf, without the program folder.
  const std::string& FolderName() const { return FFolderName; }
  // The folder with its trailing slash.
  std::string Folder() const;
  // The dictionary's object, shared with every other part of the process that uses it;
  // null when the store could not open it.
  TDictionary* Dictionary() const { return FDictionary.get(); }
  // The store has it open and the user may read it.
  bool Access() const { return FAccess; }
  // Plain texts are marked text (the dictionary's "Formated" setting).
  bool Formated() const { return FFormated; }
  // The full-text index behind Search in Data; one for each session.
  TDataIndex& DataIndex() const { return *FDataIndex; }
  // The entries ordered by the loose forms of their words, once built; null before.
  const search::TLooseIndex* LooseIndex() const { return FLooseIndex.get(); }

 private:
  friend class TCDDatForm;
  friend class TLooseSuggestions;

  std::string FName;
  std::string FFolderName;
  std::shared_ptr<TDictionary> FDictionary;
  // The object's ChangeCount as the window last showed it: a change made through the
  // object by another part of the process is followed as another program's is.
  std::uint64_t FShownChanges = 0;
  bool FAccess = false;
  bool FFormated = false;
  std::unique_ptr<TDataIndex> FDataIndex;
  std::unique_ptr<search::TLooseIndex> FLooseIndex;
};

}  // namespace tudien
