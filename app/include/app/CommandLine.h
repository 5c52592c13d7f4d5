// The program's command line: the desktop actions of app/DesktopActions.h as options
// (--toggle, --pen, ..., --stocked N, --save FILE, --copy, --quit), --no-splash, --help and
// --version.
// Qt's own options (-platform, -display, -style, ...) are let through for the application
// object. Parsed before anything starts, so --help, --version and a bad command line never
// need a display or a bus.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "app/DesktopActions.h"

struct TCommandLine {
  enum class TOutcome { Run, Help, Version, Error };
  TOutcome Outcome = TOutcome::Run;
  // The help or version text (for stdout), or the error (for stderr), without the program's
  // name in front.
  QString Text;
  // The actions in the order given; --save names are absolute.
  std::vector<TDesktopRequest> Requests;
  // The X display the program will use: Qt's -display option, else ADisplayEnv.
  QString Display;
  // --no-splash was given.
  bool NoSplash = false;

  // A program started plainly shows its splash; one started for an action (as a desktop
  // hotkey starts it) or with --no-splash has its overlay up at once.
  bool SplashShown() const { return !NoSplash && Requests.empty(); }
};

// Exit statuses.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFailed = 1;  // an action failed (its message on stderr)
inline constexpr int ExitUsage = 2;   // a bad command line

// AArgs as main() got them (the program first). ACurrentDir makes --save names absolute;
// ADisplayEnv is $DISPLAY. --help wins over everything but an unknown option, then
// --version. Errors: an unknown option, a missing value, an argument that is not an option,
// a stocked pen that is not a digit 0 .. 9, an empty file name.
TCommandLine CommandLineParse(const QStringList& AArgs, const QString& ACurrentDir,
                              const QString& ADisplayEnv);

// argv as text.
QStringList CommandLineArguments(int argc, char** argv);

// Prints the help or the version on stdout, or the error with a hint on stderr; returns the
// exit status (ExitOk, or ExitUsage for an error). Not for TOutcome::Run.
int CommandLineReport(const TCommandLine& ACommandLine);

// Prints "ynkora-desktop: AText" on stderr.
void CommandLineMessage(const QString& AText);
