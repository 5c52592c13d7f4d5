// The platform layer on Qt's offscreen platform (no X11), and the small services.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>
#include <vector>

#include "CaptureWait.h"
#include "platform/Desktop.h"
#include "platform/Focus.h"
#include "platform/KeyGrab.h"
#include "platform/Keys.h"
#include "platform/Monitors.h"
#include "platform/Overlay.h"
#include "platform/Services.h"
#include "platform/YnkError.h"

namespace {

// The callback may capture a local by reference because it has finished by the time MonitorCapture
// returns, and the count of one also rules out a second delivery.
TEST(PlatformHeadless, TheDesktopWithoutX11IsChosen) {
  EXPECT_STREQ(Desktop().Name(), "none");
  EXPECT_FALSE(Desktop().HasDesktop());
  // Its capture is there before MonitorCapture returns, once.
  int calls = 0;
  MonitorCapture(0, [&calls](const QImage& AImage) {
    ++calls;
    EXPECT_FALSE(AImage.isNull());
  });
  EXPECT_EQ(calls, 1);
}

TEST(PlatformHeadless, NothingHeldWithoutX11) {
  // On the xcb platform the answers below would depend on the real keyboard, so the test stops
  // here instead of reporting misleading failures.
  ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("xcb"));
  HooksInstall();
  // The range runs past 255, so codes that do not fit in a byte are asked about as well.
  for (int code = 0; code < 300; ++code) EXPECT_FALSE(KeyPressed(static_cast<uint16_t>(code)));
  EXPECT_EQ(MouseButtons(), 0U);
  HooksRemove();
  HooksRemove();  // a second removal is harmless
}

TEST(PlatformHeadless, NoTransitionsNoFocusNoShortcutWithoutX11) {
  HooksInstall();
  // No value is different from counts of zero: the caller can tell that transitions are not
  // counted at all.
  EXPECT_FALSE(KeyTransitions(KeyEscape).has_value());
  HooksRemove();
  EXPECT_EQ(KeyboardFocusGet(), FocusNone);
  EXPECT_FALSE(KeyboardFocusSet(FocusPointerRoot));
  const int ctrlAltM =
      QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_M).toCombined();
  // Unavailable is the answer for a shortcut that cannot be grabbed here, while Taken is kept for
  // one that another program holds.
  EXPECT_EQ(ShortcutGrab(ctrlAltM, [] {}), TShortcutGrab::Unavailable);
  ShortcutRelease();
}

TEST(PlatformHeadless, MonitorsAndCaptureFromQt) {
  MonitorsEnum();
  const auto screens = QGuiApplication::screens();
  // Both checks are assertions because the loops below index screens[i] and the first rectangle,
  // which must exist.
  ASSERT_EQ(MonitorCount(), screens.size());
  ASSERT_GT(MonitorCount(), 0);
  for (int i = 0; i < MonitorCount(); ++i) EXPECT_EQ(MonitorRects()[i], screens[i]->geometry());
  // Index 0 is valid, while -1 and MonitorCount() lie just outside either end. Each is expected to
  // give the first monitor, for the rectangle and for the capture alike.
  for (int index : {0, -1, MonitorCount(), 5}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(MonitorRect(index), MonitorRects()[0]);
    QImage img;
    img = CaptureWait(index);
    // The picture is measured in device pixels, so its size is compared with the device rectangle
    // and not with MonitorRects, which matches Qt's logical geometry. The two differ when a screen
    // is scaled.
    EXPECT_EQ(img.size(), MonitorDeviceRects()[0].size());
    EXPECT_EQ(img.format(), QImage::Format_ARGB32_Premultiplied);
    // qRgb gives alpha 255, so this asks for opaque black; a transparent pixel would fail.
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(img.width() - 1, img.height() - 1), qRgb(0, 0, 0));
  }
}

