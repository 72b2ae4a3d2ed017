// The entry name dialog: the word of a new entry, or the new word of a renamed one. One
// instance lives for the whole run and keeps its text between uses; the caller sets
// the caption, shows it modally and reads the name after OK.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>
#include <string>
#include <string_view>

namespace tudien {

class TCDAddWordDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TCDAddWordDlg(QWidget* parent = nullptr);
  ~TCDAddWordDlg() override;

  // The program's instance: the latest one created and still alive.
  static TCDAddWordDlg* Instance();

  QLabel* Label1;
  QLineEdit* SongName;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  QPushButton* BitBtn1;

  // Each time the dialog becomes active.
  void FormActivate();
  void SongNameChange();

  // The name in the one-byte code; nullopt only for a text set by the program that the
  // code cannot hold (the edit refuses such typing).
  std::optional<std::string> SongNameBytes() const;
  void SetSongNameBytes(std::string_view oneByte);

  // Esc and the close box answer mrCancel, as the cancel button does.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  // F1 opens the help, as the Help button does.
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tudien
