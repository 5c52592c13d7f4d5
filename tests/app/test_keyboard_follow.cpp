// The overlay's take-back in a drawing mode, on a desktop of the test's making: the focus
// leaves the overlay for a window that the desktop describes by its rectangle.
#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/KeyboardFollow.h"
#include "platform/Desktop.h"

namespace {

constexpr WId Other = 0x500001;

// Two monitors side by side; the overlay covers the first. Records the focus set.
class TFocusDesktop : public TDesktopPlatformOver {
 public:
  TFocusDesktop() : TDesktopPlatformOver(DesktopPlatformNone()) {}
  WId KeyboardFocusGet() override { return Focus; }
  bool KeyboardFocusSet(WId AWindow) override {
    Focus = AWindow;
    Sets.push_back(AWindow);
    return true;
  }
  void FocusLeaveWatch(std::function<void()> AOnLeave) override { OnLeave = std::move(AOnLeave); }
  QRect WindowFrameRect(WId AWindow) override { return AWindow == Other ? OtherRect : Overlay; }
  const std::vector<QRect>& MonitorDeviceRects() override { return Monitors; }

  const QRect Overlay{0, 0, 1920, 1080};
  std::vector<QRect> Monitors{Overlay, QRect(1920, 0, 1920, 1080)};
  QRect OtherRect;
  WId Focus = 0;
  std::vector<WId> Sets;
  std::function<void()> OnLeave;
};

TEST(KeyboardFollowTest, TheOverlayTakesTheKeyboardBackFromAWindowTheUserCannotSee) {
  struct TCase {
    const char* Name = "";
    QRect Rect;
    bool TakenBack = false;
  };
  const TCase cases[] = {
      {"beneath the overlay", QRect(300, 300, 600, 400), true},
      // A window manager's own, off every monitor, holding the focus on its way elsewhere.
      {"off every monitor", QRect(-100, -100, 1, 1), true},
      {"unmapped", QRect(), true},
      {"on the other monitor", QRect(2220, 300, 400, 300), false},
      {"partly on the other monitor", QRect(1800, 300, 400, 300), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* desktop = new TFocusDesktop;
    DesktopPlatformSet(std::unique_ptr<TDesktopPlatform>(desktop));
    const auto restore = qScopeGuard([] { DesktopPlatformSet(DesktopPlatformNone()); });
    QWidget overlay;
    overlay.show();
    TKeyboardFollow follow(overlay, [] { return true; });
    ASSERT_TRUE(desktop->OnLeave);
    desktop->OtherRect = c.Rect;
    desktop->Focus = Other;
    desktop->OnLeave();
    EXPECT_EQ(desktop->Focus, c.TakenBack ? overlay.winId() : Other);
  }
}

}  // namespace
