#include "app/FrmSplash.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "platform/Services.h"

TSplashFrm::TSplashFrm(QWidget* AParent)
    : QWidget(AParent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("SplashFrm"));
  setWindowTitle(QStringLiteral("Form1"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  FormCreate();
}

void TSplashFrm::FormCreate() {
  FImage1 = LoadBitmapResource(QStringLiteral("YNK3SPLASH"), devicePixelRatioF());
  setFixedSize(512, 256);
  if (const QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect r = s->geometry();
    move(r.center() - QPoint(width() / 2, height() / 2));
  }
}

void TSplashFrm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(rect(), FImage1);
}
