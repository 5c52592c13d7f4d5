// The error box and the application object.
//
// Errors the program cannot handle where they arise (EYnkError: a picture that cannot be
// opened, a file that cannot be written; any other std::exception) are shown to the user in
// one message box, and the program goes on. ErrorGuard runs a handler and shows what escapes
// it; the entry points of the main window (commands, keys, timer, popup choices) use it so
// that no error unwinds through Qt's own code. TYnkApplication::notify catches whatever
// escapes every other event handler and shows it the same way.
#pragma once

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

// The text shown for an error: EYnkError's message, else the exception's own text.
QString ErrorText(const std::exception& AError);

// Shows the error box (modal, above the overlay) for AError and returns when the user
// closed it.
void ErrorBoxShow(const std::exception& AError);

// Replaces the box, e.g. with a recorder in tests that cannot wait for a user; an empty
// function restores the box.
void ErrorBoxHandlerSet(std::function<void(const QString&)> AHandler);

// Runs AHandler; an EYnkError or std::exception escaping it goes to the error box.
void ErrorGuard(const std::function<void()>& AHandler);

// The same guard for callers that report the error themselves (a D-Bus caller, the
// program's own command line): runs AHandler and returns the text of what escaped it, or
// nothing.
std::optional<QString> ErrorCatch(const std::function<void()>& AHandler);

class TYnkApplication : public QApplication {
 public:
  TYnkApplication(int& argc, char** argv);
  bool notify(QObject* AReceiver, QEvent* AEvent) override;
};
