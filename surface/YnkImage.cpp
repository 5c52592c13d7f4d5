// The widget: its life cycle, the Qt events it hands to the gesture and the view, the idle
// drawing, and the pixels and cursors they ask it to show.
#include "surface/YnkImage.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <optional>

#include "surface/YnkCursor.h"

TYnkImage::TYnkImage(QWidget* AParent)
    : QWidget(AParent),
      FView(*this, AParent != nullptr ? AParent->size() * AParent->devicePixelRatioF()
                                      : QWidget::size() * QWidget::devicePixelRatioF()),
      FGesture(FView, *this) {
  FView.PixelRatioSet(static_cast<float>(Ratio()));
  // Qt grabs the mouse implicitly while a button is held, so moves and the release outside the
  // widget still reach it.
  setCursor(Qt::ArrowCursor);
  setMouseTracking(true);

  if (AParent != nullptr) {
    setGeometry(AParent->rect());
    AParent->installEventFilter(this);
  }

  // The drawing of a stroke in progress runs when the event queue has drained: the zero timer
  // fires after the events queued with the move, aboutToBlock when the loop is about to wait.
  FIdleTimer = new QTimer(this);
  FIdleTimer->setSingleShot(true);
  FIdleTimer->setInterval(0);
  FIdleTimer->setTimerType(Qt::PreciseTimer);
  connect(FIdleTimer, &QTimer::timeout, this, &TYnkImage::FrameDraw);
  if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(thread()))
    connect(d, &QAbstractEventDispatcher::aboutToBlock, this, &TYnkImage::FrameDraw);

  // A left drag's moves come a frame at a time, drawn as they are handed over: the frame is due.
  FDrag = std::make_unique<TDragInput>(
      TDragInput::THooks{[this](const TDragInput::TEvent& AEvent) { return DragWanted(AEvent); },
                         [this](const TDragInput::TEvent& AEvent) {
                           switch (AEvent.Kind) {
                             case TDragInput::TKind::Press:
                               qApp->installEventFilter(this);
                               PointerPress(DragSample(AEvent), Qt::LeftButton);
                               break;
                             case TDragInput::TKind::Move:
                               PointerMove(DragSample(AEvent));
                               break;
                             case TDragInput::TKind::Release:
                               qApp->removeEventFilter(this);
                               PointerRelease(Qt::LeftButton);
                               break;
                           }
                         },
                         [this] {
                           if (!FGesture.IsDrawPending()) return;
                           FIdleTimer->stop();
                           FLastFrame.start();
                           IdleDraw();
                         }});
}

TYnkImage::~TYnkImage() {
  if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(thread()))
    disconnect(d, nullptr, this, nullptr);
  if (parentWidget() != nullptr) parentWidget()->removeEventFilter(this);
  qApp->removeEventFilter(this);
}

QSize TYnkImage::ViewSize() const {
  const QSizeF device = QSizeF(std::max(width(), 0), std::max(height(), 0)) * Ratio();
  return device.toSize();
}

void TYnkImage::PixelRatioForce(qreal ARatio) {
  FRatioForced = ARatio > 0 ? ARatio : 0;
  PixelRatioUpdate();
}

void TYnkImage::PixelRatioUpdate() {
  const auto ratio = static_cast<float>(Ratio());
  if (ratio == FView.PixelRatio()) return;
  FView.PixelRatioSet(ratio);
  FView.ViewResize(ViewSize());
  FGesture.CursorUpdate();
}

bool TYnkImage::eventFilter(QObject* watched, QEvent* event) {
  // A key that came after the end of a drag from FDrag must find the drag ended.
  if (watched != parentWidget()) {
    const QEvent::Type t = event->type();
    if (t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::ShortcutOverride)
      FDrag->Flush();
    return false;
  }
  // The surface fills its parent, like a client-aligned control. A hidden widget gets its
  // resize event only when shown: the view learns the size now.
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    FView.PixelRatioSet(static_cast<float>(Ratio()));
    FView.ViewSizeSet(ViewSize());
  }
  return QWidget::eventFilter(watched, event);
}

