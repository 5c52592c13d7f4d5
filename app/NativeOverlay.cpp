#include "app/NativeOverlay.h"

#include <linux/input-event-codes.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWheelEvent>
#include <QWidget>

#include "platform/Desktop.h"
#include "platform/Monitors.h"
#include "platform/WaylandOverlay.h"
#include "surface/YnkImage.h"

namespace {

Qt::MouseButton QtButton(uint32_t AEvdev) {
  switch (AEvdev) {
    case BTN_LEFT:
      return Qt::LeftButton;
    case BTN_RIGHT:
      return Qt::RightButton;
    case BTN_MIDDLE:
      return Qt::MiddleButton;
    case BTN_SIDE:
      return Qt::BackButton;
    case BTN_EXTRA:
      return Qt::ForwardButton;
    default:
      return Qt::NoButton;
  }
}

Qt::MouseButtons QtButtons(uint32_t AHeld) {
  Qt::MouseButtons out;
  if (AHeld & 1U) out |= Qt::LeftButton;
  if (AHeld & 2U) out |= Qt::RightButton;
  if (AHeld & 4U) out |= Qt::MiddleButton;
  return out;
}

// Qt's key for what xkbcommon made of the key: the keys the program binds by name, else the
// typed character's.
int QtKey(uint32_t AKeysym, const QString& AText) {
  struct TRow {
    uint32_t Sym;
    Qt::Key Key;
  };
  static constexpr TRow kRows[] = {
      {0xff1b, Qt::Key_Escape},    {0xff0d, Qt::Key_Return},  {0xff09, Qt::Key_Tab},
      {0xff08, Qt::Key_Backspace}, {0xffff, Qt::Key_Delete},  {0xff50, Qt::Key_Home},
      {0xff57, Qt::Key_End},       {0xff55, Qt::Key_PageUp},  {0xff56, Qt::Key_PageDown},
      {0xff51, Qt::Key_Left},      {0xff52, Qt::Key_Up},      {0xff53, Qt::Key_Right},
      {0xff54, Qt::Key_Down},      {0xffe1, Qt::Key_Shift},   {0xffe2, Qt::Key_Shift},
      {0xffe3, Qt::Key_Control},   {0xffe4, Qt::Key_Control}, {0xffe9, Qt::Key_Alt},
      {0xffea, Qt::Key_Alt},       {0xffeb, Qt::Key_Meta},    {0xffec, Qt::Key_Meta},
      {0xff8d, Qt::Key_Enter},     {0xffab, Qt::Key_Plus},    {0xffad, Qt::Key_Minus},
  };
  for (const TRow& row : kRows) {
    if (row.Sym == AKeysym) return row.Key;
  }
  if (AKeysym >= 0xffbe && AKeysym <= 0xffc9)
    return Qt::Key_F1 + static_cast<int>(AKeysym - 0xffbe);
  if (!AText.isEmpty() && AText.at(0).isPrint()) return AText.at(0).toUpper().unicode();
  return Qt::Key_unknown;
}

}  // namespace

TNativeOverlay::TNativeOverlay(QWidget* AWindow, TYnkImage* AImage, TWaylandOverlay& AOverlay)
    : QObject(AWindow), FWindow(AWindow), FImage(AImage), FOverlay(AOverlay) {
  FWindow->setAttribute(Qt::WA_DontShowOnScreen);
  FWindow->installEventFilter(this);
  FOverlay.FrameSource = [this]() -> const QImage& { return FImage->DisplayedBitmap(); };
  connect(FImage, &TYnkImage::Repainted, this,
          [this](const QRect& ARect) { FOverlay.FrameDamage(ARect); });
  FOverlay.OnConfigured = [this] {
    // The window follows the surface's size; the view then composes it whole.
    const QRect out = FOverlay.OutputRect();
    if (FWindow->geometry() != out && !out.isEmpty()) FWindow->setGeometry(out);
  };
  FOverlay.OnPointer = [this](const TWlPointerSample& ASample) {
    const QPoint at = ASample.Pos.toPoint();
    QWidget* under = FWindow->childAt(at);
    if (under == nullptr) under = FWindow;
    QWidget* target = FGrab ? FGrab.data() : under;
    if (FHover && FHover != under && !FGrab) {
      QEvent leave(QEvent::Leave);
      QCoreApplication::sendEvent(FHover, &leave);
    }
    FHover = under;
    const QPointF local = target->mapFrom(FWindow, ASample.Pos.toPoint()) +
                          (ASample.Pos - QPointF(ASample.Pos.toPoint()));
    const QPointF global = QPointF(FOverlay.OutputRect().topLeft()) + ASample.Pos;
    const Qt::MouseButtons held = QtButtons(FOverlay.ButtonsHeld());
    const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
    switch (ASample.Kind) {
      case TWlPointerSample::TKind::Enter:
        break;
      case TWlPointerSample::TKind::Leave: {
        if (FHover) {
          QEvent leave(QEvent::Leave);
          QCoreApplication::sendEvent(FHover, &leave);
        }
        FHover = nullptr;
        break;
      }
      case TWlPointerSample::TKind::Motion: {
        QMouseEvent e(QEvent::MouseMove, local, local, global, Qt::NoButton, held, mods);
        e.setTimestamp(ASample.Time);
        QCoreApplication::sendEvent(target, &e);
        break;
      }
      case TWlPointerSample::TKind::Press:
      case TWlPointerSample::TKind::Release: {
        const bool press = ASample.Kind == TWlPointerSample::TKind::Press;
        if (press && !FGrab) FGrab = target;
        QMouseEvent e(press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, local, local,
                      global, QtButton(ASample.Button), held, mods);
        e.setTimestamp(ASample.Time);
        QCoreApplication::sendEvent(target, &e);
        if (!press && held == Qt::NoButton) FGrab = nullptr;
        break;
      }
      case TWlPointerSample::TKind::Wheel: {
        QWheelEvent e(local, global, QPoint(), QPoint(0, -120 * ASample.WheelSteps), held, mods,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(target, &e);
        break;
      }
    }
  };
  FOverlay.OnKey = [this](const TWlKeySample& AKey) {
    // X keycodes are evdev codes plus 8; the program reads keys as Qt's xcb platform gives them.
    QKeyEvent e(AKey.Pressed ? QEvent::KeyPress : QEvent::KeyRelease, QtKey(AKey.Keysym, AKey.Text),
                AKey.Modifiers, AKey.Keycode + 8, AKey.Keysym, 0, AKey.Text);
    QWidget* target =
        QApplication::focusWidget() != nullptr && QApplication::focusWidget()->window() == FWindow
            ? QApplication::focusWidget()
            : FWindow;
    QCoreApplication::sendEvent(target, &e);
  };
}

bool TNativeOverlay::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched == FWindow) {
    if (AEvent->type() == QEvent::Show) {
      Desktop().NativeOverlayWindowSet(FWindow->winId());
      // The output the window was placed on.
      const std::vector<QRect>& monitors = MonitorRects();
      int index = 0;
      for (size_t i = 0; i < monitors.size(); ++i) {
        if (monitors[i].contains(FWindow->geometry().center())) index = static_cast<int>(i);
      }
      FOverlay.Show(index);
    } else if (AEvent->type() == QEvent::Hide) {
      FOverlay.Hide();
    }
  }
  return QObject::eventFilter(AWatched, AEvent);
}
