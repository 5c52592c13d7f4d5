/*
 * Turns exceptions into text the user sees. ErrorGuard and TYnkApplication::notify catch at the
 * edge of a handler or event and pass the exception to ErrorBoxShow, while ErrorCatch hands the
 * text back to its caller. They catch std::exception and what derives from it; anything else
 * passes through.
 */
#include "app/ErrorBox.h"

#include <QMessageBox>

#include "platform/YnkError.h"

namespace {

std::function<void(const QString&)>& Handler() {
  static std::function<void(const QString&)> handler;
  return handler;
}

}  // namespace

QString ErrorText(const std::exception& AError) {
  if (const auto* e = dynamic_cast<const EYnkError*>(&AError)) return e->Message();
  const QString what = QString::fromLocal8Bit(AError.what());
  return what.isEmpty() ? QStringLiteral("An unexpected error occurred.") : what;
}

// A handler set with ErrorBoxHandlerSet takes the text instead of the box; setting an empty one
// brings the box back.
void ErrorBoxShow(const std::exception& AError) {
  const QString text = ErrorText(AError);
  if (Handler()) {
    Handler()(text);
    return;
  }
  // No parent: the overlay is an override-redirect window, and the box must stay usable
  // whatever the overlay shows. The overlay steps beneath it (TFrmMain::StayOnTop).
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Ynkora Desktop"), text, QMessageBox::Ok,
                  nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
  box.setObjectName(QStringLiteral("ErrorBox"));
  box.setWindowModality(Qt::ApplicationModal);
  // Blocks in its own event loop until closed, so timers and bus calls go on meanwhile.
  box.exec();
}

void ErrorBoxHandlerSet(std::function<void(const QString&)> AHandler) {
  Handler() = std::move(AHandler);
}

void ErrorGuard(const std::function<void()>& AHandler) {
  try {
    AHandler();
  } catch (const std::exception& e) {
    ErrorBoxShow(e);
  }
}

std::optional<QString> ErrorCatch(const std::function<void()>& AHandler) {
  try {
    AHandler();
  } catch (const std::exception& e) {
    return ErrorText(e);
  }
  return std::nullopt;
}

TYnkApplication::TYnkApplication(int& argc, char** argv) : QApplication(argc, argv) {}

// The net for handlers without an ErrorGuard: the event counts as not handled, and the program
// goes on.
bool TYnkApplication::notify(QObject* AReceiver, QEvent* AEvent) {
  try {
    return QApplication::notify(AReceiver, AEvent);
  } catch (const std::exception& e) {
    ErrorBoxShow(e);
  }
  return false;
}