void TYnkImage::SetYnkManager(TYnkManager* AManager) {
  if (AManager == FView.YnkManager()) return;
  // A stroke begun on one drawing must not land in another.
  FGesture.Cancel();
  FView.YnkManagerSet(AManager);
  if (AManager != nullptr) FView.LayersUpdate();
  Q_EMIT HistoryChanged();
}

void TYnkImage::IdleDraw() {
  FGesture.IdleDraw();
}

int TYnkImage::FramePeriod() const {
  const QScreen* s = screen();
  const qreal hz = s != nullptr ? s->refreshRate() : 60.0;
  return qRound(1000.0 / std::clamp(hz, 30.0, 240.0));
}

// A pointer faster than the display adds its points to the next frame: drawing each move
// would make the X server and the compositor copy a frame per move that nobody sees.
void TYnkImage::FrameDraw() {
  if (!FGesture.IsDrawPending() || FSurfaceOwner) return;
  const int period = FramePeriod();
  const qint64 since = FLastFrame.isValid() ? FLastFrame.elapsed() : period;
  if (since < period) {
    FIdleTimer->start(static_cast<int>(period - since));
    return;
  }
  FIdleTimer->stop();
  FLastFrame.start();
  IdleDraw();
}

void TYnkImage::ViewRepaint(const QRect& ARect) {
  Q_EMIT Repainted(ARect);
  if (FSurfaceOwner) return;
  const qreal k = FView.PixelRatio();
  if (k == 1.0) {
    update(ARect);
    return;
  }
  update(QRectF(QPointF(ARect.topLeft()) / k, QSizeF(ARect.size()) / k).toAlignedRect());
}

void TYnkImage::ViewMoved() {
  Q_EMIT ViewChanged();
}

void TYnkImage::GestureHistoryChanged() {
  Q_EMIT HistoryChanged();
}

void TYnkImage::GestureDrawRequest() {
  // A drag from FDrag draws when its frame's moves have been handed over.
  if (FDrag->Dragging()) return;
  if (FSurfaceOwner) {
    FSurfaceOwner();
    return;
  }
  if (!FIdleTimer->isActive()) FIdleTimer->start(0);
}

void TYnkImage::GestureCursor(TYnkType AKind, TAlphaColor AColor) {
  CursorApply(this, AKind, AColor);
}

namespace {

// ASource of AShown with every partly transparent pixel made opaque over white (premultiplied:
// the colour plus what the alpha leaves of white).
QImage TintedOverWhite(const QImage& AShown, const QRect& ASource) {
  QImage part = AShown.copy(ASource).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < part.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(part.scanLine(y));
    for (int x = 0; x < part.width(); ++x) {
      const uint32_t p = row[x];
      const uint32_t a = p >> 24;
      if (a == 0 || a == 255) continue;
      const uint32_t white = 255 - a;
      row[x] = 0xFF000000U | (std::min(((p >> 16) & 0xFFU) + white, 255U) << 16) |
               (std::min(((p >> 8) & 0xFFU) + white, 255U) << 8) |
               std::min((p & 0xFFU) + white, 255U);
    }
  }
  return part;
}

// Qt's raster engine spreads a copy of 96 rows or more over threads of its own: for the few
// kilobytes a stroke repaints each frame, waking them costs more than the copy. Such parts
// are copied in bands it keeps on this thread; large ones still get the threads.
void RowsCopy(QPainter& APainter, QPointF ATo, const QImage& AImage, const QRect& ASource) {
  constexpr int Band = 64;
  constexpr qint64 Small = qint64{1} << 19;
  const qreal k = AImage.devicePixelRatio();
  // Bands must start on whole pixels of the target too.
  if (ASource.height() <= Band || qint64{ASource.width()} * ASource.height() > Small ||
      k != std::floor(k)) {
    APainter.drawImage(ATo, AImage, ASource);
    return;
  }
  for (int y = 0; y < ASource.height(); y += Band) {
    const QRect band(ASource.left(), ASource.top() + y, ASource.width(),
                     std::min(Band, ASource.height() - y));
    APainter.drawImage(ATo + QPointF(0, y / k), AImage, band);
  }
}

}  // namespace

