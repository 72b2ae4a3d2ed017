// The prompt for the password of a protected dictionary. It has no logic of its own:
// the caller fills Label1, shows it and checks what was typed. The text wraps, and the
// dialog grows to show all of it.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>
#include <string>

namespace tudien {

class TPasswordPrompt : public QDialog {
  Q_OBJECT
 public:
  explicit TPasswordPrompt(QWidget* parent = nullptr);

  QLabel* Label1;
  QLineEdit* Password;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;

  // The typed text in the one-byte code; nullopt when it holds a character the code
  // cannot (the edit refuses those, so only a text set by the program can).
  std::optional<std::string> PasswordBytes() const;
  // The check at opening: the typed text and the open dictionary's stored password are
  // equal by the collation compare.
  bool PasswordAccepted() const;

  // Fits the dialog to the text of Label1 before it shows.
  void setVisible(bool visible) override;

 private:
  void FitLabel();
};

}  // namespace tudien
