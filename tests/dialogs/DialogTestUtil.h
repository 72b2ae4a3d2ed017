// Helpers of the dialog tests: keys sent as the user types them, and a dictionary in a
// temporary program folder.
#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <string>

namespace tudien::test {

// Press and release of a key at the widget that has the window's focus (or the window).
void PressKey(QWidget* window, int key);
void ReleaseKey(QWidget* window, int key);
void TypeKey(QWidget* window, int key);

// An empty dictionary "test", made with the store's own operations and open.
class DictionaryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Root;
};

}  // namespace tudien::test
