// The surface shown in a real window under the test X server, reading the real global key
// state; xdotool drives the keyboard.
#pragma once

#include <QProcess>
#include <QStringList>
#include <QWindow>

#include "SurfaceFixture.h"
#include "platform/Keys.h"

inline bool Xdotool(const QStringList& arguments) {
  return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

class SurfaceX11Fixture : public SurfaceFixture {
 protected:
  static void SetUpTestSuite() { HooksInstall(); }
  static void TearDownTestSuite() { HooksRemove(); }

  void SetUp() override {
    SurfaceFixture::SetUp();
    // The real key state, not the fixture's.
    FImage->KeyStateSet([](uint16_t key) { return KeyPressed(key); });
    // No move after the show: the window manager places the window before mapping it, so
    // once exposed it stays where it is.
    FParent->raise();
    FParent->activateWindow();
    ASSERT_TRUE(WaitUntil([this] {
      return FParent->windowHandle() != nullptr && FParent->windowHandle()->isExposed();
    }));
  }
};
