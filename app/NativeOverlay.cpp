#include "app/NativeOverlay.h"

#include <linux/input-event-codes.h>

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <utility>

#include "app/TabletInput.h"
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

TWlPointerSample::TKind PointerKind(TWlTabletSample::TKind AKind) {
  switch (AKind) {
    case TWlTabletSample::TKind::Enter:
      return TWlPointerSample::TKind::Enter;
    case TWlTabletSample::TKind::Leave:
      return TWlPointerSample::TKind::Leave;
    case TWlTabletSample::TKind::Press:
      return TWlPointerSample::TKind::Press;
    case TWlTabletSample::TKind::Release:
      return TWlPointerSample::TKind::Release;
    case TWlTabletSample::TKind::Motion:
      break;
  }
  return TWlPointerSample::TKind::Motion;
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

// The title bar a window manager gives a window on X11, for a window drawn into the surface:
// it shows the title, lit while the window has the keys, and the window is moved by it (it
// takes no click itself).
class TCaption final : public QWidget {
 public:
  TCaption(QWidget* AWindow, std::function<bool()> ALit) : QWidget(AWindow), FLit(std::move(ALit)) {
    setObjectName(QStringLiteral("HostedCaption"));
    const int h = fontMetrics().height() + 8;
    const QMargins m = AWindow->contentsMargins();
    AWindow->setContentsMargins(m.left(), m.top() + h, m.right(), m.bottom());
    // At once, not with the next layout pass: the caller places the window by its size.
    AWindow->resize(AWindow->width(), AWindow->height() + h);
    setGeometry(0, 0, AWindow->width(), h);
    AWindow->installEventFilter(this);
    show();
  }

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
    if (AWatched == parent() && AEvent->type() == QEvent::Resize)
      resize(static_cast<QResizeEvent*>(AEvent)->size().width(), height());
    else if (AWatched == parent() && AEvent->type() == QEvent::WindowTitleChange)
      update();
    return false;
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The style's inactive highlight may be its active one: an unlit bar is grey.
    const bool lit = FLit();
    p.fillRect(rect(), palette().color(lit ? QPalette::Highlight : QPalette::Dark));
    p.setPen(palette().color(lit ? QPalette::HighlightedText : QPalette::Light));
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
               parentWidget()->windowTitle());
  }

 private:
  std::function<bool()> FLit;
};

}  // namespace

