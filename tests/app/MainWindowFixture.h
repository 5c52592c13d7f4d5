// A main window over a settings folder of its own, with the texts of the error boxes it
// would show collected instead, and strokes drawn through the surface as a user draws them.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QPoint>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/ErrorBox.h"
#include "app/FrmMain.h"
#include "platform/Monitors.h"
#include "support/Wait.h"

class MainWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    FOldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", FDir.filePath(QStringLiteral("config")).toLocal8Bit());
    MonitorsEnum();
    ErrorBoxHandlerSet([this](const QString& AText) { Errors << AText; });
    Main = std::make_unique<TFrmMain>();
  }
  void TearDown() override {
    Main.reset();
    ErrorBoxHandlerSet({});
    if (FOldConfig.isNull())
      qunsetenv("XDG_CONFIG_HOME");
    else
      qputenv("XDG_CONFIG_HOME", FOldConfig);
  }

  QString Path(const char* AName) const { return FDir.filePath(QString::fromLatin1(AName)); }
  // A stroke in the current drawing, through the surface as the user would draw it.
  void Draw(QPoint AFrom, QPoint ATo) {
    QTest::mousePress(&Main->Surface(), Qt::LeftButton, {}, AFrom);
    QTest::mouseMove(&Main->Surface(), (AFrom + ATo) / 2);
    QTest::mouseMove(&Main->Surface(), ATo);
    QTest::mouseRelease(&Main->Surface(), Qt::LeftButton, {}, ATo);
    ASSERT_TRUE(ynktest::WaitUntil([this] { return !Main->Surface().IsMouseDown(); }));
  }

  QTemporaryDir FDir;
  QByteArray FOldConfig;
  // The texts of the error boxes, in the order they came.
  QStringList Errors;
  std::unique_ptr<TFrmMain> Main;
};
