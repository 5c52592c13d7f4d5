/*
 * Shows the splash picture in one of two ways, chosen once in the constructor and kept in FNative:
 * as a frameless Qt window centred on the primary screen, or through the desktop's native overlay
 * when there is one. Callers show and hide the widget alike in both cases, because its show and
 * hide events pass the request on to the overlay.
 */
#include "app/FrmSplash.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "platform/Desktop.h"
#include "platform/Services.h"
#ifdef YNK_HAVE_WAYLAND
#include "platform/WaylandOverlay.h"
#endif

TSplashFrm::TSplashFrm(QWidget* AParent, int AMonitor)
    : QWidget(AParent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      FMonitor(AMonitor) {
  setObjectName(QStringLiteral("SplashFrm"));
  setWindowTitle(QStringLiteral("Form1"));
  setAttribute(Qt::WA_DeleteOnClose, false);
#ifdef YNK_HAVE_WAYLAND
  // Qt's windows run through XWayland there, beneath the overlay layer.
  FNative = Desktop().NativeOverlay() != nullptr;
  // The show and hide events still arrive with this attribute, so they can drive the overlay while
  // Qt puts no window of its own on the screen.
  if (FNative) setAttribute(Qt::WA_DontShowOnScreen);
#endif
  FormCreate();
}

TSplashFrm::~TSplashFrm() {
#ifdef YNK_HAVE_WAYLAND
  // Asked for here as well: once this destructor is done, a hide from the base class no longer
  // reaches the override below.
  if (FNative) Desktop().NativeOverlay()->SplashHide();
#endif
}

void TSplashFrm::FormCreate() {
  FImage1 = LoadBitmapResource(QStringLiteral("YNK3SPLASH"), devicePixelRatioF());
  setFixedSize(512, 256);
  if (const QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect r = s->geometry();
    // On a 1920x1080 screen at the origin the centre is (959, 539), which puts the corner at (703,
    // 411).
    move(r.center() - QPoint(width() / 2, height() / 2));
  }
}

void TSplashFrm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(rect(), FImage1);
}

void TSplashFrm::showEvent(QShowEvent* AEvent) {
  QWidget::showEvent(AEvent);
#ifdef YNK_HAVE_WAYLAND
  if (FNative)
    Desktop().NativeOverlay()->SplashShow(FMonitor, size(), [](qreal ARatio) {
      // The overlay gets a loader instead of FImage1, which was loaded for this widget's own pixel
      // ratio.
      return LoadBitmapResource(QStringLiteral("YNK3SPLASH"), ARatio);
    });
#endif
}

void TSplashFrm::hideEvent(QHideEvent* AEvent) {
  QWidget::hideEvent(AEvent);
#ifdef YNK_HAVE_WAYLAND
  if (FNative) Desktop().NativeOverlay()->SplashHide();
#endif
}
