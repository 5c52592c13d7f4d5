// The global shortcut under the test X server: another program has the focus and logs the keys
// it receives, as a terminal shows them.
#include <gtest/gtest.h>

#include <QKeyCombination>
#include <algorithm>
#include <vector>

#include "XClient.h"
#include "platform/KeyGrab.h"
#include "support/Wait.h"

namespace {

using ynktest::WaitUntil;

// X modifier bits, as the test client grabs them.
constexpr unsigned int ControlBit = 1U << 2;
constexpr unsigned int AltBit = 1U << 3;  // Mod1: Alt on the test server's map

class KeyGrabX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FClient.Ok()) << "needs an X server with XTest";
    FTerminal = FClient.WindowCreate(QRect(1200, 300, 200, 150), Qt::darkGray, true);
    ASSERT_TRUE(FClient.FocusSet(FTerminal));
  }
  void TearDown() override { ShortcutRelease(); }

  // Presses AHold in order, taps AKey, releases AHold.
  void Press(const std::vector<const char*>& AHold, const char* AKey) {
    for (const char* k : AHold) FClient.KeyDown(k);
    FClient.KeyDown(AKey);
    FClient.KeyUp(AKey);
    for (auto it = AHold.rbegin(); it != AHold.rend(); ++it) FClient.KeyUp(*it);
  }

  TXClient FClient;
  unsigned long FTerminal = 0;
};

TEST_F(KeyGrabX11, ShortcutReachesThisProgramAloneInEveryLockState) {
  struct Case {
    QKeyCombination shortcut;
    std::vector<const char*> hold;
    const char* key;
  };
  const std::vector<Case> cases = {
      {QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_M),
       {"Control_L", "Alt_L"},
       "m"},
      {QKeyCombination(Qt::Key_F9), {}, "F9"},
      // Keys no program types with, which a mode shortcut may be alone.
      {QKeyCombination(Qt::Key_ScrollLock), {}, "Scroll_Lock"},
      {QKeyCombination(Qt::Key_MediaPlay), {}, "XF86AudioPlay"},
      {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F12),
       {"Shift_L", "Control_R"},
       "F12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    int presses = 0;
    ASSERT_EQ(ShortcutGrab(c.shortcut.toCombined(), [&] { ++presses; }), TShortcutGrab::Held);
    int expected = 0;
    // Off, then each lock on, then two together.
    for (const std::vector<const char*>& locks : std::vector<std::vector<const char*>>{
             {}, {"Num_Lock"}, {"Caps_Lock"}, {"Num_Lock", "Caps_Lock"}}) {
      for (const char* lock : locks) Press({}, lock);
      Press(c.hold, c.key);
      ++expected;
      EXPECT_TRUE(WaitUntil([&] { return presses == expected; })) << presses;
      for (const char* lock : locks) Press({}, lock);  // off again
    }
    // The same key with a modifier more, or one less, is not the shortcut.
    Press({"Super_L"}, c.key);
    if (!c.hold.empty()) Press({}, c.key);
    // Held down, the key repeats (a second press without a release); only the first counts.
    for (const char* k : c.hold) FClient.KeyDown(k);
    FClient.KeyDown(c.key);
    FClient.KeyDown(c.key);
    FClient.KeyUp(c.key);
    for (auto it = c.hold.rbegin(); it != c.hold.rend(); ++it) FClient.KeyUp(*it);
    ++expected;
    EXPECT_TRUE(WaitUntil([&] { return presses == expected; })) << presses;

    // The terminal saw every other key, never the shortcut's own.
    const std::vector<QString> got = FClient.KeysReceived(FTerminal);
    const int ownKey = static_cast<int>(std::count(got.begin(), got.end(), QLatin1String(c.key)));
    EXPECT_EQ(ownKey, c.hold.empty() ? 1 : 2) << "the shortcut's key reached the terminal";
    ShortcutRelease();
    // Released, the key goes to the focused program again.
    FClient.KeysReceived(FTerminal);
    Press(c.hold, c.key);
    EXPECT_TRUE(WaitUntil([&] {
      const std::vector<QString> now = FClient.KeysReceived(FTerminal);
      return std::count(now.begin(), now.end(), QLatin1String(c.key)) == ownKey + 1;
    }));
    EXPECT_EQ(presses, expected);
  }
}

