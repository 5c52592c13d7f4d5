// Global key and button state under the test X server, with another client holding the
// focus and sending input through XTest.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>
#include <QWindow>
#include <optional>
#include <vector>

#include "CaptureWait.h"
#include "XClient.h"
#include "platform/Keys.h"
#include "support/Wait.h"

namespace {

using ynktest::WaitUntil;

class KeysX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FClient.Ok()) << "needs an X server with XTest";
    HooksInstall();
    // Another program has the focus; ours has no window at all. (Override-redirect, so the
    // window manager has no say in it.)
    FFocus = FClient.WindowCreate(QRect(1200, 300, 200, 150), Qt::darkGray, true, true);
    ASSERT_TRUE(FClient.FocusSet(FFocus));
  }
  void TearDown() override { HooksRemove(); }

  TXClient FClient;
  unsigned long FFocus = 0;
};

std::vector<int> HeldOf(const std::vector<int>& ACodes) {
  std::vector<int> held;
  for (int c : ACodes)
    if (KeyPressed(static_cast<uint16_t>(c))) held.push_back(c);
  return held;
}

TEST_F(KeysX11, KeysMapToTheirCodesWhileAnotherWindowHasTheFocus) {
  struct Case {
    const char* keysym;
    std::vector<int> held;  // exactly these of the watched codes while it is down
  };
  const std::vector<Case> cases = {
      {"Shift_R", {16, 161}},
      {"Shift_L", {16, 160}},
      {"Control_L", {17, 162}},
      {"Control_R", {17, 163}},
      {"Alt_L", {18, 164}},
      {"KP_Enter", {108}},
      {"Return", {13}},
      {"a", {'A'}},
      {"z", {'Z'}},
      {"1", {'1'}},
      {"0", {'0'}},
      {"KP_End", {97}},
      {"F1", {112}},
      {"F12", {123}},
      {"Escape", {27}},
      {"space", {32}},
      {"KP_Add", {107}},
      {"KP_Subtract", {109}},
      {"KP_Multiply", {106}},
      {"KP_Divide", {111}},
  };
  const std::vector<int> watched = {13,  16,  17,  18,  27,  32,  '0', '1', 'A', 'Z', 97,  106,
                                    107, 108, 109, 111, 112, 123, 160, 161, 162, 163, 164, 165};
  ASSERT_TRUE(HeldOf(watched).empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keysym);
    FClient.KeyDown(c.keysym);
    ASSERT_TRUE(FClient.KeyHeldOnServer(c.keysym));
    EXPECT_TRUE(WaitUntil([&] { return HeldOf(watched) == c.held; })) << HeldOf(watched).size();
    FClient.KeyUp(c.keysym);
    EXPECT_TRUE(WaitUntil([&] { return HeldOf(watched).empty(); }));
  }
}

// A window of ours that records what the key presses it receives say.
class TKeyRecorder : public QWidget {
 public:
  struct TPress {
    std::vector<int> Codes;
    uint32_t Buttons;
  };
  std::vector<TPress> Pressed;

 protected:
  void keyPressEvent(QKeyEvent* AEvent) override {
    const TVirtualKeys keys = KeyEventKeys(*AEvent);
    std::vector<int> codes;
    for (size_t code = 0; code < keys.size(); ++code)
      if (keys.test(code)) codes.push_back(static_cast<int>(code));
    Pressed.push_back({codes, KeyEventButtons(*AEvent)});
  }
};

