// Where the compositor keeps XWayland's override-redirect windows above every managed window
// (sway), a dialog or a notice of the program would show beneath the overlay. This watches the
// program's top-level windows: AOnFirstShown runs when the first of them shows (the overlay steps
// off the screen), AOnLastGone when the last one has gone (it comes back). The keyboard itself
// follows the windows through TKeyboardFollow.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class TDialogStepOut : public QObject {
 public:
  // AOverlay and the windows AIgnore accepts (popups over the overlay) are left alone.
  TDialogStepOut(QWidget* AOverlay, std::function<bool(const QWidget*)> AIgnore,
                 std::function<void()> AOnFirstShown, std::function<void()> AOnLastGone);

  // One of the windows watched is shown now.
  bool AnyShown() const;

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  QPointer<QWidget> FOverlay;
  std::function<bool(const QWidget*)> FIgnore;
  std::function<void()> FOnFirstShown;
  std::function<void()> FOnLastGone;
  std::vector<QPointer<QWidget>> FShown;
};