// The keyboard map changes under a held shortcut (a layout switch): its key moves to another
// keycode, and the one it left gives another key. The shortcut follows to the new place and the
// old place types for the focused program again.
TEST_F(KeyGrabX11, ShortcutFollowsItsKeyToAnotherKeycode) {
  const int oldCode = FClient.KeycodeOf("m");
  ASSERT_NE(oldCode, 0);
  int presses = 0;
  ASSERT_EQ(
      ShortcutGrab(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_M).toCombined(),
                   [&] { ++presses; }),
      TShortcutGrab::Held);
  const int newCode = FClient.KeycodeAssign("m");
  ASSERT_NE(newCode, 0) << "no spare keycode";
  const std::vector<unsigned long> oldSyms =
      FClient.KeycodeSet(oldCode, {TXClient::KeysymOf("F13")});
  ASSERT_EQ(FClient.KeycodeOf("m"), newCode);
  // A key pressed before this program has read the new map still reaches the terminal: pressed
  // again until one is the shortcut's. Each press is waited for where it lands, so that none is
  // still on its way (and counted later) once the shortcut has followed.
  const auto typedM = [&] {
    const std::vector<QString> got = FClient.KeysReceived(FTerminal);
    return std::count(got.begin(), got.end(), QLatin1String("m"));
  };
  EXPECT_TRUE(WaitUntil([&] {
    const auto typed = typedM();
    Press({"Control_L", "Alt_L"}, "m");
    EXPECT_TRUE(WaitUntil([&] { return presses > 0 || typedM() > typed; }));
    return presses > 0;
  })) << "the shortcut did not follow its key";
  EXPECT_EQ(presses, 1);
  const std::vector<QString> before = FClient.KeysReceived(FTerminal);
  Press({"Control_L", "Alt_L"}, "m");
  EXPECT_TRUE(WaitUntil([&] { return presses == 2; })) << presses;
  // The old place is let go: with the same modifiers it reaches the terminal.
  Press({"Control_L", "Alt_L"}, "F13");
  EXPECT_TRUE(WaitUntil([&] {
    const std::vector<QString> got = FClient.KeysReceived(FTerminal);
    return std::count(got.begin(), got.end(), QLatin1String("F13")) == 1;
  })) << "the old keycode is still grabbed";
  const std::vector<QString> after = FClient.KeysReceived(FTerminal);
  EXPECT_EQ(std::count(after.begin(), after.end(), QLatin1String("m")),
            std::count(before.begin(), before.end(), QLatin1String("m")))
      << "the shortcut's key reached the terminal";
  EXPECT_EQ(presses, 2);
  FClient.KeycodeSet(oldCode, oldSyms);
  FClient.KeycodeClear(newCode);
}

TEST_F(KeyGrabX11, ShortcutAnotherProgramHoldsIsRefusedAndLeavesNothingGrabbed) {
  const int ctrlAltM =
      QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_M).toCombined();
  // Held by the other program only with Num Lock on: still refused, as a half grab would
  // fail the user whenever Num Lock is on.
  ASSERT_TRUE(FClient.GrabKey("m", ControlBit | AltBit | (1U << 4)));  // Mod2: Num Lock
  int presses = 0;
  EXPECT_EQ(ShortcutGrab(ctrlAltM, [&] { ++presses; }), TShortcutGrab::Taken);
  // Nothing of ours stayed: the other program's grab gone, the key reaches the terminal.
  FClient.UngrabKey("m", ControlBit | AltBit | (1U << 4));
  Press({"Control_L", "Alt_L"}, "m");
  EXPECT_TRUE(WaitUntil([&] {
    const std::vector<QString> got = FClient.KeysReceived(FTerminal);
    return std::count(got.begin(), got.end(), QLatin1String("m")) == 1;
  }));
  EXPECT_EQ(presses, 0);
  // Free now: ours.
  EXPECT_EQ(ShortcutGrab(ctrlAltM, [&] { ++presses; }), TShortcutGrab::Held);
  // A key the keyboard does not have.
  EXPECT_EQ(ShortcutGrab(QKeyCombination(Qt::Key_F35).toCombined(), [] {}),
            TShortcutGrab::Unavailable);
}

}  // namespace
