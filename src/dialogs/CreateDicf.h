// The small name dialog of the book shelf: the name of a new dictionary, or the new
// name of a renamed one. The shelf sets the caption.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>
#include <string>

namespace tudien {

class TCreateDicDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TCreateDicDlg(QWidget* parent = nullptr);

  QLabel* Label1;
  QLineEdit* DicName;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  void FormActivate();

  // The typed name in the one-byte code; nullopt when it holds a character the code
  // cannot (the edit refuses those, so only a text set by the program can).
  std::optional<std::string> DicNameBytes() const;
  void SetDicName(const std::string& oneByte);

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
};

// Vietnamese letters typed from now on come out in the one-byte code: the names and
// patterns that the dialogs take are kept in it.
void UseOneByteKeyboard();

}  // namespace tudien
