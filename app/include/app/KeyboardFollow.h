// TKeyboardFollow: the keyboard follows the overlay's mode, whichever of the program's own
// windows opens or closes. One watcher of the program's top-level windows (an application-wide
// event filter) instead of a rule per dialog:
//
// - While one of the program's windows is open (a dialog, a message box, a notice, the popup,
//   a menu such as the tray icon's, a list of a combo box), it has the keyboard: a managed
//   window is activated, an override-redirect one (the popup) is given the focus, a Qt popup
//   takes it by its own grab. A panel inside the overlay (the key sheet) holds it likewise.
// - When the last of them closes, a drawing mode gives the keyboard to the overlay again, as
//   the close begins, while the window still has it: were the window unmapped first, the
//   focus would fall back to the server, and a window manager hands it to the window beneath.
//   In cursor mode the program that had it before gets it back.
// - In a drawing mode the keyboard never stays with another program's window that the overlay
//   hides (one that lies within the overlay's rectangle): a window manager that hands the
//   focus on as our dialog goes, or a window that takes it as it appears, loses it at once.
//   A window the user can see (on another monitor) keeps it, and a program that takes the
//   focus back again and again wins after a few rounds.
// - Key presses made in those windows belong to them: Released() tells the mode key's watch
//   that a window which held the keyboard has gone, OwnWindowHolds() that one holds it now.
//   The exclusive shortcut, which a menu's keyboard grab keeps from its own grab, is handed
//   on when a menu sees it.
//
// Tooltips, the splash and the tray icon's own window are no such windows. Without X11 the
// focus of the X server is not asked about nor set; Qt's activation still follows.
// GUI thread only; the overlay outlives this object.
#pragma once

#include <qwindowdefs.h>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QKeyEvent;
class QTimer;
class QWidget;

class TKeyboardFollow : public QObject {
  Q_OBJECT

 public:
  // ADrawing answers whether a drawing mode is on now.
  TKeyboardFollow(QWidget& AOverlay, std::function<bool()> ADrawing);
  ~TKeyboardFollow() override;
  TKeyboardFollow(const TKeyboardFollow&) = delete;
  TKeyboardFollow& operator=(const TKeyboardFollow&) = delete;

  // After a mode change: a drawing mode takes the keyboard for the overlay (or, while one of
  // the program's windows holds it, once the last of them has closed); cursor mode hands it
  // back to the program that had it, when the overlay still has it.
  void ModeFollow();
  // The overlay takes the keyboard now (a press on the drawing), unless one of the program's
  // windows holds it. The program that had it is remembered for cursor mode.
  void Take();

  // True while one of the program's windows other than the overlay holds the keyboard: a
  // modal dialog, a Qt popup, the popup or a panel shown, or another of them has the focus.
  bool OwnWindowHolds() const;
  // True when AWindow is the native window of one of the program's top-level windows.
  static bool OwnWindow(WId AWindow);

  // APanel, a child of the overlay, holds the keyboard while it is shown.
  void PanelAdd(QWidget* APanel);
  // Windows drawn into the overlay's own surface hold its keys without a focus of their own:
  // AHolds says when one does.
  void HostedHoldsSet(std::function<bool()> AHolds) { FHostedHolds = std::move(AHolds); }
  // The program's exclusive shortcut (a Qt key combination, 0 none) and what its press does;
  // used while a Qt popup of the program grabs the keyboard. The popups close first.
  void ShortcutSet(int ACombined, std::function<void()> AOnPress);
  // Closes the popups of the program (Qt popups, the override-redirect popup), as a toggle
  // from the exclusive shortcut does before it switches. True when one was open.
  bool PopupsClose();

 Q_SIGNALS:
  // A window or panel that held the keyboard has closed: a key pressed in it belongs to it.
  void Released();

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  bool Counts(const QWidget* AWidget) const;
  void Opened(QWidget* AWindow);
  void Closing(QWidget* AWindow);
  void Closed();
  void GiveTo(QWidget* AWindow, int ATries);
  void GiveBack();
  void FocusLeft();
  bool ShortcutKey(const QKeyEvent& AEvent);
  bool AnyOpen() const;

  QWidget* FOverlay;
  std::function<bool()> FDrawing;
  std::vector<QPointer<QWidget>> FOpen;    // shown top-level windows that hold the keyboard
  std::vector<QPointer<QWidget>> FPanels;  // panels of the overlay
  // The program that had the keyboard before the overlay or one of our windows took it.
  std::optional<WId> FFocusBefore;
  // Cursor mode: the keyboard goes back to FFocusBefore for a moment after the last window
  // closed, should the window manager hand it elsewhere.
  QTimer* FSettle = nullptr;
  std::optional<WId> FSettleTarget;
  int FSettleRounds = 0;
  // Takes back from hidden windows, counted so that a fight ends.
  QElapsedTimer FTakeBackSince;
  int FTakeBacks = 0;
  int FShortcut = 0;
  std::function<void()> FShortcutPress;
  std::function<bool()> FHostedHolds;
};
