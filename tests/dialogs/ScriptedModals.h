// Modal dialogs of the code under test answered in order by the test, without an event
// loop of their own: the answer acts on the real dialog and its result is returned. A
// dialog nobody expected fails the test and answers Cancel instead of waiting forever.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <deque>
#include <functional>
#include <vector>

#include "ModalAnswerer.h"
#include "dialogs/ModalRun.h"
#include "dialogs/MyDialog.h"

namespace tudien::test {

class TScriptedModals {
 public:
  TScriptedModals() {
    SetModalRunner([this](QDialog& dialog) { return Run(dialog); });
  }
  ~TScriptedModals() {
    SetModalRunner({});
    EXPECT_TRUE(FAnswers.empty()) << FAnswers.size() << " dialogs expected but not shown";
  }

  // Clicks the button of that object name or caption ("Yes", "OK", ...).
  void Answer(const QString& button) {
    Answer([button](QDialog& dialog) {
      for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>()) {
        if (b->objectName() == button || b->text().remove('&') == button) {
          b->click();
          return dialog.result();
        }
      }
      ADD_FAILURE() << "no button " << button.toStdString() << " in " << TModalAnswerer::TextOf(&dialog).toStdString();
      return int(mrCancel);
    });
  }
  void Answer(std::function<int(QDialog&)> action) { FAnswers.push_back(std::move(action)); }

  const std::vector<TSeenDialog>& Seen() const { return FSeen; }
  QString LastText() const { return FSeen.empty() ? QString() : FSeen.back().Text; }

 private:
  int Run(QDialog& dialog) {
    FSeen.push_back({dialog.windowTitle(), TModalAnswerer::TextOf(&dialog)});
    if (FAnswers.empty()) {
      ADD_FAILURE() << "unexpected dialog \"" << FSeen.back().Title.toStdString() << "\": "
                    << FSeen.back().Text.toStdString();
      return mrCancel;
    }
    auto answer = std::move(FAnswers.front());
    FAnswers.pop_front();
    dialog.setResult(0);
    return answer(dialog);
  }

  std::deque<std::function<int(QDialog&)>> FAnswers;
  std::vector<TSeenDialog> FSeen;
};

}  // namespace tudien::test
