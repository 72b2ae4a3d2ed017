/*
 * A 5 ms timer looks for the active modal widget and hands each newly shown one to the next queued
 * answer, in the order the answers were queued, while recording its title and label text. FCurrent
 * holds the dialog being answered, so a dialog still open after its answer is not answered twice.
 * The destructor fails the test if answers were never used. WaitFor runs the event loop so that
 * this timer can fire while a test waits.
 */
#include "ModalAnswerer.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>

namespace tudien::test {

TModalAnswerer::TModalAnswerer() {
  // A dialog's exec() runs its own event loop, so only a timer firing inside that loop can reach
  // the dialog.
  FTimer.setInterval(5);
  connect(&FTimer, &QTimer::timeout, this, &TModalAnswerer::Poll);
  FTimer.start();
}

TModalAnswerer::~TModalAnswerer() { EXPECT_TRUE(FAnswers.empty()) << FAnswers.size() << " dialogs expected but not shown"; }

void TModalAnswerer::Answer(const QString& button) {
  FAnswers.push_back([button](QWidget* dialog) {
    if (!Click(dialog, button)) {
      ADD_FAILURE() << "no button " << button.toStdString() << " in dialog " << TextOf(dialog).toStdString();
      // Rejecting the dialog ends its event loop, so a missing button fails the test instead of
      // hanging it.
      if (auto* d = qobject_cast<QDialog*>(dialog)) d->reject();
    }
  });
}

void TModalAnswerer::Answer(std::function<void(QWidget*)> action) { FAnswers.push_back(std::move(action)); }

QString TModalAnswerer::TextOf(QWidget* dialog) {
  if (auto* box = qobject_cast<QMessageBox*>(dialog)) return box->text();
  QStringList texts;
  for (QLabel* label : dialog->findChildren<QLabel*>())
    if (!label->text().isEmpty()) texts << label->text();
  return texts.join('\n');
}

bool TModalAnswerer::Click(QWidget* dialog, const QString& button) {
  QList<QAbstractButton*> buttons = dialog->findChildren<QAbstractButton*>();
  for (QAbstractButton* b : buttons) {
    // Object names are tried before texts, and hidden buttons never match.
    if (b->objectName() == button && b->isVisible()) {
      b->click();
      return true;
    }
  }
  for (QAbstractButton* b : buttons) {
    QString text = b->text();
    // A button shown as "&No" matches both "&No" and "No", because remove strips the mnemonic
    // ampersand from the copy.
    if ((text == button || text.remove('&') == button) && b->isVisible()) {
      b->click();
      return true;
    }
  }
  return false;
}

void TModalAnswerer::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  // A dialog that is still open after its answer is skipped here.
  if (modal == nullptr || modal == FCurrent || !modal->isVisible()) return;
  // A dialog the test did not expect stays for the test to see, unless it asked for none.
  if (FAnswers.empty() && !FFailUnexpected) return;
  // Closing a dialog may delete it; the QPointer then becomes null instead of dangling.
  QPointer<QWidget> guard = modal;
  FCurrent = modal;
  FSeen.push_back({modal->windowTitle(), TextOf(modal)});
  if (FAnswers.empty()) {
    ADD_FAILURE() << "unexpected dialog: " << FSeen.back().Text.toStdString();
    if (auto* d = qobject_cast<QDialog*>(modal))
      d->reject();
    else
      modal->close();
    if (guard == nullptr || !guard->isVisible()) FCurrent = nullptr;
    return;
  }
  // The answer leaves the queue before it runs, so a dialog it opens in turn gets the next answer.
  auto answer = std::move(FAnswers.front());
  FAnswers.pop_front();
  answer(modal);
  // FCurrent is cleared only once the dialog has gone.
  if (guard == nullptr || !guard->isVisible()) FCurrent = nullptr;
}

bool WaitFor(const std::function<bool()>& condition, int milliseconds) {
  QDeadlineTimer deadline(milliseconds);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    // Each pass handles events for at most 10 ms before the condition is checked again.
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace tudien::test
