// The one main of every test executable: creates the application object once.
// Unit tests run on Qt's offscreen platform; the X11 tests are started by the test X server
// helper with YNK_TEST_PLATFORM=xcb. YNK_TEST_LOCALE picks the locale (decimal comma runs).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <QStandardPaths>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* platform = std::getenv("YNK_TEST_PLATFORM");
  qputenv("QT_QPA_PLATFORM", platform != nullptr ? platform : "offscreen");
  const char* locale = std::getenv("YNK_TEST_LOCALE");
  const std::string name = locale != nullptr ? locale : "en_US.UTF-8";
  qputenv("LC_ALL", name.c_str());
  qputenv("LANG", name.c_str());

  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  QLocale::setDefault(QLocale(QString::fromStdString(name).section(QLatin1Char('.'), 0, 0)));

  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
