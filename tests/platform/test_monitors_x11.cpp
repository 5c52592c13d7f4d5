// Monitors, capture and pointer position under the test X server (one or two monitors,
// as YNK_TEST_MONITORS says).
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStringList>
#include <QWidget>
#include <QWindow>
#include <vector>

#include "CaptureWait.h"
#include "XClient.h"
#include "platform/Desktop.h"
#include "platform/Monitors.h"
#include "support/Pixels.h"
#include "support/Wait.h"

namespace {

using ynktest::WaitUntil;

int ExpectedMonitors() {
  return qEnvironmentVariableIntValue("YNK_TEST_MONITORS") == 2 ? 2 : 1;
}

std::vector<QRect> ExpectedRects() {
  std::vector<QRect> r = {QRect(0, 0, 1920, 1080)};
  if (ExpectedMonitors() == 2) r.emplace_back(1920, 0, 1920, 1080);
  return r;
}

bool AllOpaque(const QImage& AImage) {
  for (int y = 0; y < AImage.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(AImage.constScanLine(y));
    for (int x = 0; x < AImage.width(); ++x)
      if (qAlpha(row[x]) != 255) return false;
  }
  return true;
}

class MonitorsX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FClient.Ok());
    MonitorsEnum();
  }
  TXClient FClient;
};

TEST_F(MonitorsX11, RectsInServerOrder) {
  EXPECT_EQ(MonitorCount(), ExpectedMonitors());
  EXPECT_EQ(MonitorRects(), ExpectedRects());
  EXPECT_EQ(MonitorDeviceRects(), ExpectedRects());
  // One monitor's rectangle; an index outside the list gives monitor 0.
  const std::vector<QRect> rects = ExpectedRects();
  for (int i = 0; i < MonitorCount(); ++i) EXPECT_EQ(MonitorRect(i), rects[static_cast<size_t>(i)]);
  for (int index : {-1, MonitorCount(), 7}) EXPECT_EQ(MonitorRect(index), rects[0]) << index;
}

