// Shared main() of the GUI tests: link quillon_qt_test_main instead of gtest_main. It creates the
// QApplication (on the offscreen platform unless QT_QPA_PLATFORM says otherwise, so a real window
// run under Xvfb is possible too) and runs every GoogleTest case.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
