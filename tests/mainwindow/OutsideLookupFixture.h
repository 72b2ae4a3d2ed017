// The window of the running instance hosted by the test, and `tudien WORD` run as a real
// process of its own beside it, on the same runtime folder.
#pragma once

#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <memory>
#include <vector>

#include "MainWindowFixture.h"
#include "platform/PrivateFolder.h"

namespace tudien::test {

class OutsideLookupTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ASSERT_TRUE(Runtime.isValid());
    SetRuntimeFolder(Runtime.filePath("tudien-atoms").toStdString());
    // The title the program has: the other start looks for instances by it.
    QCoreApplication::setApplicationName("tudien");
    MakeDictionary("Animals", {{"apple", "a round fruit"},
                               {"dog", "an animal that barks"},
                               {QString::fromUtf8("xin chào"), "hello"},
                               {"zebra", "a striped horse"}});
    MakeDictionary("Fruits", {{"apple", "grows on a tree"}, {"pear", "a sweet fruit"}});
    UseDictionary("Animals");
  }
  void TearDown() override {
    for (auto& p : Processes)
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished();
      }
    MainWindowTest::TearDown();
    SetRuntimeFolder("");
  }

  // Starts the built program with the arguments, on the platform given, in folders of
  // the test's own. It is not waited for: the instance in this process must answer it.
  QProcess* Run(const QStringList& arguments, const QString& platform = "offscreen") {
    Processes.push_back(std::make_unique<QProcess>());
    QProcess* p = Processes.back().get();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", Runtime.path());
    env.insert("HOME", Root.filePath("home"));
    env.insert("XDG_CONFIG_HOME", Root.filePath("home/config"));
    env.insert("XDG_DATA_HOME", Root.filePath("home/data"));
    env.insert("XDG_CACHE_HOME", Root.filePath("home/cache"));
    env.insert("QT_QPA_PLATFORM", platform);
    p->setProcessEnvironment(env);
    p->start(TUDIEN_PROGRAM, arguments);
    EXPECT_TRUE(p->waitForStarted());
    return p;
  }
  // Runs the event loop until the process has ended; its exit status, -1 when it has not.
  static int Ended(QProcess* p) {
    if (!WaitFor([p] { return p->state() == QProcess::NotRunning; }, 20000)) return -1;
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit) << p->readAllStandardError().toStdString();
    return p->exitCode();
  }

  // The all-dictionaries mode as the window shows it: a row per dictionary that
  // answered, and the answers' text.
  QStringList Rows() const {
    QStringList rows;
    auto* list = Form->findChild<QListWidget*>("EverywhereList");
    for (int i = 0; list && i < list->count(); ++i) rows << list->item(i)->text();
    return rows;
  }
  QString Shown() const {
    auto* view = Form->findChild<QTextBrowser*>("EverywhereView");
    return view && view->isVisible() ? view->toPlainText() : QString();
  }

  QTemporaryDir Runtime;
  std::vector<std::unique_ptr<QProcess>> Processes;
};

}  // namespace tudien::test
