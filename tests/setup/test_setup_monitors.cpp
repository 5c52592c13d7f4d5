// The capture monitor list under the test X server with two monitors side by side.
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "SetupTestUtil.h"
#include "platform/Monitors.h"

TEST_F(SetupTest, SecondMonitorIsOfferedAndSetsMonitorChanged) {
  ASSERT_EQ(MonitorCount(), 2) << "the test X server should provide two monitors";
  auto dlg = NewDialog();
  ASSERT_EQ(dlg->CbCrMonitor->count(), 2);
  EXPECT_EQ(dlg->CbCrMonitor->itemText(1), "Monitor 2");

  // Through the real modal run on a managed X11 window.
  OnNextModal([](QWidget* AModal) {
    auto* d = qobject_cast<TFrmSetup*>(AModal);
    ASSERT_NE(d, nullptr);
    d->TabSelect(5);
    d->CbCrMonitor->setCurrentIndex(1);
    QTest::mouseClick(d->ButtonOK, Qt::LeftButton);
  });
  ASSERT_TRUE(dlg->Execute(Values));
  EXPECT_TRUE(dlg->MonitorChanged());
  EXPECT_FALSE(dlg->ToolbarChanged());
  EXPECT_EQ(Values.CaptureMonitor, 1);
  EXPECT_EQ(IniValue("Desktop", "CaptureMonitor"), "1");

  // Opened again with monitor 2 already chosen, saving without a change raises nothing.
  dlg->LoadControls(Values);
  EXPECT_EQ(dlg->CbCrMonitor->currentIndex(), 1);
  dlg->ApplyControls(Values);
  EXPECT_FALSE(dlg->MonitorChanged());
  EXPECT_EQ(Values.CaptureMonitor, 1);
}

// Runs xrandr on the test server; true when it succeeded.
bool Xrandr(const QStringList& AArgs) {
  return QProcess::execute(QStringLiteral("xrandr"), AArgs) == 0;
}

// The dialog is made once and lives as long as the program: each opening lists the monitors
// there are then.
TEST_F(SetupTest, MonitorListFollowsMonitorsBetweenOpenings) {
  ASSERT_EQ(MonitorCount(), 2) << "the test X server should provide two monitors";
  auto dlg = NewDialog();
  ASSERT_EQ(dlg->CbCrMonitor->count(), 2);
  struct TRestore {
    ~TRestore() {
      Xrandr({QStringLiteral("--delmonitor"), QStringLiteral("B")});
      Xrandr({QStringLiteral("--setmonitor"), QStringLiteral("B"),
              QStringLiteral("1920/508x1080/286+1920+0"), QStringLiteral("none")});
      MonitorsEnum();
    }
  } restore;

  ASSERT_TRUE(Xrandr({QStringLiteral("--delmonitor"), QStringLiteral("B")}));
  MonitorsEnum();
  ASSERT_EQ(MonitorCount(), 1);
  Values.CaptureMonitor = 0;
  dlg->LoadControls(Values);
  EXPECT_EQ(dlg->CbCrMonitor->count(), 1);
  EXPECT_EQ(dlg->CbCrMonitor->currentIndex(), 0);

  ASSERT_TRUE(Xrandr({QStringLiteral("--setmonitor"), QStringLiteral("B"),
                      QStringLiteral("1280/339x720/190+1920+0"), QStringLiteral("none")}));
  MonitorsEnum();
  ASSERT_EQ(MonitorCount(), 2);
  dlg->LoadControls(Values);
  ASSERT_EQ(dlg->CbCrMonitor->count(), 2);
  EXPECT_EQ(dlg->CbCrMonitor->itemText(1), "Monitor 2");
  dlg->CbCrMonitor->setCurrentIndex(1);
  dlg->ApplyControls(Values);
  EXPECT_TRUE(dlg->MonitorChanged());
  EXPECT_EQ(Values.CaptureMonitor, 1);
}
