#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "ModalAnswerer.h"
#include "mainwindow/onlyInstance.h"
#include "platform/GlobalAtom.h"

namespace tudien::test {
namespace {

// Each instance is a real process of its own; they share one runtime folder.
class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Runtime.isValid());
    Env = QProcessEnvironment::systemEnvironment();
    Env.insert("XDG_RUNTIME_DIR", Runtime.path());
    Env.insert("TMPDIR", Runtime.path());
  }
  void TearDown() override {
    for (auto& p : Processes) {
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished();
      }
    }
  }

  QProcess* Launch(const QString& answer) {
    Processes.push_back(std::make_unique<QProcess>());
    QProcess* p = Processes.back().get();
    p->setProcessEnvironment(Env);
    p->start(INSTANCE_PROBE, {Title, answer});
    EXPECT_TRUE(p->waitForStarted());
    return p;
  }
  // Reads the probe's output until the line starting with `what` arrives.
  static QString ReadUntil(QProcess* p, const QString& what) {
    QString all;
    while (!all.contains(what)) {
      if (!p->waitForReadyRead(5000)) {
        all += "\n[stderr] " + QString::fromUtf8(p->readAllStandardError());
        break;
      }
      all += QString::fromUtf8(p->readAll());
    }
    return all;
  }
  static void Quit(QProcess* p) {
    p->write("quit\n");
    EXPECT_TRUE(p->waitForFinished(5000));
  }

  const QString Title = "tudien-probe";
  QTemporaryDir Runtime;
  QProcessEnvironment Env;
  std::vector<std::unique_ptr<QProcess>> Processes;
};

TEST_F(SingleInstanceTest, NoRaisesTheFirstAndEndsTheSecond) {
  QProcess* first = Launch("yes");
  QString out = ReadUntil(first, "\nready\n");
  EXPECT_FALSE(out.contains("asked:")) << out.toStdString();
  EXPECT_TRUE(out.contains("title:" + Title));

  QProcess* second = Launch("no");
  QString answer = ReadUntil(second, "title:");
  EXPECT_TRUE(answer.contains("asked:This application is already loaded, contiune?")) << answer.toStdString();
  EXPECT_TRUE(answer.contains("terminate:1"));
  EXPECT_TRUE(second->waitForFinished(5000));
  EXPECT_TRUE(ReadUntil(first, "raised").contains("raised"));
  Quit(first);
}

TEST_F(SingleInstanceTest, YesRunsBothAndTheCountKeepsAsking) {
  QProcess* first = Launch("yes");
  ReadUntil(first, "\nready\n");
  QProcess* second = Launch("yes");
  QString out = ReadUntil(second, "\nready\n");
  EXPECT_TRUE(out.contains("asked:")) << out.toStdString();
  EXPECT_TRUE(out.contains("terminate:0")) << out.toStdString();
  EXPECT_TRUE(out.contains("title:destroy me")) << out.toStdString();

  // With the second closed, the first still answers to its title: a new start asks.
  Quit(second);
  QProcess* third = Launch("no");
  out = ReadUntil(third, "title:");
  EXPECT_TRUE(out.contains("asked:")) << out.toStdString();
  EXPECT_TRUE(out.contains("terminate:1")) << out.toStdString();
  EXPECT_TRUE(third->waitForFinished(5000));
  Quit(first);

  // All closed normally: nothing asks any more.
  QProcess* fourth = Launch("no");
  out = ReadUntil(fourth, "\nready\n");
  EXPECT_FALSE(out.contains("asked:")) << out.toStdString();
  EXPECT_TRUE(out.contains("terminate:0"));
  Quit(fourth);
}

TEST(GlobalAtom, CountsReferences) {
  QTemporaryDir dir;
  SetAtomFolder(dir.filePath("atoms").toStdString());
  const std::string name = "OnlyInstance/../x\n";  // any bytes make a safe file name
  EXPECT_FALSE(GlobalFindAtom(name));
  EXPECT_FALSE(GlobalDeleteAtom(name));
  EXPECT_TRUE(GlobalAddAtom(name));
  EXPECT_TRUE(GlobalAddAtom(name));
  EXPECT_EQ(GlobalAtomCount(name), 2);
  EXPECT_TRUE(GlobalDeleteAtom(name));
  EXPECT_TRUE(GlobalFindAtom(name));
  EXPECT_TRUE(GlobalDeleteAtom(name));
  EXPECT_FALSE(GlobalFindAtom(name));
  EXPECT_EQ(InstanceAtomName("abcdefghijklmnopqrstuvwxyz"), "OnlyInstanceabcdefghijklmnopqrst");
  SetAtomFolder("");
}

}  // namespace
}  // namespace tudien::test
