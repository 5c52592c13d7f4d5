#include "WaylandSession.h"

#include <QStandardPaths>
#include <QTemporaryFile>

#include "support/Wait.h"

namespace ynkwl {

QString HarnessTool(const QString& AName) {
  return qEnvironmentVariable("YNK_WAYLAND_HARNESS") + QLatin1Char('/') + AName;
}

int Run(const QString& AProgram, const QStringList& AArgs, QString* AOutput) {
  QProcess p;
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
  FProcess.start(path.trimmed().section(QLatin1Char('\n'), -1), {QStringLiteral("probe"), AColour});
}

TProbe::~TProbe() {
  FProcess.kill();
  FProcess.waitForFinished(5000);
}

QString TProbe::Log() {
  FLog += QString::fromLocal8Bit(FProcess.readAll());
  return FLog;
}

QString TProbe::Describe() {
  return FProcess.program() + QStringLiteral(" (") + FProcess.errorString() +
         QStringLiteral("): ") + Log();
}

bool TProbe::Drawn() {
  return ynktest::WaitUntil([this] {
    return Log().contains(QStringLiteral("\ndrawn ")) || Log().startsWith(QStringLiteral("drawn "));
  });
}

int TProbe::LineCount() {
  return static_cast<int>(Log().split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
}

QStringList TProbe::Lines(const QString& APrefix, int AFrom) {
  const QStringList all = Log().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  QStringList out;
  for (int i = AFrom; i < all.size(); ++i)
    if (all[i].startsWith(APrefix)) out << all[i];
  return out;
}

QImage Screenshot() {
  QTemporaryFile file(QStringLiteral("/tmp/ynk-grim-XXXXXX.png"));
  if (!file.open()) return {};
  file.close();
  if (Run(QStringLiteral("grim"), {file.fileName()}) != 0) return {};
  return QImage(file.fileName());
}

void PointerAway() {
  Run(HarnessTool(QStringLiteral("wl-input.sh")),
      {QStringLiteral("move"), QStringLiteral("0"), QStringLiteral("0")});
}

}  // namespace ynkwl