// Marks on each monitor, drawn by another client: three one-pixel rows at the top edge
// (red, green, blue from the top), a yellow bottom row and a block in a colour of its own.
TEST_F(MonitorsX11, CaptureIsTheMonitorTopRowFirstAndOpaque) {
  const QRgb blocks[2] = {qRgb(0, 255, 255), qRgb(255, 0, 255)};
  const std::vector<QRect> rects = ExpectedRects();
  for (size_t i = 0; i < rects.size(); ++i) {
    const QPoint o = rects[i].topLeft() + QPoint(300 + 40 * static_cast<int>(i), 0);
    FClient.WindowCreate(QRect(o + QPoint(0, 0), QSize(30, 1)), Qt::red, true);
    FClient.WindowCreate(QRect(o + QPoint(0, 1), QSize(30, 1)), Qt::green, true);
    FClient.WindowCreate(QRect(o + QPoint(0, 2), QSize(30, 1)), Qt::blue, true);
    FClient.WindowCreate(QRect(o + QPoint(0, 1079), QSize(30, 1)), Qt::yellow, true);
    FClient.WindowCreate(QRect(rects[i].topLeft() + QPoint(10, 500), QSize(20, 20)),
                         QColor(blocks[i]), true);
  }
  auto marksOk = [&](const QImage& img, size_t i) {
    const int x = 310 + 40 * static_cast<int>(i);
    return img.size() == QSize(1920, 1080) && img.pixel(x, 0) == qRgb(255, 0, 0) &&
           img.pixel(x, 1) == qRgb(0, 255, 0) && img.pixel(x, 2) == qRgb(0, 0, 255) &&
           img.pixel(x, 1079) == qRgb(255, 255, 0) && img.pixel(15, 505) == blocks[i];
  };
  for (size_t i = 0; i < rects.size(); ++i) {
    SCOPED_TRACE(i);
    QImage img;
    // The compositor paints the new windows in its own time.
    const bool ok = WaitUntil([&] {
      img = CaptureWait(static_cast<int>(i));
      return marksOk(img, i);
    });
    if (!ok) ynktest::DumpImage(img, QStringLiteral("capture_monitor_%1").arg(i));
    EXPECT_TRUE(ok);
    EXPECT_EQ(img.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(AllOpaque(img));
  }
  // An index outside the list captures monitor 0.
  for (int index : {-1, ExpectedMonitors(), 5}) {
    SCOPED_TRACE(index);
    QImage img;
    img = CaptureWait(index);
    EXPECT_TRUE(marksOk(img, 0));
  }
}

TEST_F(MonitorsX11, PointerPosition) {
  for (const QPoint p : {QPoint(777, 333), QPoint(ExpectedRects().back().x() + 5, 1070)}) {
    FClient.PointerMove(p.x(), p.y());
    EXPECT_TRUE(WaitUntil([&] { return MousePosGet() == p; })) << p.x() << "," << p.y();
  }
}

// A window of the program showing ink over another program's window.
class InkWindow : public QWidget {
 public:
  InkWindow() {
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::X11BypassWindowManagerHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setPen(QPen(Qt::red, 20));
    p.drawLine(QPoint(20, height() / 2), QPoint(width() - 20, height() / 2));
  }
};

TEST_F(MonitorsX11, OverlayInkIsNotInTheCapture) {
  const QRect desk(200, 200, 400, 300);
  FClient.WindowCreate(desk, Qt::blue, true);
  InkWindow ink;
  ink.setGeometry(100, 150, 600, 400);
  ink.show();
  const QPoint onStroke(400, 350);  // screen point under the red stroke, over the blue window
  const QPoint beside(400, 250);    // transparent part of the ink window, over the blue window
  auto at = [](const QImage& img, QPoint p) { return img.pixel(p); };
  // Without a compositor the window's transparent pixels show black.
  const QRgb besideShown =
      qEnvironmentVariableIsSet("YNK_TEST_NO_COMPOSITOR") ? qRgb(0, 0, 0) : qRgb(0, 0, 255);
  QImage img;
  // Without the exclusion the ink is in the picture: the check below can fail.
  ASSERT_TRUE(WaitUntil([&] {
    img = CaptureWait(0);
    return at(img, onStroke) == qRgb(255, 0, 0) && at(img, beside) == besideShown;
  }));

  CaptureExcludeAdd(&ink);
  CaptureExcludeAdd(&ink);  // twice is harmless
  img = CaptureWait(0);
  if (at(img, onStroke) != qRgb(0, 0, 255))
    ynktest::DumpImage(img, QStringLiteral("capture_overlay"));
  EXPECT_EQ(at(img, onStroke), qRgb(0, 0, 255));
  EXPECT_EQ(at(img, beside), qRgb(0, 0, 255));
  // The ink is back on the screen afterwards.
  EXPECT_TRUE(WaitUntil(
      [&] { return FClient.ScreenPixel(onStroke.x(), onStroke.y()) == qRgb(255, 0, 0); }));

  // A mask of the program's own survives the capture: the stroke's right half stays cut off.
  const QPoint inMask(250, 350);
  ink.setMask(QRegion(0, 0, 300, 400));
  auto masked = [&] {
    return FClient.ScreenPixel(inMask.x(), inMask.y()) == qRgb(255, 0, 0) &&
           FClient.ScreenPixel(onStroke.x(), onStroke.y()) == qRgb(0, 0, 255);
  };
  ASSERT_TRUE(WaitUntil(masked));
  img = CaptureWait(0);
  EXPECT_EQ(at(img, inMask), qRgb(0, 0, 255));
  EXPECT_TRUE(WaitUntil(masked));
  ink.clearMask();

  CaptureExcludeRemove(&ink);
  EXPECT_TRUE(WaitUntil([&] {
    img = CaptureWait(0);
    return at(img, onStroke) == qRgb(255, 0, 0);
  }));
}

TEST_F(MonitorsX11, DestroyedWindowDropsOut) {
  auto* ink = new InkWindow;
  ink->setGeometry(100, 150, 600, 400);
  ink->show();
  CaptureExcludeAdd(ink);
  delete ink;
  QImage img;
  img = CaptureWait(0);
  EXPECT_EQ(img.size(), QSize(1920, 1080));
}

TEST_F(MonitorsX11, TheX11DesktopAnswersACaptureAtOnce) {
  EXPECT_STREQ(Desktop().Name(), "x11");
  EXPECT_TRUE(Desktop().HasDesktop());
  // The surface relies on it: a mode switch on X11 is complete when it returns.
  int calls = 0;
  MonitorCapture(1, [&calls](const QImage& AImage) {
    ++calls;
    EXPECT_EQ(AImage.size(), QSize(1920, 1080));
  });
  EXPECT_EQ(calls, 1);
}

// Runs xrandr on the test server; true when it succeeded.
bool Xrandr(const QStringList& AArgs) {
  return QProcess::execute(QStringLiteral("xrandr"), AArgs) == 0;
}

// Monitors removed, defined and resized while the program runs are followed. RandR sends no
// event for "--setmonitor"/"--delmonitor": this is what the poll is for.
TEST_F(MonitorsX11, FollowsMonitorsWhileRunning) {
  if (ExpectedMonitors() != 2) GTEST_SKIP() << "needs the two-monitor server";
  const QString b = QStringLiteral("B");
  const QString none = QStringLiteral("none");
  // The server is shared by the tests of this program: monitor B comes back whatever happens.
  struct TRestore {
    QString Name;
    ~TRestore() {
      MonitorsWatch({});
      Xrandr({QStringLiteral("--delmonitor"), Name});
      Xrandr({QStringLiteral("--setmonitor"), Name, QStringLiteral("1920/508x1080/286+1920+0"),
              QStringLiteral("none")});
    }
  } restore{b};
  int changes = 0;
  MonitorsWatch([&] { ++changes; });

  ASSERT_TRUE(Xrandr({QStringLiteral("--delmonitor"), b}));
  EXPECT_TRUE(WaitUntil([] { return MonitorCount() == 1; }));
  EXPECT_EQ(MonitorRects(), std::vector<QRect>{QRect(0, 0, 1920, 1080)});
  EXPECT_GE(changes, 1);

  const QRect smaller(1920, 0, 1280, 720);
  ASSERT_TRUE(
      Xrandr({QStringLiteral("--setmonitor"), b, QStringLiteral("1280/339x720/190+1920+0"), none}));
  EXPECT_TRUE(WaitUntil([&] { return MonitorCount() == 2 && MonitorRect(1) == smaller; }));
  EXPECT_EQ(MonitorDeviceRects()[1], smaller);

  // The server refuses to replace a monitor in one step.
  const int before = changes;
  ASSERT_TRUE(Xrandr({QStringLiteral("--delmonitor"), b}));
  ASSERT_TRUE(Xrandr(
      {QStringLiteral("--setmonitor"), b, QStringLiteral("1920/508x1080/286+1920+0"), none}));
  EXPECT_TRUE(WaitUntil([] { return MonitorRects() == ExpectedRects(); }));
  EXPECT_GT(changes, before);

  // Stopped: the list stays as it was read last.
  MonitorsWatch({});
  const int stopped = changes;
  ASSERT_TRUE(Xrandr({QStringLiteral("--delmonitor"), b}));
  EXPECT_FALSE(WaitUntil([] { return MonitorCount() == 1; }, 2 * MonitorsPollMs + 500));
  EXPECT_EQ(changes, stopped);
}

}  // namespace
