// The go-to-line dialog and the command that uses it.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <optional>

class QTextEdit;

namespace tudien {

class TGoLine : public QDialog {
  Q_OBJECT
 public:
  explicit TGoLine(QWidget* parent = nullptr);

  QFrame* Bevel1;
  QLabel* Label1;
  QComboBox* ComboBox1;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  // Esc and the close box answer mrCancel, as the cancel button does.
  void reject() override;
};

// A whole decimal number, optionally signed and surrounded by blanks; nullopt otherwise.
std::optional<int> ParseWholeNumber(const QString& text);

// Asks for a line number N and puts the editor's caret, without a selection, at the start
// of line N - 1 counted from 0. Lines are the document's paragraphs (text blocks), which
// is what a rich edit counts when it does not wrap. 0 means the start of the caret's own
// line; a number past the last line, or below 0, puts the caret at the end of the text.
// A text that is not a whole number is reported and leaves the caret where it was.
// Returns whether the caret was placed.
bool GotoLineNumber(QWidget* owner, QTextEdit* editor);

}  // namespace tudien
