/*
 * Sends synthetic key events to whichever widget holds a window's focus, and gives fixtures a
 * throwaway dictionary. SetUp makes a unique temporary folder, points the program folder and
 * settings file into it, writes the dictionary files and opens dictionary "test". TearDown undoes
 * these steps in reverse order: it closes the dictionary, clears both paths, then deletes the
 * folder.
 */
#include "DialogTestUtil.h"

#include <stdlib.h>

#include <QApplication>
#include <QKeyEvent>
#include <filesystem>

#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "store/dictools.h"

namespace tudien::test {

namespace {
// With nothing focused inside the window, the window itself takes the key, so the key is never
// dropped.
QWidget* Target(QWidget* window) {
  QWidget* focus = window->focusWidget();
  return focus ? focus : window;
}
}  // namespace

void PressKey(QWidget* window, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  // sendEvent delivers the event synchronously, so its effect is already visible when PressKey
  // returns.
  QApplication::sendEvent(Target(window), &press);
}

void ReleaseKey(QWidget* window, int key) {
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(Target(window), &release);
}

void TypeKey(QWidget* window, int key) {
  PressKey(window, key);
  ReleaseKey(window, key);
}

void DictionaryTest::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tudien-dialogs-XXXXXX").string();
  // mkdtemp rewrites the trailing XXXXXX inside the buffer it is given, which is why pattern's own
  // data is passed.
  Root = mkdtemp(pattern.data());
  SetProgramFolder(Root);
  SetSettingsFileName(Root + "/tudien.ini");
  std::filesystem::create_directory(Root + "/+test");
  ASSERT_TRUE(CreateDictionaryFiles(Root + "/+test/", "test"));
  // The tests' plain texts are marked text: the first byte of each line is a mark.
  ASSERT_TRUE(TIniFile(Root + "/tudien.ini").WriteString("test", SettingsFormatedKey, "1"));
  ASSERT_TRUE(OpenDictionary("test"));
}

void DictionaryTest::TearDown() {
  CloseDictionary();
  SetProgramFolder("");
  SetSettingsFileName("");
  // The error_code overload reports a failed removal through ec instead of throwing during
  // teardown.
  std::error_code ec;
  std::filesystem::remove_all(Root, ec);
}

}  // namespace tudien::test
