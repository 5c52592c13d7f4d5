/*
 * Watches show and hide events across the application and keeps a list of the top-level windows
 * that are up, apart from the overlay and those FIgnore picks out. The first window to enter the
 * empty list triggers one callback at once; the last to leave triggers the other from the event
 * loop. Events are only observed, never held back.
 */
#include "app/DialogStepOut.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <utility>

TDialogStepOut::TDialogStepOut(QWidget* AOverlay, std::function<bool(const QWidget*)> AIgnore,
                               std::function<void()> AOnFirstShown,
                               std::function<void()> AOnLastGone)
    : QObject(AOverlay),
      FOverlay(AOverlay),
      FIgnore(std::move(AIgnore)),
      FOnFirstShown(std::move(AOnFirstShown)),
      FOnLastGone(std::move(AOnLastGone)) {
  qApp->installEventFilter(this);
}

bool TDialogStepOut::AnyShown() const {
  return std::any_of(FShown.begin(), FShown.end(), [](const QPointer<QWidget>& AWindow) {
    const QWidget* w = AWindow.data();
    return w != nullptr && w->isVisible();
  });
}

bool TDialogStepOut::eventFilter(QObject* AWatched, QEvent* AEvent) {
  const QEvent::Type type = AEvent->type();
  if (type != QEvent::Show && type != QEvent::Hide) return false;
  auto* w = qobject_cast<QWidget*>(AWatched);
  if (w == nullptr || !w->isWindow() || w == FOverlay || (FIgnore && FIgnore(w))) return false;
  // A QPointer turns null when its window is destroyed; such entries must go before the list is
  // tested for empty.
  FShown.erase(std::remove(FShown.begin(), FShown.end(), nullptr), FShown.end());
  if (type == QEvent::Show) {
    const bool first = FShown.empty();
    if (std::find(FShown.begin(), FShown.end(), w) == FShown.end()) FShown.emplace_back(w);
    if (first && FOnFirstShown) FOnFirstShown();
    return false;
  }
  FShown.erase(std::remove(FShown.begin(), FShown.end(), w), FShown.end());
  if (FShown.empty() && FOnLastGone) {
    // After the hide is done: the window is off the screen by then.
    QTimer::singleShot(0, this, [this] {
      // Tested again, as another dialog may have come up before the timer fired.
      if (FShown.empty() && FOnLastGone) FOnLastGone();
    });
  }
  return false;
}