// A real event names its physical key as KeyPressed does (the side of Shift, the digit under
// Shift, the keypad's keys) and the buttons held at its moment.
TEST_F(KeysX11, KeyOfAnEventIsItsPhysicalKey) {
  TKeyRecorder window;
  window.setWindowFlags(Qt::Window | Qt::X11BypassWindowManagerHint);
  window.setGeometry(100, 100, 200, 150);
  window.show();
  ASSERT_TRUE(FClient.FocusSet(window.winId()));
  FClient.PointerMove(200, 175);
  struct Case {
    const char* hold;  // a key held around the tap, or null
    int button;        // a button held around the tap, or 0
    const char* tap;
    std::vector<int> codes;
    uint32_t buttons;
  };
  const std::vector<Case> cases = {
      {nullptr, 0, "Shift_R", {16, 161}, 0}, {"Shift_L", 0, "1", {'1'}, 0},
      {nullptr, 0, "KP_Add", {107}, 0},      {nullptr, 0, "KP_End", {97}, 0},
      {nullptr, 0, "KP_Enter", {108}, 0},    {nullptr, 0, "Return", {13}, 0},
      {"Shift_L", 0, "b", {'B'}, 0},         {nullptr, 1, "2", {'2'}, 1U},
      {nullptr, 3, "2", {'2'}, 2U},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tap);
    window.Pressed.clear();
    if (c.hold != nullptr) FClient.KeyDown(c.hold);
    if (c.button != 0) FClient.ButtonDown(c.button);
    FClient.KeyDown(c.tap);
    FClient.KeyUp(c.tap);
    if (c.button != 0) FClient.ButtonUp(c.button);
    if (c.hold != nullptr) FClient.KeyUp(c.hold);
    const size_t events = c.hold != nullptr ? 2 : 1;
    ASSERT_TRUE(WaitUntil([&] { return window.Pressed.size() >= events; }));
    EXPECT_EQ(window.Pressed.back().Codes, c.codes);
    EXPECT_EQ(window.Pressed.back().Buttons, c.buttons);
  }
}

TEST_F(KeysX11, BothShiftKeysAndOneReleased) {
  FClient.KeyDown("Shift_L");
  FClient.KeyDown("Shift_R");
  EXPECT_TRUE(KeyPressed(16) && KeyPressed(160) && KeyPressed(161));
  FClient.KeyUp("Shift_L");
  EXPECT_TRUE(WaitUntil([] { return KeyPressed(16) && !KeyPressed(160) && KeyPressed(161); }));
  FClient.KeyUp("Shift_R");
  EXPECT_TRUE(WaitUntil([] { return !KeyPressed(16); }));
}

TEST_F(KeysX11, CodesOutsideTheTableAreNeverHeld) {
  FClient.KeyDown("b");
  ASSERT_TRUE(WaitUntil([] { return KeyPressed('B'); }));
  for (int code : {0, 1, 7, 255, 256, 300, 65535})
    EXPECT_FALSE(KeyPressed(static_cast<uint16_t>(code)));
  FClient.KeyUp("b");
}

TEST_F(KeysX11, KeyHeldBeforeInstallIsSeen) {
  HooksRemove();
  const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
  ASSERT_FALSE(xdotool.isEmpty()) << "xdotool is needed";
  // Another process presses the key while no state exists in this one.
  ASSERT_EQ(QProcess::execute(xdotool, {QStringLiteral("keydown"), QStringLiteral("x")}), 0);
  ASSERT_TRUE(WaitUntil([&] { return FClient.KeyHeldOnServer("x"); }));
  EXPECT_FALSE(KeyPressed('X'));  // nothing answers before the install
  HooksInstall();
  EXPECT_TRUE(KeyPressed('X'));
  ASSERT_EQ(QProcess::execute(xdotool, {QStringLiteral("keyup"), QStringLiteral("x")}), 0);
  EXPECT_TRUE(WaitUntil([] { return !KeyPressed('X'); }));
}

TEST_F(KeysX11, RemoveStopsAnswering) {
  FClient.KeyDown("q");
  ASSERT_TRUE(WaitUntil([] { return KeyPressed('Q'); }));
  HooksRemove();
  EXPECT_FALSE(KeyPressed('Q'));
  FClient.ButtonDown(1);
  EXPECT_EQ(MouseButtons(), 0U);
  FClient.ButtonUp(1);
  FClient.KeyUp("q");
}

TEST_F(KeysX11, LayoutChangeIsFollowed) {
  // F13 is on no key of the test server's layout until we put it on a spare keycode.
  ASSERT_FALSE(KeyPressed(124));
  const int code = FClient.KeycodeAssign("F13");
  ASSERT_NE(code, 0);
  FClient.KeyDown("F13");
  EXPECT_TRUE(WaitUntil([] { return KeyPressed(124); }));
  FClient.KeyUp("F13");
  EXPECT_TRUE(WaitUntil([] { return !KeyPressed(124); }));
  FClient.KeycodeClear(code);
}