TNativeOverlay::TNativeOverlay(QWidget* AWindow, TYnkImage* AImage, TWaylandOverlay& AOverlay,
                               std::function<bool(const QWidget*)> AHosted)
    : QObject(AWindow),
      FWindow(AWindow),
      FImage(AImage),
      FOverlay(AOverlay),
      FHosted(std::move(AHosted)),
      FTabletDevices(this) {
  FWindow->setAttribute(Qt::WA_DontShowOnScreen);
  FTipTimer = new QTimer(this);
  FTipTimer->setSingleShot(true);
  connect(FTipTimer, &QTimer::timeout, this, [this] { TipWake(); });
  // Paints, shows and cursors of every widget: what the surface shows follows them.
  qApp->installEventFilter(this);
  FOverlay.FrameSource = [this]() -> const QImage& { return Compose(); };
  // The view draws a stroke's new points when the surface can take a commit, just before the
  // copy, not on a display-frame timer of its own: the ink goes into that commit.
  FOverlay.FramePrepare = [image = QPointer<TYnkImage>(FImage)] {
    TYnkImage* view = image.data();
    if (view != nullptr && view->IsDrawPending()) view->IdleDraw();
  };
  FImage->SurfaceOwnerSet([overlay = &FOverlay] { overlay->FrameWanted(); });
  connect(FImage, &TYnkImage::Repainted, this, [this](const QRect& ADevice) {
    // Straight from the view's repaint, which schedules no widget paint here: a stroke's ink
    // reaches the next commit.
    const qreal k = FImage->PixelRatio();
    const QRect logical =
        QRectF(QPointF(ADevice.topLeft()) / k, QSizeF(ADevice.size()) / k).toAlignedRect();
    Damage(logical.translated(FImage->mapTo(FWindow, QPoint(0, 0))));
  });
  FOverlay.OnConfigured = [this] {
    // The window follows the surface's size and the view its ratio; it then composes whole.
    const QRect out = FOverlay.OutputRect();
    if (FWindow->geometry() != out && !out.isEmpty()) FWindow->setGeometry(out);
    FImage->PixelRatioForce(FOverlay.Ratio());
    Damage(QRect(QPoint(0, 0), FOverlay.Size()));
  };
  FOverlay.OnPointer = [this](const TWlPointerSample& ASample) {
    Deliver(ASample, QtButtons(FOverlay.ButtonsHeld()), nullptr, 0);
  };
  FOverlay.OnTablet = [this](const TWlTabletSample& ATablet) {
    TWlPointerSample sample;
    sample.Kind = PointerKind(ATablet.Kind);
    sample.Pos = ATablet.Pos;
    sample.Button = ATablet.Button;
    sample.Time = ATablet.Time;
    Deliver(sample, QtButtons(ATablet.Buttons),
            FTabletDevices.For(ATablet.Tool, ATablet.Pressure.has_value()),
            ATablet.Pressure.value_or(0));
  };
  FOverlay.OnKeyboardChanged = [this] { KeysApply(); };
  FOverlay.OnKey = [this](const TWlKeySample& AKey) {
    if (QApplication::activeModalWidget() != nullptr) return;
    // X keycodes are evdev codes plus 8; the program reads keys as Qt's xcb platform gives them.
    QKeyEvent e(AKey.Pressed ? QEvent::KeyPress : QEvent::KeyRelease, QtKey(AKey.Keysym, AKey.Text),
                AKey.Modifiers, AKey.Keycode + 8, AKey.Keysym, 0, AKey.Text);
    // Qt never activates windows it does not map: each window's own focus child is the one.
    QWidget* window = KeyWindow();
    QWidget* target = window->focusWidget() != nullptr ? window->focusWidget() : window;
    QCoreApplication::sendEvent(target, &e);
  };
}

