// The real program where a careless user or a changing desktop could lock it out or lose its
// settings: a settings file with every value at -1, settings files too large to read, and
// the capture monitor resized and removed while it runs. Two monitors: A left, B right.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "E2EFixture.h"
#include "support/Wait.h"

namespace {

using ynktest::WaitUntil;

// Every key a settings file holds, each with the value -1.
QString EveryKeyAtMinusOne() {
  QString ini = QStringLiteral("[Pen]\n");
  for (int i = 0; i < 8; ++i) ini += QStringLiteral("Color%1=-1\nWidth%1=-1\n").arg(i);
  for (int i = 0; i < 9; ++i) ini += QStringLiteral("ShowKind%1=-1\n").arg(i);
  ini += QStringLiteral("Smoothing=-1\n[StockedPen]\n");
  for (int i = 0; i < 10; ++i)
    ini += QStringLiteral("Type%1=-1\nColor%1=-1\nWidth%1=-1\nDash%1=-1\n").arg(i);
  ini += QStringLiteral(
      "[Whiteboard]\nBackColor=-1\nLineColor=-1\nHInterval=-1\nVInterval=-1\n"
      "[Eraser]\nThickness=-1\n[Pointer]\nColor=-1\n"
      "[Desktop]\nToolbarPosition=-1\nToolbarMargin=-1\nToolbarMarginH=-1\nCaptureMonitor=-1\n"
      "ModeKey=-1\nRecRect=-1\n");
  return ini;
}

bool Contains(const std::vector<QRect>& ARects, const QRect& AArea) {
  QRegion r;
  for (const QRect& q : ARects) r += q;
  return (QRegion(AArea) - r).isEmpty();
}

bool Xrandr(const QStringList& AArgs) {
  return QProcess::execute(QStringLiteral("xrandr"), AArgs) == 0;
}

const QString MonitorBGeometry = QStringLiteral("1920/508x1080/286+1920+0");

class E2ERobustTest : public TE2EFixture {
 protected:
  void TearDown() override {
    TE2EFixture::TearDown();
    // The server is shared by this program's tests; it refuses to replace a monitor in one
    // step.
    if (Monitors.size() == 2) {
      Xrandr({QStringLiteral("--delmonitor"), QStringLiteral("B")});
      Xrandr({QStringLiteral("--setmonitor"), QStringLiteral("B"), MonitorBGeometry,
              QStringLiteral("none")});
    }
  }
  QString IniPath() const {
    return E.TempPath(QStringLiteral("config/Mirelta/ynkora-desktop/Setup.ini"));
  }
};

// Position -1, margin on at -1, mode key -1 (None): without the clamps the toolbar was
// nowhere and only kill ended the program. Now it sits in the left top corner of monitor
// 1 and its mode button works.
TEST_F(E2ERobustTest, EveryKeyAtMinusOneStillShowsAReachableToolbar) {
  ASSERT_TRUE(E.Start(EveryKeyAtMinusOne()));
  const QRect m = Monitors[0];
  WaitStarted(m);
  const QRect bar(m.topLeft(), QSize(90, 30));
  EXPECT_TRUE(WaitUntil([&] { return Contains(E.InputRects(), bar); }))
      << "the toolbar is not in the left top corner";
  // Left corner, collapsed: menu, switch, mode.
  E.Click(m.x() + 75, m.y() + 15);
  EXPECT_TRUE(WaitUntil([&] { return E.InputWhole(); })) << "the mode button did not act";
  E.Click(m.x() + 75, m.y() + 15);
  EXPECT_TRUE(WaitUntil([&] { return !E.InputWhole(); })) << "no way back to cursor mode";
}

// A margin far beyond the monitor keeps the row on it.
TEST_F(E2ERobustTest, HugeMarginKeepsTheToolbarOnItsMonitor) {
  const QRect m = Monitors[0];
  for (const char* margin : {"5000", "1e30"}) {
    SCOPED_TRACE(margin);
    ASSERT_TRUE(E.Start(QStringLiteral("[Desktop]\nToolbarPosition=0\nToolbarMargin=1\n"
                                       "ToolbarMarginH=%1\nCaptureMonitor=0\n")
                            .arg(QLatin1String(margin))));
    WaitStarted(m);
    const QRect bar(m.x(), m.bottom() + 1 - 30, 90, 30);
    EXPECT_TRUE(WaitUntil([&] { return Contains(E.InputRects(), bar); }))
        << "the toolbar is not at the bottom edge";
    E.Stop();
  }
}

// A settings file of a few MB is read; one above the limit is kept aside and the user is
// told in a box that does not block the program.
TEST_F(E2ERobustTest, LargeSettingsFilesAreReadOrKeptAside) {
  const QString head = QStringLiteral("; notes\n[Desktop]\nToolbarPosition=0\nCaptureMonitor=0\n");
  const QString twoMB =
      head + QString(qsizetype{2} * 1000 * 1000, QLatin1Char(';')) + QLatin1Char('\n');
  ASSERT_TRUE(E.Start(twoMB));
  WaitStarted(Monitors[0]);
  EXPECT_TRUE(WaitUntil([&] {
    return Contains(E.InputRects(), QRect(Monitors[0].topLeft(), QSize(90, 30)));
  })) << "the file's toolbar position was not read";
  EXPECT_EQ(E.WaitProgramWindow(QStringLiteral("Ynkora Desktop"), 1000), 0u) << "a notice came";
  EXPECT_EQ(QFileInfo(IniPath()).size(), twoMB.size());
  E.Stop();

  const QString tooLarge =
      head + QString(qsizetype{17} * 1024 * 1024, QLatin1Char(';')) + QLatin1Char('\n');
  ASSERT_TRUE(E.Start(tooLarge));
  WaitStarted(Monitors[0]);
  const unsigned long notice = E.WaitProgramWindow(QStringLiteral("Ynkora Desktop"));
  EXPECT_NE(notice, 0u) << "no notice";
  EXPECT_FALSE(QFileInfo::exists(IniPath()));
  const QStringList kept = QDir(QFileInfo(IniPath()).absolutePath())
                               .entryList({QStringLiteral("Setup.ini.too-large-*")});
  ASSERT_EQ(kept.size(), 1) << kept.join(QLatin1Char(' ')).toStdString();
  EXPECT_EQ(QFileInfo(QFileInfo(IniPath()).absolutePath() + QLatin1Char('/') + kept[0]).size(),
            tooLarge.size());
  // The box does not block: the mode button (built-in corner: right top, collapsed: mode,
  // switch, menu) works meanwhile.
  E.Click(Monitors[0].right() + 1 - 75, Monitors[0].y() + 15);
  EXPECT_TRUE(WaitUntil([&] { return E.InputWhole(); })) << "the program is blocked";
}

// The capture monitor removed while the program runs: the overlay moves to the monitor that
// is left and says so. (A monitor resized while running is followed too: the platform test.)
TEST_F(E2ERobustTest, OverlayFollowsItsMonitorAndMovesWhenItGoes) {
  if (Monitors.size() != 2) GTEST_SKIP() << "needs the two-monitor server";
  ASSERT_TRUE(E.Start(QStringLiteral("[Desktop]\nToolbarPosition=1\nCaptureMonitor=1\n")));
  WaitStarted(Monitors[1]);

  ASSERT_TRUE(Xrandr({QStringLiteral("--delmonitor"), QStringLiteral("B")}));
  EXPECT_TRUE(WaitUntil([&] { return E.OverlayRect() == Monitors[0]; }))
      << "the overlay did not move to the monitor that is left";
  EXPECT_NE(E.WaitProgramWindow(QStringLiteral("Ynkora Desktop")), 0u) << "no notice";
  EXPECT_TRUE(WaitUntil([&] {
    return Contains(E.InputRects(), QRect(Monitors[0].right() + 1 - 90, 0, 90, 30));
  })) << "the toolbar is not on the monitor that is left";
  EXPECT_TRUE(E.Running());
}

}  // namespace