TEST_F(KeysX11, MouseButtonsBits) {
  // Over the other program's window, so no desktop menu opens.
  FClient.PointerMove(1300, 375);
  ASSERT_EQ(MouseButtons(), 0U);
  const std::vector<std::pair<int, uint32_t>> cases = {{1, 1U}, {3, 2U}, {2, 4U}};
  for (const auto& entry : cases) {
    const int button = entry.first;
    const uint32_t bit = entry.second;
    SCOPED_TRACE(button);
    FClient.ButtonDown(button);
    EXPECT_TRUE(WaitUntil([&] { return MouseButtons() == bit; }));
    FClient.ButtonUp(button);
    EXPECT_TRUE(WaitUntil([] { return MouseButtons() == 0U; }));
  }
  for (const auto& entry : cases) FClient.ButtonDown(entry.first);
  EXPECT_TRUE(WaitUntil([] { return MouseButtons() == 7U; }));
  for (const auto& entry : cases) FClient.ButtonUp(entry.first);
  EXPECT_TRUE(WaitUntil([] { return MouseButtons() == 0U; }));
}

}  // namespace

// Transitions are counted from the server's events, so taps between two looks all count.
TEST_F(KeysX11, TransitionsCountEveryTapBetweenTwoLooks) {
  const std::optional<TKeyTransitions> start = KeyTransitions('1');
  ASSERT_TRUE(start.has_value()) << "the test server has XInput2";
  EXPECT_EQ(*start, (TKeyTransitions{0, 0, false}));
  for (int i = 0; i < 3; ++i) {
    FClient.KeyDown("1");
    FClient.KeyUp("1");
  }
  ASSERT_TRUE(WaitUntil([] { return KeyTransitions('1')->Releases == 3; }));
  EXPECT_EQ(*KeyTransitions('1'), (TKeyTransitions{3, 3, false}));

  // Either Shift is Shift; the second key down is a press of its own.
  const TKeyTransitions shift = *KeyTransitions(KeyShift);
  FClient.KeyDown("Shift_L");
  FClient.KeyDown("Shift_R");
  FClient.KeyUp("Shift_L");
  ASSERT_TRUE(WaitUntil([] { return KeyTransitions(KeyShift)->Releases == 1; }));
  EXPECT_TRUE(KeyTransitions(KeyShift)->Down);
  FClient.KeyUp("Shift_R");
  ASSERT_TRUE(WaitUntil([] { return KeyTransitions(KeyShift)->Releases == 2; }));
  EXPECT_EQ(*KeyTransitions(KeyShift), (TKeyTransitions{2, 2, false}));
  EXPECT_EQ(shift, (TKeyTransitions{0, 0, false}));

  // Held when first asked about: down, nothing counted yet.
  FClient.KeyDown("2");
  ASSERT_TRUE(WaitUntil([] { return KeyPressed('2'); }));
  EXPECT_EQ(*KeyTransitions('2'), (TKeyTransitions{0, 0, true}));
  FClient.KeyUp("2");
  ASSERT_TRUE(WaitUntil([] { return KeyTransitions('2')->Releases == 1; }));
  EXPECT_EQ(*KeyTransitions('2'), (TKeyTransitions{0, 1, false}));

  // Removed, nothing answers; installed again, counting starts afresh.
  HooksRemove();
  EXPECT_FALSE(KeyTransitions('1').has_value());
  HooksInstall();
  EXPECT_EQ(*KeyTransitions('1'), (TKeyTransitions{0, 0, false}));
}