void TNativeOverlay::Deliver(const TWlPointerSample& ASample, Qt::MouseButtons AHeld,
                             const QPointingDevice* ADevice, qreal APressure) {
  // A modal window of ours has every input (the surface is lowered by then, and takes none).
  if (QApplication::activeModalWidget() != nullptr) return;
  const QPointF global = QPointF(Origin()) + ASample.Pos;
  const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
  if (ASample.Kind == TWlPointerSample::TKind::Motion && AHeld != Qt::NoButton && FGrab == FImage &&
      !FMoving) {
    // A drag on the view goes to it wherever the pointer is: no search for the window and the
    // widget beneath at every motion of a stroke (a cursor change comes by its own event).
    QWidget* target = FImage;
    const QPointF local = global - QPointF(target->mapToGlobal(QPoint(0, 0)));
    // The mouse's, straight to the view as the X11 drag reader gives them; a tablet's with
    // its pressure through Qt's events.
    if (ADevice == nullptr) return FImage->SurfaceMotion(local);
    TabletSend(target, QEvent::MouseMove, local, global, Qt::NoButton, AHeld, mods, ADevice,
               APressure, ASample.Time);
    return;
  }
  QWidget* window = WindowAt(global.toPoint());
  const QPoint inWindow = window->mapFromGlobal(global.toPoint());
  QWidget* under = window->childAt(inWindow);
  if (under == nullptr) under = window;
  QWidget* target = FGrab ? FGrab.data() : under;
  // A hosted window the pointer is over may take the keys by a click, in cursor mode too.
  const bool overHosted = ASample.Kind != TWlPointerSample::TKind::Leave && window != FWindow;
  if (overHosted != FOverHosted) {
    FOverHosted = overHosted;
    KeysApply();
  }
  if (FHover && FHover != under && !FGrab) {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(FHover, &leave);
  }
  FHover = under;
  const QPointF local =
      QPointF(target->mapFromGlobal(global.toPoint())) + (global - QPointF(global.toPoint()));
  const Qt::MouseButtons held = AHeld;
  const auto send = [&](QEvent::Type AType, Qt::MouseButton AButton) {
    return TabletSend(target, AType, local, global, AButton, held, mods, ADevice, APressure,
                      ASample.Time);
  };
  switch (ASample.Kind) {
    case TWlPointerSample::TKind::Enter:
      break;
    case TWlPointerSample::TKind::Leave: {
      FTipTimer->stop();
      if (FHover) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(FHover, &leave);
      }
      FHover = nullptr;
      break;
    }
    case TWlPointerSample::TKind::Motion: {
      if (QWidget* moving = FMoving.data(); moving != nullptr) {
        // The surface is all that shows it and takes its clicks: a part wide enough to grip
        // and its top stay on the output, as a window manager keeps a title bar; one taller
        // than the output may go up until its foot shows.
        const QRect out = FOverlay.OutputRect();
        const QSize size = moving->size();
        const int grip = std::min(64, size.width());
        const QPoint to = global.toPoint() - FMoveGrip;
        const int lowY = std::min(out.top(), out.bottom() + 1 - size.height());
        moving->move(std::clamp(to.x(), out.left() + grip - size.width(), out.right() + 1 - grip),
                     std::clamp(to.y(), lowY, std::max(lowY, out.bottom() + 1 - 32)));
        break;
      }
      send(QEvent::MouseMove, Qt::NoButton);
      if (held == Qt::NoButton) TipRest(under, global.toPoint());
      break;
    }
    case TWlPointerSample::TKind::Press:
    case TWlPointerSample::TKind::Release: {
      const bool press = ASample.Kind == TWlPointerSample::TKind::Press;
      FTipTimer->stop();
      if (press && !FGrab) {
        FGrab = target;
        // A click chooses which window has the keys, as the focus follows it on X11.
        FKeys = window == FWindow ? nullptr : window;
        KeysApply();
      }
      const bool taken = send(press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease,
                              QtButton(ASample.Button));
      // A press that no widget of a notice took (its title bar, its text, its margins) moves
      // it, as a user moves a window by its frame.
      if (press && !taken && ASample.Button == BTN_LEFT && window != FWindow && Movable(window)) {
        FMoving = window;
        FMoveGrip = global.toPoint() - window->pos();
      }
      if (!press && held == Qt::NoButton) {
        FGrab = nullptr;
        FMoving = nullptr;
      }
      break;
    }
    case TWlPointerSample::TKind::Wheel: {
      QWheelEvent e(local, global, QPoint(), QPoint(0, -120 * ASample.WheelSteps), held, mods,
                    Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(target, &e);
      break;
    }
  }
  CursorFollow();
}

void TNativeOverlay::DrawingKeysSet(bool AOn) {
  FDrawingKeys = AOn;
  KeysApply();
}

bool TNativeOverlay::HostedHasKeys() const {
  return FOverlay.HasKeyboard() && KeyWindow() != FWindow;
}

void TNativeOverlay::KeysApply() {
  // The title bar of the window that has the keys is lit.
  QWidget* lit = HostedHasKeys() ? KeyWindow() : nullptr;
  if (lit != FCaptionLit) {
    QWidget* was = FCaptionLit.data();
    FCaptionLit = lit;
    for (QWidget* w : {was, lit}) {
      QWidget* caption = w != nullptr ? w->findChild<QWidget*>(QStringLiteral("HostedCaption"),
                                                               Qt::FindDirectChildrenOnly)
                                      : nullptr;
      if (caption != nullptr) caption->update();
    }
  }
  // A hosted window that has the keys keeps them until the user clicks elsewhere, as a window
  // keeps the focus on X11.
  const bool on = FDrawingKeys || FOverHosted || HostedHasKeys();
  if (FKeysOn.has_value() && *FKeysOn == on) return;
  FKeysOn = on;
  FOverlay.KeyboardInteractivitySet(on);
}

