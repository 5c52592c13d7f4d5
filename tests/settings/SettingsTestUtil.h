// Helpers of the settings tests: a scoped default locale, a fixture with a temporary folder
// and a set of values that starts on the built-in defaults, file access and the validity
// invariant.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

#include "settings/Settings.h"

// Sets the default QLocale for one scope.
class TDefaultLocale {
 public:
  explicit TDefaultLocale(const QLocale& ALocale) { QLocale::setDefault(ALocale); }
  ~TDefaultLocale() { QLocale::setDefault(FSaved); }
  TDefaultLocale(const TDefaultLocale&) = delete;
  TDefaultLocale& operator=(const TDefaultLocale&) = delete;

 private:
  // Default construction copies the default locale, and members are built before the constructor
  // body runs, so this holds the locale in force before the change.
  QLocale FSaved;
};

// Gives an empty array for a file that cannot be opened as well as for an empty one, so a test
// that must tell them apart checks existence itself.
inline QByteArray ReadAll(const QString& AFileName) {
  QFile f(AFileName);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

inline void WriteAll(const QString& AFileName, const QByteArray& AData) {
  QDir().mkpath(QFileInfo(AFileName).absolutePath());
  QFile f(AFileName);
  // A fatal assertion returns from this helper and not from the calling test, which goes on with
  // the failure recorded.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << AFileName.toStdString();
  ASSERT_EQ(f.write(AData), AData.size());
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(FDir.isValid()); }

  QString Path(const QString& ARelative) const { return FDir.filePath(ARelative); }
  // The folders in this path do not exist at the start of a test: WriteAll or the code under test
  // has to make them.
  QString IniPath() const { return Path(QStringLiteral("Mirelta/ynkora-desktop/Setup.ini")); }

  QTemporaryDir FDir;
  TSetup Values;
};

// What CheckSetup guarantees, whatever was read.
inline void ExpectValidSettings(const TSetup& ASetup, int AMonitorCount) {
  for (int i = 0; i < PenColorCount - 1; ++i) EXPECT_EQ(ASetup.PenColors[i] >> 24, 0xFFu) << i;
  EXPECT_EQ(ASetup.PenColors[PenColorCount - 1], RainbowColor);
  for (float w : ASetup.PenWidths) {
    // A NaN fails both comparisons, so passing them also proves the width is a number.
    EXPECT_GE(w, 1.0f);
    EXPECT_LE(w, 60.0f);
  }
  EXPECT_TRUE(ASetup.ShowKinds[0]);
  EXPECT_TRUE(ASetup.ShowKinds[ShowKindCount - 1]);
  for (const TStockPen& p : ASetup.StockedPens) {
    EXPECT_TRUE(StockKinds.Contains(p.YnkType) || p.YnkType == YnkPointer0) << int(p.YnkType);
    EXPECT_EQ(p.YnkColor >> 24, 0xFFu);
    if (RainbowKinds.Contains(p.YnkType)) {
      EXPECT_EQ(p.YnkColor, 0xFF000001u);
    }
    EXPECT_GE(p.YnkWidth, 1.0f);
    EXPECT_LE(p.YnkWidth, 60.0f);
    // The range ends at DashDotDot, 4, so Custom is not a valid stored dash.
    EXPECT_GE(static_cast<int>(p.YnkDash), 0);
    EXPECT_LE(static_cast<int>(p.YnkDash), 4);
  }
  EXPECT_EQ(ASetup.WbrdBackColor >> 24, 0xFFu);
  EXPECT_EQ(ASetup.WbrdLineColor >> 24, 0xFFu);
  EXPECT_GE(ASetup.WbrdHInterval, 0);
  EXPECT_LE(ASetup.WbrdHInterval, 100);
  EXPECT_GE(ASetup.WbrdVInterval, 0);
  EXPECT_LE(ASetup.WbrdVInterval, 100);
  EXPECT_GE(ASetup.EraserThickness, 1.0f);
  EXPECT_LE(ASetup.EraserThickness, 100.0f);
  EXPECT_EQ(ASetup.PointerColor >> 24, 0xFFu);
  EXPECT_GE(ASetup.ModeKey, 0);
  EXPECT_LT(ASetup.ModeKey, ModeKeyCount);
  EXPECT_GE(ASetup.CaptureMonitor, 0);
  // With no monitor reported the limit is still 1, so index 0 stays valid.
  EXPECT_LT(ASetup.CaptureMonitor, std::max(AMonitorCount, 1));
  EXPECT_TRUE(std::isfinite(ASetup.ToolbarMarginH));
}