// A capture waits on the private connection for the screen to repaint without the program's
// windows; the raw key events it reads past reach the key state whole: every tap counts.
TEST_F(KeysX11, TapsMadeWhileTheDesktopIsCapturedAllCount) {
  QWidget overlay;
  overlay.setGeometry(100, 100, 300, 200);
  overlay.show();
  ASSERT_TRUE(WaitUntil([&] { return overlay.windowHandle()->isExposed(); }));
  CaptureExcludeAdd(&overlay);
  ASSERT_EQ(*KeyTransitions('4'), (TKeyTransitions{0, 0, false}));
  for (int i = 0; i < 3; ++i) {
    FClient.KeyDown("4");
    FClient.KeyUp("4");
  }
  // Sent by the server before the capture begins, read by the program only during it.
  EXPECT_FALSE(CaptureWait(0).isNull());
  CaptureExcludeRemove(&overlay);
  ASSERT_TRUE(WaitUntil([] { return KeyTransitions('4')->Releases >= 3; }));
  EXPECT_EQ(*KeyTransitions('4'), (TKeyTransitions{3, 3, false}));
}

// A key's state at a moment follows from the server's times of its transitions, however late
// the question comes: held between its press and its release, not before nor after.
TEST_F(KeysX11, KeyHeldAtAServerTime) {
  TVirtualKeys follow;
  for (uint16_t key : {KeyLetter('S'), KeyShift, KeyLetter('A')}) follow.set(key);
  KeysFollow(follow);
  struct Case {
    const char* keysym;
    uint16_t key;
  };
  // Shift either side: two keycodes stand for it.
  for (const Case& c : {Case{"s", KeyLetter('S')}, Case{"Shift_R", KeyShift}}) {
    SCOPED_TRACE(c.keysym);
    const uint32_t before = FClient.ServerTimePassed();
    FClient.KeyDown(c.keysym);
    const uint32_t inside = FClient.ServerTimePassed();
    FClient.KeyUp(c.keysym);
    const uint32_t after = FClient.ServerTime();
    ASSERT_TRUE(WaitUntil([&] { return !KeyPressed(c.key); }));
    EXPECT_FALSE(KeyPressedAt(c.key, before));
    EXPECT_TRUE(KeyPressedAt(c.key, inside));
    EXPECT_FALSE(KeyPressedAt(c.key, after));
    // Another followed key's taps meanwhile change nothing of it.
    FClient.KeyDown("a");
    FClient.KeyUp("a");
    ASSERT_TRUE(WaitUntil([] { return !KeyPressed(KeyLetter('A')); }));
    EXPECT_TRUE(KeyPressedAt(c.key, inside));
    EXPECT_FALSE(KeyPressedAt(KeyLetter('A'), inside));
  }

  // Held now and pressed after the time asked: not held then.
  const uint32_t earlier = FClient.ServerTimePassed();
  FClient.KeyDown("s");
  ASSERT_TRUE(WaitUntil([] { return KeyPressed(KeyLetter('S')); }));
  EXPECT_FALSE(KeyPressedAt(KeyLetter('S'), earlier));
  // Once more transitions came than are kept, a time before them is answered as of now.
  const uint32_t counted = KeyTransitions(KeyLetter('A'))->Releases;
  for (size_t i = 0; i < TKeyTimeline::Capacity; ++i) {
    FClient.KeyDown("a");
    FClient.KeyUp("a");
  }
  ASSERT_TRUE(WaitUntil([&] {
    return KeyTransitions(KeyLetter('A'))->Releases - counted == TKeyTimeline::Capacity;
  }));
  EXPECT_TRUE(KeyPressedAt(KeyLetter('S'), earlier));
  FClient.KeyUp("s");
}

// A key asked about without being followed is followed from then on; before, it answers as now.
TEST_F(KeysX11, KeyHeldAtATimeIsFollowedFromTheFirstQuestion) {
  const uint32_t before = FClient.ServerTimePassed();
  FClient.KeyDown("d");
  ASSERT_TRUE(WaitUntil([] { return KeyPressed(KeyLetter('D')); }));
  EXPECT_TRUE(KeyPressedAt(KeyLetter('D'), before));  // nothing kept of it yet: now
  const uint32_t inside = FClient.ServerTimePassed();
  FClient.KeyUp("d");
  ASSERT_TRUE(WaitUntil([] { return !KeyPressed(KeyLetter('D')); }));
  EXPECT_TRUE(KeyPressedAt(KeyLetter('D'), inside));
  EXPECT_FALSE(KeyPressedAt(KeyLetter('D'), FClient.ServerTime()));
}