bool TNativeOverlay::Movable(const QWidget* AWindow) {
  const Qt::WindowType type = AWindow->windowType();
  return type != Qt::Popup && type != Qt::ToolTip;
}

bool TNativeOverlay::HostedShown(const QWidget* AWindow) const {
  return std::find(FShown.begin(), FShown.end(), AWindow) != FShown.end();
}

bool TNativeOverlay::TakesInput(const QWidget* AWindow) {
  return AWindow != nullptr && AWindow->isVisible() &&
         !AWindow->testAttribute(Qt::WA_TransparentForMouseEvents) &&
         AWindow->windowType() != Qt::ToolTip;
}

QRegion TNativeOverlay::HostedInputRegion() const {
  QRegion out;
  for (const QPointer<QWidget>& w : FShown) {
    if (TakesInput(w)) out += w->geometry().translated(-FWindow->geometry().topLeft());
  }
  return out;
}

QPoint TNativeOverlay::Origin() const {
  return FOverlay.OutputRect().topLeft();
}

QWidget* TNativeOverlay::WindowAt(const QPoint& AGlobal) const {
  for (auto it = FShown.rbegin(); it != FShown.rend(); ++it) {
    QWidget* w = it->data();
    if (TakesInput(w) && w->geometry().contains(AGlobal)) return w;
  }
  return FWindow;
}

QWidget* TNativeOverlay::KeyWindow() const {
  QWidget* w = FKeys.data();
  return TakesInput(w) && HostedShown(w) ? w : FWindow;
}

void TNativeOverlay::TipRest(QWidget* AUnder, const QPoint& AGlobal) {
  FTipGlobal = AGlobal;
  if (AUnder == FTipWidget && FTipTimer->isActive()) return;
  FTipWidget = AUnder;
  // As Qt's own: the style's wake-up delay, or at once while a tip is up (moving between
  // buttons changes the tip without a wait).
  const int delay =
      QToolTip::isVisible() ? 20 : AUnder->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay);
  FTipTimer->start(delay);
}

void TNativeOverlay::TipWake() {
  // The widget under the pointer first, then its parents until one has a tip to show.
  for (QWidget* w = FTipWidget.data(); w != nullptr; w = w->parentWidget()) {
    QHelpEvent e(QEvent::ToolTip, w->mapFromGlobal(FTipGlobal), FTipGlobal);
    if (QCoreApplication::sendEvent(w, &e) && e.isAccepted()) return;
    if (w->isWindow()) return;
  }
}

void TNativeOverlay::Damage(const QRegion& ALogical) {
  const QRegion r = ALogical & QRect(QPoint(0, 0), FOverlay.Size());
  if (r.isEmpty()) return;
  FPending += r;
  const qreal k = FOverlay.Ratio();
  for (const QRect& l : r)
    FOverlay.FrameDamage(QRectF(QPointF(l.topLeft()) * k, QSizeF(l.size()) * k).toAlignedRect());
}

