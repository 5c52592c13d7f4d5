// Helpers for tests inside the headless Wayland session of wayland-run.sh.
#pragma once

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QString>
#include <memory>

namespace ynkwl {

// The harness's tools, from YNK_WAYLAND_HARNESS.
QString HarnessTool(const QString& AName);

// Runs a harness tool (wl-input.sh, swaymsg) and returns its exit status.
int Run(const QString& AProgram, const QStringList& AArgs, QString* AOutput = nullptr);

// A native Wayland window of one colour (the harness's wl-probe) that logs every pointer and
// keyboard event it receives. Ended when destroyed.
class TProbe {
 public:
  explicit TProbe(const QString& AColour = QStringLiteral("3366cc"));
  ~TProbe();
  TProbe(const TProbe&) = delete;
  TProbe& operator=(const TProbe&) = delete;
  bool Drawn();  // waits until it was drawn
  QString Log();
  // The program run and its log, for a failure message.
  QString Describe();
  // Log lines from AFrom on that start with APrefix.
  QStringList Lines(const QString& APrefix, int AFrom = 0);
  int LineCount();
  // Whether the compositor's keyboard focus is on it, by the last enter or leave it logged.
  bool HasKeyboard();

 private:
  QProcess FProcess;
  QString FLog;
};

// The whole layout as grim sees it.
QImage Screenshot();

// The X window (through XWayland) that has the compositor's keyboard focus, from sway's tree:
// keys typed now reach that window. 0 when a native window, an unmanaged one or none has it.
qulonglong FocusedXWindow();

// The moved-away pointer (the software cursor is in every screenshot).
void PointerAway();

// In every test of the session the first failed check writes the screen as it was then into
// $YNK_TEST_OUTPUT_DIR (<suite>_<test>_at_failure.png): by the test's end it has changed.

}  // namespace ynkwl
