#include "app/KeyboardFollow.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "platform/Desktop.h"
#include "platform/Focus.h"

namespace {

// Takes back from hidden windows within one second before the overlay gives up the fight.
constexpr int TakeBackLimit = 5;
constexpr int TakeBackPeriodMs = 1000;
// After the last window closed in cursor mode: how often and how long the keyboard is
// checked to have reached the program that had it.
constexpr int SettleStepMs = 100;
constexpr int SettleRounds = 4;
// A window just shown becomes viewable once the server (or the window manager) has mapped
// it: the focus is asked for again until then.
constexpr int GiveRetryMs = 10;
constexpr int GiveTries = 50;

// A window of FOpen or FPanels that is still there and shown.
QWidget* Shown(const QPointer<QWidget>& AWindow) {
  QWidget* w = AWindow.data();
  return w != nullptr && w->isVisible() ? w : nullptr;
}

bool BypassesManager(const QWidget* AWindow) {
  return AWindow->windowFlags().testFlag(Qt::X11BypassWindowManagerHint);
}

bool IsQtPopup(const QWidget* AWindow) {
  return AWindow->windowType() == Qt::Popup;
}

// Part of AWindow lies on a monitor outside AOver, the overlay's rectangle: the user sees it
// there. A window off every monitor (a window manager's own, which holds the focus on its way
// to the next window) is seen nowhere.
bool SeenBeside(WId AWindow, const QRect& AOver) {
  const QRect r = Desktop().WindowFrameRect(AWindow);
  if (r.isEmpty()) return false;
  QRegion seen;
  for (const QRect& m : Desktop().MonitorDeviceRects()) seen += m;
  if (seen.isEmpty()) seen = r;
  return !((seen & r) - AOver).isEmpty();
}

}  // namespace

TKeyboardFollow::TKeyboardFollow(QWidget& AOverlay, std::function<bool()> ADrawing)
    : QObject(&AOverlay), FOverlay(&AOverlay), FDrawing(std::move(ADrawing)) {
  FSettle = new QTimer(this);
  FSettle->setInterval(SettleStepMs);
  connect(FSettle, &QTimer::timeout, this, [this] {
    if (++FSettleRounds >= SettleRounds) FSettle->stop();
    if (!FSettleTarget.has_value() || FDrawing() || AnyOpen()) {
      FSettle->stop();
      return;
    }
    // Only a keyboard left with us or with nobody is moved: the user may have gone elsewhere.
    const WId f = Desktop().KeyboardFocusGet();
    if (f != *FSettleTarget && (OwnWindow(f) || f == FocusNone || f == FocusPointerRoot))
      Desktop().KeyboardFocusSet(*FSettleTarget);
  });
  qApp->installEventFilter(this);
  Desktop().FocusLeaveWatch([this] { FocusLeft(); });
}

TKeyboardFollow::~TKeyboardFollow() {
  Desktop().FocusLeaveWatch({});
  qApp->removeEventFilter(this);
}

bool TKeyboardFollow::OwnWindow(WId AWindow) {
  if (AWindow == FocusNone || AWindow == FocusPointerRoot) return false;
  const QWidgetList tops = QApplication::topLevelWidgets();
  return std::any_of(tops.begin(), tops.end(),
                     [AWindow](const QWidget* w) { return w->internalWinId() == AWindow; });
}

bool TKeyboardFollow::Counts(const QWidget* AWidget) const {
  if (AWidget == nullptr || AWidget == FOverlay || !AWidget->isWindow()) return false;
  if (AWidget->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)) return false;
  switch (AWidget->windowType()) {
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Popup:
    case Qt::Tool:
      return true;
    default:
      // Plain windows (the tray icon's own), tooltips, the splash.
      return false;
  }
}

bool TKeyboardFollow::AnyOpen() const {
  const auto shown = [](const QPointer<QWidget>& w) { return Shown(w) != nullptr; };
  return std::any_of(FOpen.begin(), FOpen.end(), shown) ||
         std::any_of(FPanels.begin(), FPanels.end(), shown);
}

bool TKeyboardFollow::OwnWindowHolds() const {
  if (QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr)
    return true;
  if (FHostedHolds && FHostedHolds()) return true;
  for (const QPointer<QWidget>& p : FPanels)
    if (Shown(p) != nullptr) return true;
  bool managed = false;
  for (const QPointer<QWidget>& open : FOpen) {
    const QWidget* w = Shown(open);
    if (w == nullptr) continue;
    // The popup was given the focus when it showed, and keeps it while it is up.
    if (BypassesManager(w)) return true;
    managed = true;
  }
  if (!managed) return false;
  // A notice holds the keyboard only while it has it: the user may have clicked elsewhere.
  const WId f = Desktop().KeyboardFocusGet();
  return OwnWindow(f) && f != FOverlay->internalWinId();
}