const QImage& TNativeOverlay::Compose() {
  const qreal k = FOverlay.Ratio();
  const QSize device = FOverlay.DeviceSize();
  if (FFrame.size() != device) {
    FFrame = QImage(device, QImage::Format_ARGB32_Premultiplied);
    FFrame.fill(Qt::transparent);
    FPending = QRect(QPoint(0, 0), FOverlay.Size());
  }
  FFrame.setDevicePixelRatio(k);
  if (FPending.isEmpty()) return FFrame;
  const QRegion pending = std::exchange(FPending, QRegion());
  // Where nothing but the view shows (a stroke's rows, most frames), its pixels are copied as
  // its paint event would copy them, without a walk through every widget.
  const QRegion rendered = pending & CoveredRegion();
  const QImage& shown = FImage->DisplayedBitmap();
  const bool viewWhole = FImage->mapTo(FWindow, QPoint(0, 0)) == QPoint(0, 0) &&
                         FImage->size() == FWindow->size() &&
                         qFuzzyCompare(static_cast<qreal>(FImage->PixelRatio()), k) &&
                         shown.size() == device && shown.format() == FFrame.format();
  if (viewWhole) {
    for (const QRect& r : pending - rendered) {
      const QRect d =
          QRectF(QPointF(r.topLeft()) * k, QSizeF(r.size()) * k).toAlignedRect() & FFrame.rect();
      const size_t bytes = static_cast<size_t>(d.width()) * 4;
      for (int y = d.top(); y <= d.bottom(); ++y) {
        std::memcpy(FFrame.scanLine(y) + static_cast<size_t>(d.left()) * 4,
                    shown.constScanLine(y) + static_cast<size_t>(d.left()) * 4, bytes);
      }
    }
  }
  const QRegion painted = viewWhole ? rendered : pending;
  if (painted.isEmpty()) return FFrame;
  FRendering = true;
  {
    QPainter p(&FFrame);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : painted) p.fillRect(r, Qt::transparent);
  }
  // The window as its widgets paint it (on X11 into its backing store)...
  FWindow->render(&FFrame, painted.boundingRect().topLeft(), painted, QWidget::DrawChildren);
  // ...and the windows above it, each blended over what lies beneath as the compositor would.
  for (const QPointer<QWidget>& hosted : FShown) {
    QWidget* w = hosted.data();
    if (w == nullptr || !w->isVisible()) continue;
    const QRect at = w->geometry().translated(-Origin());
    const QRegion part = painted & at;
    if (part.isEmpty()) continue;
    const QRect box = part.boundingRect();
    QImage layer(box.size() * k, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(k);
    layer.fill(Qt::transparent);
    // A window that is not see-through has its background, as Qt's backing store gives it.
    const QWidget::RenderFlags flags = w->testAttribute(Qt::WA_TranslucentBackground)
                                           ? QWidget::RenderFlags(QWidget::DrawChildren)
                                           : QWidget::DrawChildren | QWidget::DrawWindowBackground;
    w->render(&layer, QPoint(0, 0), part.translated(-at.topLeft()), flags);
    QPainter p(&FFrame);
    p.setClipRegion(part);
    p.drawImage(box.topLeft(), layer);
  }
  FRendering = false;
  return FFrame;
}

QRegion TNativeOverlay::CoveredRegion() const {
  // Every widget shown over the view (the toolbar, the key sheet, the frames) and every hosted
  // window; the children of those lie inside them.
  QRegion out;
  QWidget* layout = FImage->parentWidget();
  for (const QWidget* parent :
       {static_cast<const QWidget*>(FWindow), static_cast<const QWidget*>(layout),
        static_cast<const QWidget*>(FImage)}) {
    if (parent == nullptr) continue;
    for (const QObject* o : parent->children()) {
      const auto* c = qobject_cast<const QWidget*>(o);
      if (c == nullptr || c->isWindow() || c == FImage || c == layout || !c->isVisibleTo(FWindow))
        continue;
      out += QRect(c->mapTo(FWindow, QPoint(0, 0)), c->size());
    }
  }
  for (const QPointer<QWidget>& hosted : FShown) {
    const QWidget* w = hosted.data();
    if (w != nullptr && w->isVisible()) out += w->geometry().translated(-Origin());
  }
  return out;
}

void TNativeOverlay::CursorFollow() {
  const QWidget* over = FGrab ? FGrab.data() : FHover.data();
  if (QGuiApplication::overrideCursor() != nullptr) {
    FOverlay.CursorSet(*QGuiApplication::overrideCursor());
  } else if (over != nullptr) {
    FOverlay.CursorSet(over->cursor());
  }
}

