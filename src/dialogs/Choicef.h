// The book shelf: the dictionaries beside the program, one line each in their shown
// form; choosing one, and adding, renaming and taking dictionaries off the shelf.
//
// A dictionary is the folder "+" + ToDigitForm(name) of the program folder. Each line
// remembers the folder it was read from, so a folder whose name is not the digit form
// of its shown name is still the one renamed or removed.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <optional>
#include <string>

#include "store/Shelf.h"

namespace tudien {

class TChoiceForm : public QDialog {
  Q_OBJECT
 public:
  // current: the name of the dictionary open in the main window, one-byte code. While it
  // is open it can be neither renamed nor removed, as the files it holds open forbid.
  explicit TChoiceForm(QWidget* parent = nullptr, std::string current = {});

  QLabel* Label1;
  QListWidget* ListBox1;
  QPushButton* BtnSelect;
  QPushButton* BtnClose;
  QPushButton* BtnRename;
  QPushButton* BtnAdd;
  QPushButton* BtnDelete;

  void ListBox1Click();
  void ListBox1DblClick();
  void BtnAddClick();
  void BtnRenameClick();
  void BtnDeleteClick();

  // The line's name in the one-byte code and its folder name ("+...").
  int LineCount() const { return ListBox1->count(); }
  std::string LineName(int row) const;
  std::string LineFolder(int row) const;
  // The selected line's name; nullopt when no line is selected.
  std::optional<std::string> SelectedName() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  // The new-dictionary dialog, then the name's check: nullopt when cancelled or refused.
  std::optional<std::string> AskDictionaryName(const QString& caption, const std::string& initial);
  // `shown`: the name the line shows, when other than `name`.
  void AddLine(const std::string& name, const std::string& folder, const std::string& shown = {});
  void SetLine(int row, const std::string& name, const std::string& folder, const std::string& shown = {});
  bool IsOpenDictionary(const std::string& folder) const;

  std::string FProgramFolder;
  std::string FCurrent;
};

// The shelf, shown modally and released. The chosen dictionary's name in the one-byte
// code, or nullopt when nothing was chosen: closed without OK, or OK with no line.
std::optional<std::string> ChooseDictionary(QWidget* owner, const std::string& current);

// Why a typed name cannot become a folder of the shelf (ShelfNameProblem), or nullopt
// when it can.
std::optional<QString> DictionaryNameProblem(const std::string& name);

// The name dialog with that caption, then the name's check; a refused name is said in
// the message dialog, and then dropped or asked again with the name typed. nullopt when
// cancelled or dropped.
enum class TRefusedName { Drop, AskAgain };
std::optional<std::string> AskNewDictionaryName(QWidget* owner, const QString& caption, const std::string& initial,
                                                TRefusedName refused = TRefusedName::Drop);

// Makes a new dictionary on the shelf, its folder and its files, and gives the folder's
// path ending in '/'. nullopt, with the message for the user in problem, when the folder
// exists already or cannot be made; nothing is then left behind.
std::optional<std::string> CreateShelfDictionary(const std::string& name, QString& problem);

}  // namespace tudien