void TKeyboardFollow::PanelAdd(QWidget* APanel) {
  if (APanel == nullptr) return;
  FPanels.emplace_back(APanel);
  APanel->installEventFilter(this);
}

void TKeyboardFollow::ShortcutSet(int ACombined, std::function<void()> AOnPress) {
  FShortcut = ACombined;
  FShortcutPress = std::move(AOnPress);
}

bool TKeyboardFollow::PopupsClose() {
  bool closed = false;
  // A menu may have opened a submenu: each close ends one level.
  for (int i = 0; i < 8; ++i) {
    QWidget* popup = QApplication::activePopupWidget();
    if (popup == nullptr) break;
    popup->close();
    closed = true;
  }
  // Our override-redirect popups among the windows that hold the keyboard.
  const std::vector<QPointer<QWidget>> open = FOpen;
  for (const QPointer<QWidget>& o : open) {
    QWidget* w = Shown(o);
    if (w != nullptr && !IsQtPopup(w) && BypassesManager(w)) {
      w->close();
      closed = true;
    }
  }
  return closed;
}

bool TKeyboardFollow::eventFilter(QObject* AWatched, QEvent* AEvent) {
  const QEvent::Type t = AEvent->type();
  if (t != QEvent::Show && t != QEvent::Hide && t != QEvent::Close &&
      t != QEvent::WindowDeactivate && t != QEvent::KeyPress)
    return false;
  if (!AWatched->isWidgetType()) return false;
  auto* w = static_cast<QWidget*>(AWatched);
  if (t == QEvent::KeyPress) {
    // A menu's keyboard grab keeps the exclusive shortcut from reaching its own grab.
    if (QApplication::activePopupWidget() != nullptr &&
        w->window() == QApplication::activePopupWidget())
      return ShortcutKey(*static_cast<QKeyEvent*>(AEvent));
    return false;
  }
  const bool panel = std::any_of(FPanels.begin(), FPanels.end(),
                                 [w](const QPointer<QWidget>& p) { return p == w; });
  if (!panel && !Counts(w)) return false;
  // Both come before the window is unmapped: the close asked for, or the window losing its
  // activation as it is being hidden (hidden, not yet invisible).
  if (t == QEvent::Close || t == QEvent::WindowDeactivate) {
    if (!panel && (t == QEvent::Close || (w->isHidden() && w->isVisible()))) Closing(w);
    return false;
  }
  if (t == QEvent::Show) {
    if (!panel) Opened(w);
    return false;
  }
  if (!panel) {
    const auto it = std::find(FOpen.begin(), FOpen.end(), w);
    if (it == FOpen.end()) return false;
    FOpen.erase(it);
  }
  Closed();
  return false;
}

void TKeyboardFollow::Opened(QWidget* AWindow) {
  FOpen.erase(std::remove(FOpen.begin(), FOpen.end(), nullptr), FOpen.end());
  if (!AnyOpen()) {
    // The program that is typed into now gets the keyboard back in cursor mode.
    const WId f = Desktop().KeyboardFocusGet();
    if (f != FocusNone && f != FocusPointerRoot && !OwnWindow(f)) FFocusBefore = f;
  }
  FSettle->stop();
  if (std::find(FOpen.begin(), FOpen.end(), AWindow) == FOpen.end()) FOpen.emplace_back(AWindow);
  // A Qt popup grabs the keyboard itself.
  if (IsQtPopup(AWindow)) return;
  QPointer<QWidget> window(AWindow);
  QTimer::singleShot(0, this, [this, window] { GiveTo(window, GiveTries); });
}

void TKeyboardFollow::GiveTo(QWidget* AWindow, int ATries) {
  if (AWindow == nullptr || !AWindow->isVisible()) return;
  AWindow->activateWindow();
  if (AWindow->focusWidget() == nullptr && AWindow->focusPolicy() != Qt::NoFocus)
    AWindow->setFocus(Qt::ActiveWindowFocusReason);
  // Qt asks with the time of the last event it saw, which the server refuses when another
  // program took the focus since; an override-redirect window gets it from nobody else.
  if (Desktop().KeyboardFocusSet(AWindow->winId()) || ATries <= 1) return;
  QPointer<QWidget> window(AWindow);
  QTimer::singleShot(GiveRetryMs, this, [this, window, ATries] { GiveTo(window, ATries - 1); });
}