// Without X11 an event has no keycode: Qt's key and the keypad modifier name the key.
TEST(PlatformHeadless, KeyOfAnEventFromQtsKey) {
  struct TCase {
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers mods;
    int code = 0;  // 0: none
  };
  const Qt::KeyboardModifiers kp = Qt::KeypadModifier;
  // The same Qt key can stand for two codes: Key_1 alone gives '1' (49), with the keypad modifier
  // 97. Function keys count up from F1 at 112, so F24 is 112 + 23 = 135.
  const TCase cases[] = {
      {Qt::Key_1, {}, '1'},
      {Qt::Key_0, {}, '0'},
      {Qt::Key_1, kp, 97},
      {Qt::Key_0, kp, 96},
      {Qt::Key_9, kp, 105},
      // Num Lock off: the keypad's 1 and 5 come as End and Clear.
      {Qt::Key_End, kp, 97},
      {Qt::Key_Clear, kp, 101},
      {Qt::Key_End, {}, 35},
      {Qt::Key_Plus, kp, 107},
      {Qt::Key_Minus, kp, 109},
      {Qt::Key_Asterisk, kp, 106},
      {Qt::Key_Slash, kp, 111},
      {Qt::Key_Enter, kp, 108},
      {Qt::Key_Delete, kp, 110},
      {Qt::Key_Period, kp, 110},
      // The main keyboard's + - * / have no code of their own.
      {Qt::Key_Plus, {}, 0},
      {Qt::Key_Minus, {}, 0},
      {Qt::Key_Asterisk, Qt::ShiftModifier, 0},
      {Qt::Key_Slash, {}, 0},
      {Qt::Key_Return, {}, 13},
      {Qt::Key_A, Qt::ShiftModifier, 'A'},
      {Qt::Key_Z, {}, 'Z'},
      {Qt::Key_F1, {}, 112},
      {Qt::Key_F12, {}, 123},
      {Qt::Key_F24, {}, 135},
      {Qt::Key_Escape, {}, 27},
      {Qt::Key_Space, {}, 32},
      {Qt::Key_Shift, Qt::ShiftModifier, 16},
      {Qt::Key_Control, Qt::ControlModifier, 17},
      {Qt::Key_Exclam, Qt::ShiftModifier, 0},
      {Qt::Key_unknown, {}, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(QKeySequence(c.key | c.mods).toString().toStdString());
    const TVirtualKeys keys = KeyEventKeys(QKeyEvent(QEvent::KeyPress, c.key, c.mods));
    // Every set bit is collected, so a surplus code fails as surely as a missing one: keypad 1
    // must give 97 alone, not 97 and 49.
    std::vector<int> codes;
    for (size_t code = 0; code < keys.size(); ++code)
      if (keys.test(code)) codes.push_back(static_cast<int>(code));
    EXPECT_EQ(codes, c.code != 0 ? std::vector<int>{c.code} : std::vector<int>{});
  }
}

TEST(PlatformHeadless, OverlayHelpersDoNothing) {
  QWidget w;
  w.resize(50, 50);
  w.show();
  // The widget stays registered only around the capture and is taken out before it is destroyed at
  // the end of the test.
  CaptureExcludeAdd(&w);
  QImage img;
  img = CaptureWait(0);
  CaptureExcludeRemove(&w);
  WindowInputShapeSet(w.winId(), QRegion(0, 0, 10, 10));
  WindowInputShapeReset(w.winId());
  WindowRaise(w.winId());
  EXPECT_FALSE(OtherWindowAbove(w.winId()));
  EXPECT_FALSE(CompositorRunning());
  EXPECT_FALSE(WaylandSession());
  StackingWatchSet([] {});
  StackingWatchSet({});
}

TEST(Services, LoadBitmapResource) {
  const QImage img = LoadBitmapResource(QStringLiteral("YNKTESTPIXEL"));
  EXPECT_EQ(img.size(), QSize(3, 2));
  EXPECT_EQ(img.format(), QImage::Format_ARGB32_Premultiplied);
  // Alpha 128 shows that partial transparency survives loading.
  EXPECT_EQ(qAlpha(img.pixel(0, 0)), 128);

  // Either name must raise EYnkError with the name in its message, so that the user can tell which
  // picture failed.
  for (const char* name : {"YNKNOSUCHPICTURE", "YNKTESTBROKEN"}) {
    SCOPED_TRACE(name);
    try {
      LoadBitmapResource(QString::fromLatin1(name));
      ADD_FAILURE() << "no error";
    } catch (const EYnkError& e) {
      EXPECT_TRUE(e.Message().contains(QLatin1String(name))) << e.Message().toStdString();
    }
  }
}

TEST(Services, ConfigBaseDirFollowsXdg) {
  const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
  // qgetenv returns an empty array both for an unset variable and for an empty one, so this flag
  // is needed to restore the right state.
  const bool had = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
  const QString home = QDir::homePath() + QStringLiteral("/.config");
  struct Case {
    const char* value;  // nullptr: unset
    QString expected;
  };
  // Only the absolute path is taken over. An empty, relative or unset value falls back to .config
  // in the home directory.
  const Case cases[] = {{"/tmp/ynk-xdg", QStringLiteral("/tmp/ynk-xdg")},
                        {"", home},
                        {"relative/dir", home},
                        {nullptr, home}};
  for (const Case& c : cases) {
    if (c.value == nullptr)
      qunsetenv("XDG_CONFIG_HOME");
    else
      qputenv("XDG_CONFIG_HOME", c.value);
    EXPECT_EQ(ConfigBaseDir(), c.expected) << (c.value ? c.value : "(unset)");
  }
  // The environment belongs to the whole process, so later tests would see a leftover value. The
  // loop uses EXPECT, not ASSERT, so a failed case still reaches this restore.
  if (had)
    qputenv("XDG_CONFIG_HOME", saved);
  else
    qunsetenv("XDG_CONFIG_HOME");
}

TEST(Services, VersionAndUrls) {
  // The anchors demand exactly three numeric parts: 1.2.3 passes, 1.2 and v1.2.3 do not.
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(VersionText()).hasMatch())
      << VersionText().toStdString();
  // Texts that are no URL are refused without starting anything.
  EXPECT_FALSE(OpenUrl(QString()));
  EXPECT_FALSE(OpenUrl(QStringLiteral("no scheme here")));
}

}  // namespace