bool TNativeOverlay::eventFilter(QObject* AWatched, QEvent* AEvent) {
  const QEvent::Type type = AEvent->type();
  if (type != QEvent::Paint && type != QEvent::Show && type != QEvent::Hide &&
      type != QEvent::Move && type != QEvent::Resize && type != QEvent::CursorChange)
    return false;
  auto* widget = qobject_cast<QWidget*>(AWatched);
  if (widget == nullptr) return false;
  QWidget* window = widget->window();
  const bool main = window == FWindow;
  if (widget == FWindow) {
    // The output the window was placed on.
    const auto placed = [this] {
      const std::vector<QRect>& monitors = MonitorRects();
      int index = 0;
      for (size_t i = 0; i < monitors.size(); ++i) {
        if (monitors[i].contains(FWindow->geometry().center())) index = static_cast<int>(i);
      }
      return index;
    };
    if (type == QEvent::Show) {
      Desktop().NativeOverlayWindowSet(FWindow->winId());
      FOverlay.Show(placed());
    } else if (type == QEvent::Hide) {
      FOverlay.Hide();
    } else if ((type == QEvent::Move || type == QEvent::Resize) && FOverlay.IsShown() &&
               FOverlay.OutputIndex() >= 0 && placed() != FOverlay.OutputIndex()) {
      // The window went to another monitor (the capture monitor changed): the surface follows,
      // and its configure gives the window that output's rectangle.
      FOverlay.Hide();
      FOverlay.Show(placed());
    }
  }
  // A window that lies over the overlay is drawn into it, unless a dialog of ours has the
  // surface lowered: then it belongs to the dialog and is shown as Qt shows it.
  if (widget->isWindow() && !main && type == QEvent::Show) {
    const bool host = FHosted && FHosted(widget) && !FOverlay.IsLowered();
    // Before Qt maps it: the show event comes first.
    widget->setAttribute(Qt::WA_DontShowOnScreen, host);
    if (host) {
      FShown.erase(std::remove(FShown.begin(), FShown.end(), nullptr), FShown.end());
      if (!HostedShown(widget)) FShown.emplace_back(widget);
      if (widget->windowType() == Qt::Dialog &&
          widget->findChild<QWidget*>(QStringLiteral("HostedCaption"),
                                      Qt::FindDirectChildrenOnly) == nullptr)
        new TCaption(widget, [this, widget] { return FCaptionLit == widget; });
      // A window shown over the overlay takes the keys, as Qt activates it on X11.
      if (widget->windowType() != Qt::ToolTip &&
          !widget->testAttribute(Qt::WA_TransparentForMouseEvents))
        FKeys = widget;
      Damage(QRegion(widget->geometry().translated(-Origin())));
      KeysApply();
      Q_EMIT HostedChanged();
    }
    return false;
  }
  const bool hosted = !main && HostedShown(window);
  if (!main && !hosted) return false;
  const QPoint offset = main ? QPoint(0, 0) : window->geometry().topLeft() - Origin();
  switch (type) {
    case QEvent::Paint: {
      if (FRendering) break;
      Damage(static_cast<QPaintEvent*>(AEvent)->region().translated(
          widget->mapTo(window, QPoint(0, 0)) + offset));
      break;
    }
    case QEvent::Hide:
      if (widget == window) {
        FShown.erase(std::remove(FShown.begin(), FShown.end(), widget), FShown.end());
        FShown.erase(std::remove(FShown.begin(), FShown.end(), nullptr), FShown.end());
        Damage(QRegion(window->geometry().translated(-Origin())));
        if (window == FMoving) FMoving = nullptr;
        KeysApply();
        Q_EMIT HostedChanged();
        break;
      }
      [[fallthrough]];
    case QEvent::Show:
      // A child shown or hidden: its parent paints the place anew, which says so itself.
      break;
    case QEvent::Move:
    case QEvent::Resize:
      if (widget == window && hosted) {
        // Where the window was and where it is now.
        Damage(QRegion(QRect(offset, window->size())));
        if (type == QEvent::Move) {
          const QPoint old = static_cast<QMoveEvent*>(AEvent)->oldPos() - Origin();
          Damage(QRegion(QRect(old, window->size())));
        } else {
          Damage(QRegion(QRect(offset, static_cast<QResizeEvent*>(AEvent)->oldSize())));
        }
        // The input region follows a window the user moved.
        Q_EMIT HostedChanged();
      }
      break;
    case QEvent::CursorChange:
      CursorFollow();
      break;
    default:
      break;
  }
  return false;
}
