// The installed layout on real files. installed-layout.sh runs this program from a
// program folder it cannot write, with the shipped data in ../share/tudien and fresh
// configuration and data folders; the program starts as tudien does, adds an entry
// through the menu's key, closes, and starts again; then tudien-tool beside it reads
// the same settings.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "ModalAnswerer.h"
#include "dialogs/CdAdd.h"
#include "mainwindow/StartUp.h"
#include "mainwindow/roder.h"
#include "platform/IniFile.h"
#include "store/dictools.h"
#include "widgets/VniText.h"

namespace tudien::test {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::map<std::string, std::string> FolderFiles(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(folder)) files[e.path().filename().string()] = ReadFile(e.path());
  return files;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

class InstalledLayout : public ::testing::Test {
 protected:
  void SetUp() override { QCoreApplication::setApplicationName("tudien-installed-test"); }

  // The window as main() builds it, on the layout main() applies.
  TLayout Start() {
    const TLayout layout = ApplyLayout(QCoreApplication::applicationDirPath());
    Form = std::make_unique<TCDDatForm>();
    new TCDAddWordDlg(Form.get());
    Form->show();
    QApplication::processEvents();
    return layout;
  }
  void Close() {
    Form->close();
    Form.reset();
    QApplication::processEvents();
  }
  bool HasWord(const QString& word) {
    for (int i = 0; i < EntryCount(); ++i)
      if (const char* w = ReadWord(i); w && VniToQString(w) == word) return true;
    return false;
  }

  TModalAnswerer Dialogs;
  std::unique_ptr<TCDDatForm> Form;
};

TEST_F(InstalledLayout, AnAddedEntryIsThereAtTheNextStartAndTheSampleIsCopiedOnce) {
  const fs::path program = QCoreApplication::applicationDirPath().toStdString();
  const fs::path shipped = program.parent_path() / "share/tudien";
  const fs::path config = Environment("XDG_CONFIG_HOME"), data = Environment("XDG_DATA_HOME");
  ASSERT_FALSE(config.empty()) << "run through installed-layout.sh";
  ASSERT_FALSE(data.empty());
  ASSERT_TRUE(fs::is_empty(config) && fs::is_empty(data)) << "the user's folders are fresh";
  // The folder really refuses a new file, and not by a rule for root.
  ASSERT_NE(geteuid(), 0u) << "root's layout follows its own rule; the launcher runs this as another user";
  const std::string probe = (program / "probe").string();
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd >= 0) ::close(fd), ::unlink(probe.c_str());
  ASSERT_LT(fd, 0) << "the program folder is writable";
  ASSERT_TRUE(errno == EACCES || errno == EROFS) << errno;
  const auto shippedSample = FolderFiles(shipped / "+Poetry");
  const std::string shippedSettings = ReadFile(shipped / "tudien.ini");
  ASSERT_FALSE(shippedSample.empty());

  // The first start copies the sample and its settings into the user's folders.
  const TLayout first = Start();
  EXPECT_EQ(first.Kind, TLayoutKind::Installed);
  EXPECT_EQ(first.SettingsFile, (config / "tudien/tudien.ini").string());
  EXPECT_EQ(first.ShelfFolder, (data / "tudien/").string());
  EXPECT_EQ(first.DataFolder, shipped.string() + "/");
  ASSERT_GT(EntryCount(), 0) << "the sample opens from the user's shelf";
  EXPECT_EQ(ReadFile(config / "tudien/tudien.ini"), shippedSettings);

  const QString word = QString::fromUtf8("cài đặt");
  ASSERT_FALSE(HasWord(word));
  Dialogs.Answer([&word](QWidget* w) {
    auto* d = qobject_cast<TCDAddWordDlg*>(w);
    ASSERT_NE(d, nullptr);
    d->SongName->setText(word);
    d->OKBtn->click();
  });
  QTest::keyClick(Form.get(), Qt::Key_A, Qt::AltModifier);
  EXPECT_EQ(Dialogs.Pending(), 0u);
  EXPECT_TRUE(HasWord(word));
  Close();

  // The entry went into the user's copy; the shipped sample is as it was.
  EXPECT_EQ(FolderFiles(shipped / "+Poetry"), shippedSample);
  const auto userSample = FolderFiles(data / "tudien/+Poetry");
  EXPECT_NE(userSample, shippedSample);
  const std::string userSettings = ReadFile(config / "tudien/tudien.ini");
  EXPECT_EQ(TIniFile(first.SettingsFile).ReadString("Options", "Dictionary", ""), "Poetry");

  // The second start overwrites neither, and shows the entry.
  const TLayout second = Start();
  EXPECT_EQ(second.Kind, TLayoutKind::Installed);
  EXPECT_EQ(ReadFile(config / "tudien/tudien.ini"), userSettings);
  EXPECT_EQ(FolderFiles(data / "tudien/+Poetry"), userSample);
  EXPECT_TRUE(HasWord(word));
  Close();
  EXPECT_FALSE(fs::exists(program / "tudien.ini"));

  // The tool beside it reads the same settings file.
  const std::string run = "\"" + (program / "tudien-tool").string() + "\" export \"" +
                          (data / "tudien/+Poetry").string() + "\" >/dev/null 2>\"" + (data / "err").string() + "\"";
  EXPECT_EQ(std::system(run.c_str()), 0) << ReadFile(data / "err");
  TIniFile(first.SettingsFile).WriteInteger("Poetry", "BufferSize", 256);
  EXPECT_NE(std::system(run.c_str()), 0);
  EXPECT_NE(ReadFile(data / "err").find("longer than the buffer size 256"), std::string::npos)
      << ReadFile(data / "err");
}

}  // namespace
}  // namespace tudien::test