void TYnkImage::OpaqueTintSet(bool AOn) {
  if (FOpaqueTint == AOn) return;
  FOpaqueTint = AOn;
  update();
}

void TYnkImage::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // Copy, not blend: transparent pixels must stay transparent over the live desktop.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  const QImage& shown = FView.DisplayedBitmap();
  const QRect r = event->rect();
  const qreal k = FView.PixelRatio();
  if (k == 1.0) {
    if (!shown.rect().contains(r)) painter.fillRect(r, Qt::transparent);
    const QRect inside = r & shown.rect();
    if (inside.isEmpty()) return;
    if (FOpaqueTint) {
      const QImage part = TintedOverWhite(shown, inside);
      RowsCopy(painter, inside.topLeft(), part, part.rect());
    } else {
      RowsCopy(painter, inside.topLeft(), shown, inside);
    }
    return;
  }
  // The view holds device pixels: a copy that shares them and says so lands pixel for pixel
  // on the backing store, which has the same ratio.
  QImage device(shown.constBits(), shown.width(), shown.height(), shown.bytesPerLine(),
                shown.format());
  device.setDevicePixelRatio(k);
  const QRectF logical(QPointF(0, 0), QSizeF(shown.size()) / k);
  if (!logical.contains(QRectF(r))) painter.fillRect(r, Qt::transparent);
  const QRect source =
      QRectF(QPointF(r.topLeft()) * k, QSizeF(r.size()) * k).toAlignedRect() & shown.rect();
  if (source.isEmpty()) return;
  if (FOpaqueTint) {
    QImage part = TintedOverWhite(shown, source);
    part.setDevicePixelRatio(k);
    RowsCopy(painter, QPointF(source.topLeft()) / k, part, part.rect());
  } else {
    RowsCopy(painter, QPointF(source.topLeft()) / k, device, source);
  }
}

void TYnkImage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FView.PixelRatioSet(static_cast<float>(Ratio()));
  FView.ViewResize(ViewSize());
}

namespace {

// The X server time of an event from the window system (xcb); none for one the program sent.
std::optional<uint32_t> ServerTime(const QInputEvent& AEvent) {
  if (!AEvent.spontaneous()) return std::nullopt;
  return static_cast<uint32_t>(AEvent.timestamp());
}

// A mouse event as the tools take input, in the view's device pixels (ARatio per interface
// unit): a tablet's pen, its eraser end or a touch that Qt delivers as mouse events keep their
// device, and their pressure where they measure one.
TInputSample Sample(const QMouseEvent& AEvent, qreal ARatio) {
  const QPointF p = AEvent.position() * ARatio;
  TInputSample sample =
      TInputSample::At(static_cast<float>(p.x()), static_cast<float>(p.y()), ServerTime(AEvent));
  const QPointingDevice* device = AEvent.pointingDevice();
  if (device == nullptr) return sample;
  switch (device->type()) {
    case QInputDevice::DeviceType::Stylus:
    case QInputDevice::DeviceType::Airbrush:
      sample.Device = device->pointerType() == QPointingDevice::PointerType::Eraser
                          ? TInputDevice::Eraser
                          : TInputDevice::Pen;
      break;
    case QInputDevice::DeviceType::TouchScreen:
    case QInputDevice::DeviceType::TouchPad:
      sample.Device = TInputDevice::Touch;
      break;
    default:
      break;
  }
  if (device->hasCapability(QInputDevice::Capability::Pressure) && !AEvent.points().isEmpty())
    sample.Pressure = static_cast<float>(AEvent.points().front().pressure());
  return sample;
}

}  // namespace

void TYnkImage::PointerPress(const TInputSample& ASample, Qt::MouseButton AButton) {
  Q_EMIT Pressed();
  // Further buttons pressed during a drag neither restart nor end it.
  if (FGesture.IsMouseDown()) return;
  // The keys held at the press's server time choose the tool, however late it is handled.
  FGesture.ImageMouseDown(ASample);
  if (FGesture.IsMouseDown()) FDownButton = AButton;
}

