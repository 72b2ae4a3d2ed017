// The one message dialog that every question and notice of the program goes through:
// built in code at each call, text in the "Vietnam" font, topmost.
#pragma once

#include <QDialog>
#include <QPushButton>
#include <QString>
#include <cstdint>
#include <initializer_list>

namespace tudien {

enum TDialogKind : std::uint8_t { dkWarning, dkError, dkInformation, dkConfirmation, dkCustom };

enum TDialogButton : std::uint8_t {
  dbYes, dbNo, dbOK, dbCancel, dbAbort, dbRetry, dbIgnore, dbAll, dbNoToAll, dbYesToAll, dbHelp
};

// Bit n stands for the button of value n; bits 11 to 15 are ignored.
using TDialogButtons = std::uint16_t;
constexpr TDialogButtons DialogButtons(std::initializer_list<TDialogButton> buttons) {
  TDialogButtons set = 0;
  for (TDialogButton b : buttons) set = static_cast<TDialogButtons>(set | (1u << b));
  return set;
}

// Modal results; OK or Yes is the only answer that acts.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
                    mrAll = 8, mrNoToAll = 9, mrYesToAll = 10 };

class TMessageForm : public QDialog {
  Q_OBJECT
 public:
  explicit TMessageForm(QWidget* parent = nullptr);

  int HelpContext = 0;
  QString HelpFile;

  void OnHelpButton();

  // Esc presses the cancel button and does nothing without one.
  void reject() override;

 protected:
  // The close box and the system menu answer mrCancel whatever the buttons are.
  void closeEvent(QCloseEvent* event) override;

 private:
  friend TMessageForm* BuildMessageDialog(const QString&, TDialogKind, TDialogButtons);
  QPushButton* FCancelButton = nullptr;
};

// The caller owns the form.
TMessageForm* BuildMessageDialog(const QString& text, TDialogKind kind, TDialogButtons buttons);
int ShowMessageDialog(const QString& text, TDialogKind kind, TDialogButtons buttons, int helpContext = 0);
int ShowMessageDialogAt(const QString& text, TDialogKind kind, TDialogButtons buttons, int helpContext, int x, int y,
                        const QString& helpFile);

}  // namespace tudien
