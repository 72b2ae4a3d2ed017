/*
 * Builds a session from a shelf name. Its folder is the ToDigitForm of the name, and an empty name
 * reads no settings.
 */
#include "mainwindow/DictionarySession.h"

#include "mainwindow/DataIndex.h"
#include "mainwindow/MainTexts.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "search/LooseIndex.h"
#include "store/Dictionary.h"
#include "store/StoreConstants.h"
#include "store/dictools.h"
#include "vietnamese/Collation.h"

namespace tudien {

// Formated is read from the name's section of the settings file; it is off when the key is absent
// or 0.
TDictionarySession::TDictionarySession(std::string name)
    : FName(std::move(name)), FFolderName(ToDigitForm(FName)), FDataIndex(std::make_unique<TDataIndex>()) {
  if (!FName.empty()) {
    TIniFile ini(SettingsFileName());
    FFormated = ini.ReadInteger(FName, FormatedKey, 0) != 0;
  }
}

TDictionarySession::~TDictionarySession() = default;

std::string TDictionarySession::Folder() const { return ProgramFolder() + DictionaryFolderPrefix + FFolderName + "/"; }

}  // namespace tudien
