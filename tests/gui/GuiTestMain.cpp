// GUI tests run the real widgets on the offscreen platform, with the fonts of their own.
#include <gtest/gtest.h>

#include <QApplication>

#include "TestFonts.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  PinTestFonts();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  if (!GTEST_FLAG_GET(list_tests) && !TestFontsInstalled()) return 1;
  return RUN_ALL_TESTS();
}