void TKeyboardFollow::Closing(QWidget* AWindow) {
  if (!FDrawing() || IsQtPopup(AWindow) || Shown(AWindow) == nullptr) return;
  if (std::find(FOpen.begin(), FOpen.end(), AWindow) == FOpen.end()) return;
  // Only as the last of our windows goes.
  for (const QPointer<QWidget>& o : FOpen)
    if (o != AWindow && Shown(o) != nullptr) return;
  for (const QPointer<QWidget>& p : FPanels)
    if (Shown(p) != nullptr) return;
  if (FHostedHolds && FHostedHolds()) return;
  const QWidget* modal = QApplication::activeModalWidget();
  if (QApplication::activePopupWidget() != nullptr || (modal != nullptr && modal != AWindow))
    return;
  if (!FOverlay->isVisible() || FOverlay->windowHandle() == nullptr) return;
  // The user may have given the keyboard to a program beside the overlay meanwhile.
  if (!OwnWindow(Desktop().KeyboardFocusGet())) return;
  // The window still has the keyboard, and is unmapped only after this: the overlay takes it
  // now, so it never falls back to the server, whose window manager would hand it to the
  // window beneath until the overlay took it back. The close finishes with Hide (Closed).
  Desktop().KeyboardFocusSet(FOverlay->winId());
  // A close that is refused leaves the window up: it gets the keyboard back.
  QPointer<QWidget> window(AWindow);
  QTimer::singleShot(0, this, [this, window] {
    if (Shown(window) != nullptr) GiveTo(window, GiveTries);
  });
}

void TKeyboardFollow::Closed() {
  Q_EMIT Released();
  FOpen.erase(std::remove(FOpen.begin(), FOpen.end(), nullptr), FOpen.end());
  if (AnyOpen()) {
    // The window in front of those left gets the keyboard (a dialog under its colour dialog).
    for (auto it = FOpen.rbegin(); it != FOpen.rend(); ++it) {
      QWidget* w = Shown(*it);
      if (w != nullptr && !IsQtPopup(w)) {
        QPointer<QWidget> window(w);
        QTimer::singleShot(0, this, [this, window] { GiveTo(window, GiveTries); });
        break;
      }
    }
    return;
  }
  ModeFollow();
}

void TKeyboardFollow::ModeFollow() {
  if (FDrawing()) {
    FSettle->stop();
    FTakeBacks = 0;
    Take();
  } else {
    GiveBack();
  }
}

void TKeyboardFollow::Take() {
  if (!FOverlay->isVisible() || FOverlay->windowHandle() == nullptr || OwnWindowHolds()) return;
  const WId focus = Desktop().KeyboardFocusGet();
  if (focus != FocusNone && focus != FocusPointerRoot && !OwnWindow(focus)) FFocusBefore = focus;
  FOverlay->activateWindow();
  FOverlay->setFocus(Qt::OtherFocusReason);
  // Qt asks with the time of the last event it saw, which the server refuses when another
  // program took the focus since: ask again for now.
  Desktop().KeyboardFocusSet(FOverlay->winId());
}

void TKeyboardFollow::GiveBack() {
  const std::optional<WId> before = std::exchange(FFocusBefore, std::nullopt);
  // Only a keyboard that we hold, or that nobody holds (our window went), is handed on: the
  // user may have given it elsewhere meanwhile.
  const WId f = Desktop().KeyboardFocusGet();
  if (!OwnWindow(f) && f != FocusNone && f != FocusPointerRoot) return;
  // Without a program to return to, keys go to whatever is under the pointer.
  if (!before.has_value() || !Desktop().KeyboardFocusSet(*before)) {
    Desktop().KeyboardFocusSet(FocusPointerRoot);
    return;
  }
  FSettleTarget = before;
  FSettleRounds = 0;
  FSettle->start();
}

void TKeyboardFollow::FocusLeft() {
  if (!FDrawing() || AnyOpen() || !FOverlay->isVisible() || FOverlay->windowHandle() == nullptr)
    return;
  const WId focus = Desktop().KeyboardFocusGet();
  if (OwnWindow(focus)) return;
  // A window the user sees beside the overlay (on another monitor) keeps the keyboard.
  if (focus != FocusNone && focus != FocusPointerRoot &&
      SeenBeside(focus, Desktop().WindowFrameRect(FOverlay->winId())))
    return;
  if (!FTakeBackSince.isValid() || FTakeBackSince.elapsed() > TakeBackPeriodMs) {
    FTakeBackSince.restart();
    FTakeBacks = 0;
  }
  if (++FTakeBacks > TakeBackLimit) return;
  // The program that had the keyboard before the overlay stays the one to return to.
  FOverlay->activateWindow();
  FOverlay->setFocus(Qt::OtherFocusReason);
  Desktop().KeyboardFocusSet(FOverlay->winId());
}

bool TKeyboardFollow::ShortcutKey(const QKeyEvent& AEvent) {
  if (FShortcut == 0 || !FShortcutPress || AEvent.isAutoRepeat()) return false;
  const Qt::KeyboardModifiers mods = AEvent.modifiers() & ~Qt::KeypadModifier;
  if (QKeyCombination(mods, static_cast<Qt::Key>(AEvent.key())).toCombined() != FShortcut)
    return false;
  PopupsClose();
  FShortcutPress();
  return true;
}
