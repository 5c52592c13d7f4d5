// The one main of every test executable: creates the application object once.
// Unit tests run on Qt's offscreen platform; the X11 tests are started by the test X server
// helper with YNK_TEST_PLATFORM=xcb. YNK_TEST_LOCALE picks the locale (decimal comma runs).
// YNK_TEST_COMPACT (set by CTest) leaves out the lines of passed tests and of test suites, so
// that a failure is near the start of what a log excerpt shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <QStandardPaths>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// gtest's own printer, given every event but the end of a passed test and the suites' and
// environments' starts and ends: what runs (the last started test names a crash or a hang),
// each failure with its test, and the summary.
class TCompactPrinter final : public ::testing::EmptyTestEventListener {
 public:
  explicit TCompactPrinter(::testing::TestEventListener* APrinter) : FPrinter(APrinter) {}
  void OnTestProgramStart(const ::testing::UnitTest& AUnit) override {
    FPrinter->OnTestProgramStart(AUnit);
  }
  void OnTestIterationStart(const ::testing::UnitTest& AUnit, int AIteration) override {
    FPrinter->OnTestIterationStart(AUnit, AIteration);
  }
  void OnTestStart(const ::testing::TestInfo& ATest) override { FPrinter->OnTestStart(ATest); }
  void OnTestPartResult(const ::testing::TestPartResult& AResult) override {
    FPrinter->OnTestPartResult(AResult);
  }
  void OnTestEnd(const ::testing::TestInfo& ATest) override {
    if (!ATest.result()->Passed() || ATest.result()->Skipped()) FPrinter->OnTestEnd(ATest);
  }
  void OnTestIterationEnd(const ::testing::UnitTest& AUnit, int AIteration) override {
    FPrinter->OnTestIterationEnd(AUnit, AIteration);
  }
  void OnTestProgramEnd(const ::testing::UnitTest& AUnit) override {
    FPrinter->OnTestProgramEnd(AUnit);
  }

 private:
  std::unique_ptr<::testing::TestEventListener> FPrinter;
};

}  // namespace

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
  if (qEnvironmentVariableIntValue("YNK_TEST_COMPACT") == 1) {
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    if (::testing::TestEventListener* printer =
            listeners.Release(listeners.default_result_printer()))
      listeners.Append(new TCompactPrinter(printer));
  }
  return RUN_ALL_TESTS();
}