void TYnkImage::PointerMove(const TInputSample& ASample) {
  // A hover move's server time answers the held keys from the key events already seen, with
  // no round trip to the server on every move.
  FGesture.ImageMouseMove(ASample);
}

void TYnkImage::PointerRelease(Qt::MouseButton AButton) {
  if (FGesture.IsMouseDown() && AButton != FDownButton) return;
  FIdleTimer->stop();
  FGesture.ImageMouseUp();
}

void TYnkImage::mousePressEvent(QMouseEvent* event) {
  PointerPress(Sample(*event, Ratio()), event->button());
}

void TYnkImage::mouseMoveEvent(QMouseEvent* event) {
  // Qt's moves queued before a drag that FDrag took, and its hover moves after the release,
  // belong to no stroke of it.
  if (FDrag->Dragging()) return;
  PointerMove(Sample(*event, Ratio()));
}

void TYnkImage::SurfaceMotion(const QPointF& ALocal) {
  if (FDrag->Dragging()) return;
  const QPointF p = ALocal * Ratio();
  PointerMove(TInputSample::At(static_cast<float>(p.x()), static_cast<float>(p.y())));
}

void TYnkImage::mouseReleaseEvent(QMouseEvent* event) {
  PointerRelease(event->button());
}

void TYnkImage::DragWatch() {
  QWidget* top = window();
  if (top->testAttribute(Qt::WA_WState_Created) && top->isVisible())
    FDrag->Watch(top->winId(), FramePeriod());
}

// A press that Qt would deliver to this widget as a plain mouse press: over the surface itself
// (not a control on it), with no popup, grab or modal window of Qt's in the way.
bool TYnkImage::DragWanted(const TDragInput::TEvent& AEvent) const {
  if (!isVisible() || !isEnabled() || FGesture.IsMouseDown()) return false;
  if (QApplication::activePopupWidget() != nullptr || QWidget::mouseGrabber() != nullptr)
    return false;
  QWidget* top = window();
  if (const QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != top)
    return false;
  const QPointF at = QPointF(AEvent.X, AEvent.Y) / top->devicePixelRatioF();
  return top->rect().contains(at.toPoint()) && top->childAt(at.toPoint()) == this;
}

TInputSample TYnkImage::DragSample(const TDragInput::TEvent& AEvent) const {
  const QWidget* top = window();
  // The window's device pixels, in the view's.
  const QPointF p = mapFrom(top, QPointF(AEvent.X, AEvent.Y) / top->devicePixelRatioF()) * Ratio();
  return TInputSample::At(static_cast<float>(p.x()), static_cast<float>(p.y()), AEvent.Time);
}

void TYnkImage::wheelEvent(QWheelEvent* event) {
  event->accept();
  // The event carries the pointer position it happened at.
  const QPointF p = event->position() * Ratio();
  FGesture.ImageMouseWheel(TPointF{static_cast<float>(p.x()), static_cast<float>(p.y())},
                           event->angleDelta().y());
}

void TYnkImage::keyPressEvent(QKeyEvent* event) {
  QApplication::beep();
  // The window handles the keys.
  event->ignore();
}

void TYnkImage::leaveEvent(QEvent* event) {
  FGesture.CursorUpdate();
  QWidget::leaveEvent(event);
}

bool TYnkImage::event(QEvent* AEvent) {
  // After the window is mapped: the grab's connection and round trips do not delay the overlay.
  if (AEvent->type() == QEvent::Show) QTimer::singleShot(0, this, &TYnkImage::DragWatch);
  // The window went to a screen of another ratio (its capture monitor changed).
  if (AEvent->type() == QEvent::ScreenChangeInternal) PixelRatioUpdate();
  // Controls placed on the surface (the toolbar) would inherit the tool cursor: they show the
  // arrow unless they have a cursor of their own. Polished means fully constructed.
  if (AEvent->type() == QEvent::ChildPolished) {
    if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(AEvent)->child());
        child != nullptr && !child->isWindow() && !child->testAttribute(Qt::WA_SetCursor))
      child->setCursor(Qt::ArrowCursor);
  }
  return QWidget::event(AEvent);
}
