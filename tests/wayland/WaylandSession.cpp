/*
 * Runs the session's command-line tools and turns their output into values a test can check. Run
 * starts a tool, waits for it and reports one status; screenshots, the focus query and pointer
 * moves are built on it. TProbe instead keeps its process alive and gathers the output in FLog,
 * which its queries read through Log. A listener registered during static initialisation uses
 * Screenshot to save the screen at a test's first failure.
 */
#include "WaylandSession.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "support/Wait.h"

namespace ynkwl {

QString HarnessTool(const QString& AName) {
  return qEnvironmentVariable("YNK_WAYLAND_HARNESS") + QLatin1Char('/') + AName;
}

// Returns -1 when the program does not start, runs longer than 60 seconds or crashes. AOutput is
// filled even when the exit code is not zero, but stays untouched after a timeout or a failed
// start.
int Run(const QString& AProgram, const QStringList& AArgs, QString* AOutput) {
  QProcess p;
  // Errors go straight to the test's own stderr, so AOutput holds stdout alone and can be parsed.
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(AProgram, AArgs);
  if (!p.waitForFinished(60000)) return -1;
  if (AOutput != nullptr) *AOutput = QString::fromLocal8Bit(p.readAllStandardOutput());
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

TProbe::TProbe(const QString& AColour) {
  QString path;
  Run(HarnessTool(QStringLiteral("wl-session.sh")),
      {QStringLiteral("build"), QStringLiteral("wl-probe")}, &path);
  FProcess.setProcessChannelMode(QProcess::MergedChannels);
  // The build's last line is taken as the path of the program, so output before it does no harm:
  // "building\n/x/wl-probe\n" gives "/x/wl-probe".
  FProcess.start(path.trimmed().section(QLatin1Char('\n'), -1), {QStringLiteral("probe"), AColour});
}

TProbe::~TProbe() {
  FProcess.kill();
  FProcess.waitForFinished(5000);
}

QString TProbe::Log() {
  // readAll empties the process's buffer, so what was read has to be kept in FLog or the next
  // query would miss it.
  FLog += QString::fromLocal8Bit(FProcess.readAll());
  return FLog;
}

QString TProbe::Describe() {
  return FProcess.program() + QStringLiteral(" (") + FProcess.errorString() +
         QStringLiteral("): ") + Log();
}

bool TProbe::Drawn() {
  return ynktest::WaitUntil([this] {
    // The word counts only at the start of a line, hence the second test for the log's very first
    // line.
    return Log().contains(QStringLiteral("\ndrawn ")) || Log().startsWith(QStringLiteral("drawn "));
  });
}

int TProbe::LineCount() {
  // Counts as Lines does, without empty lines, so a count taken now can be passed later as AFrom
  // to get just the newer lines.
  return static_cast<int>(Log().split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
}

QStringList TProbe::Lines(const QString& APrefix, int AFrom) {
  const QStringList all = Log().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  QStringList out;
  for (int i = AFrom; i < all.size(); ++i)
    if (all[i].startsWith(APrefix)) out << all[i];
  return out;
}

bool TProbe::HasKeyboard() {
  const QStringList all = Log().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // Read from the newest line back: after an enter and then a leave, the leave is met first and
  // the answer is false.
  for (auto it = all.crbegin(); it != all.crend(); ++it) {
    if (*it == QLatin1String("keyboard enter")) return true;
    if (*it == QLatin1String("keyboard leave")) return false;
  }
  return false;
}

QImage Screenshot() {
  QTemporaryFile file(QStringLiteral("/tmp/ynk-grim-XXXXXX.png"));
  if (!file.open()) return {};
  // The file only reserves a unique name for grim to write to. It is removed when the function
  // returns, after the image was loaded.
  file.close();
  if (Run(QStringLiteral("grim"), {file.fileName()}) != 0) return {};
  return QImage(file.fileName());
}

namespace {

// Depth first through tiled and floating children. A focused node without an X window has no
// number there and yields 0, the same as nothing found.
qulonglong FocusedIn(const QJsonObject& ANode) {
  if (ANode.value(QStringLiteral("focused")).toBool())
    return static_cast<qulonglong>(ANode.value(QStringLiteral("window")).toDouble());
  for (const QString& key : {QStringLiteral("nodes"), QStringLiteral("floating_nodes")}) {
    for (const auto& child : ANode.value(key).toArray()) {
      if (const qulonglong w = FocusedIn(child.toObject()); w != 0) return w;
    }
  }
  return 0;
}

}  // namespace

qulonglong FocusedXWindow() {
  QString tree;
  if (Run(QStringLiteral("swaymsg"), {QStringLiteral("-t"), QStringLiteral("get_tree")}, &tree) !=
      0)
    return 0;
  return FocusedIn(QJsonDocument::fromJson(tree.toUtf8()).object());
}

void PointerAway() {
  Run(HarnessTool(QStringLiteral("wl-input.sh")),
      {QStringLiteral("move"), QStringLiteral("0"), QStringLiteral("0")});
}

namespace {

class TShotOnFailure final : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& ATest) override {
    // gtest holds its lock while it reports a failure: the name is taken here.
    FName = QString::fromUtf8(ATest.test_suite_name()) + QLatin1Char('_') +
            QString::fromUtf8(ATest.name());
    FTaken = false;
  }
  void OnTestPartResult(const ::testing::TestPartResult& AResult) override {
    const QString dir = qEnvironmentVariable("YNK_TEST_OUTPUT_DIR");
    if (!AResult.failed() || FTaken || dir.isEmpty() || !QDir().mkpath(dir)) return;
    // One picture per test: later failures would show a screen further from the cause.
    FTaken = true;
    Screenshot().save(dir + QLatin1Char('/') + FName + QStringLiteral("_at_failure.png"));
  }
  QString FName;
  bool FTaken = false;
};

// Before main, as gtest registers the tests themselves.
const bool kShotOnFailure = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new TShotOnFailure);
  // The value is unused; initialising the constant is what runs the registration. gtest owns the
  // listener from then on.
  return true;
}();

}  // namespace

}  // namespace ynkwl
