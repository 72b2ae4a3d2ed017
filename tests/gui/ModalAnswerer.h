// Answers the modal dialogs that the code under test opens, in order, and records what
// each of them said.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

namespace tudien::test {

struct TSeenDialog {
  QString Title;
  QString Text;  // the texts of its labels, joined by newlines
};

class TModalAnswerer : public QObject {
 public:
  TModalAnswerer();
  ~TModalAnswerer() override;

  // The next dialog is answered by clicking its button with that object name or,
  // failing that, with that text ("Yes", "OK", "&No", ...).
  void Answer(const QString& button);
  // The next dialog is handed to the function, which must close it.
  void Answer(std::function<void(QWidget*)> action);

  const std::vector<TSeenDialog>& Seen() const { return FSeen; }
  QString LastText() const { return FSeen.empty() ? QString() : FSeen.back().Text; }
  // Answers that no dialog has asked for yet.
  std::size_t Pending() const { return FAnswers.size(); }
  // From now on a dialog that no answer waits for fails the test and is closed, instead
  // of staying for the test to see.
  void FailUnexpected() { FFailUnexpected = true; }

  static QString TextOf(QWidget* dialog);
  static bool Click(QWidget* dialog, const QString& button);

 private:
  void Poll();

  QTimer FTimer;
  std::deque<std::function<void(QWidget*)>> FAnswers;
  std::vector<TSeenDialog> FSeen;
  QWidget* FCurrent = nullptr;
  bool FFailUnexpected = false;
};

// Runs the event loop until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = 5000);

}  // namespace tudien::test
