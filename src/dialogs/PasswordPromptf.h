// The prompt for the password of a protected dictionary. The caller fills Label1 and
// shows it; it closes accepted only on the open dictionary's password, and a wrong one
// says so and asks again. The text wraps, and the dialog grows to show all of it.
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
  // The check at opening: the typed text, or the text the keyboard would have composed
  // of the same keys, and the open dictionary's stored password are equal by the
  // collation compare.
  bool PasswordAccepted() const;

  // OK and Enter: a wrong password is said and the box is emptied for another try.
  void accept() override;

  // Fits the dialog to the text of Label1 before it shows.
  void setVisible(bool visible) override;

 private:
  void FitLabel();
};

}  // namespace tudien
