// The mode controller without a window: the mode before, the histories by mode, and the mode
// key's rules at the watch timer's ticks.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/ModeController.h"

namespace {

TEST(ModeControllerTest, SwitchesKeepTheModeBeforeAndTheHistoryOfTheMode) {
  TModeController modes;
  EXPECT_EQ(modes.Mode(), ModeCursor);
  EXPECT_EQ(modes.Toggled(), ModeDesktopPen);
  struct TStep {
    TWindowMode requested;
    TYnkMode surface;
    TWindowMode mode;
    TWindowMode before;
    THistory history;
  };
  const TStep steps[] = {
      {ModeDesktopPen, ymDesktop, ModeDesktopPen, ModeCursor, THistory::Desktop},
      {ModeWhiteboard, ymWbrd, ModeWhiteboard, ModeDesktopPen, THistory::Whiteboard},
      // The same mode again keeps the mode before.
      {ModeWhiteboard, ymWbrd, ModeWhiteboard, ModeDesktopPen, THistory::Whiteboard},
      // A picture that cannot be shown ends on the whiteboard.
      {ModePicture, ymWbrd, ModeWhiteboard, ModeDesktopPen, THistory::Whiteboard},
      {ModePicture, ymPict, ModePicture, ModeWhiteboard, THistory::Picture},
      {ModeCursor, ymDesktop, ModeCursor, ModePicture, THistory::Desktop},
  };
  for (const TStep& s : steps) {
    SCOPED_TRACE(ModeName(s.requested));
    const TModeChoice c = modes.Switched(s.requested, s.surface);
    EXPECT_EQ(c, (TModeChoice{s.mode, s.history}));
    EXPECT_EQ(modes.Mode(), s.mode);
    EXPECT_EQ(modes.PreMode(), s.before);
    ASSERT_NE(modes.History(c.History), nullptr);
  }
  // Three histories of their own.
  EXPECT_NE(modes.History(THistory::Desktop), modes.History(THistory::Whiteboard));
  EXPECT_NE(modes.History(THistory::Whiteboard), modes.History(THistory::Picture));
  // The whiteboard and picture commands go back to the mode before when their mode is on.
  modes.Switched(ModeWhiteboard, ymWbrd);
  EXPECT_EQ(modes.WhiteboardToggled(), ModeCursor);
  EXPECT_EQ(modes.PictureToggled(), ModePicture);
  // A new picture's history replaces the old one.
  const TYnkManager* old = modes.History(THistory::Picture);
  modes.HistorySet(THistory::Picture, std::make_unique<TYnkManager>());
  EXPECT_NE(modes.History(THistory::Picture), old);
  modes.HistoriesFree();
  EXPECT_EQ(modes.History(THistory::Desktop), nullptr);
}

TKeyTransitions At(uint32_t APresses, uint32_t AReleases, bool ADown) {
  return {APresses, AReleases, ADown};
}

TEST(ModeKeyWatchTest, TransitionsCountEveryReleaseButTheStaleOnes) {
  struct TCase {
    const char* name;
    std::optional<TKeyTransitions> start;  // Resync's state
    std::vector<TKeyTransitions> ticks;
    std::vector<bool> toggles;
  };
  const TCase cases[] = {
      {"a tap between two ticks", At(0, 0, false), {At(1, 1, false)}, {true}},
      {"held across ticks, then released",
       At(0, 0, false),
       {At(1, 0, true), At(1, 0, true), At(1, 1, false)},
       {false, false, true}},
      {"two taps in one period toggle once", At(0, 0, false), {At(2, 2, false)}, {true}},
      {"down since before counting: its release is no tap",
       At(0, 0, true),
       {At(0, 1, false), At(1, 2, false)},
       {false, true}},
      // The first tick only takes the state as it finds it.
      {"no state to start from", std::nullopt, {At(1, 1, false), At(2, 2, false)}, {false, true}},
      {"the counts wrap", At(UINT32_MAX, UINT32_MAX, false), {At(0, 0, false)}, {true}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TModeKeyWatch watch;
    watch.Resync(c.start);
    for (size_t i = 0; i < c.ticks.size(); ++i)
      EXPECT_EQ(watch.Tick(c.ticks[i], false), c.toggles[i]) << "tick " << i;
  }
}

TEST(ModeKeyWatchTest, WithoutTransitionsAHeldTickAndAnUpTickMakeATap) {
  TModeKeyWatch watch;
  watch.Resync(std::nullopt);
  const std::vector<bool> held{false, true, true, false, false, true, false};
  const std::vector<bool> toggles{false, false, false, true, false, false, true};
  for (size_t i = 0; i < held.size(); ++i)
    EXPECT_EQ(watch.Tick(std::nullopt, held[i]), toggles[i]) << "tick " << i;
}

// A press held when counting begins again (made in a dialog, which it closed) ends no tap, also
// when it is polled; a tick that saw it held before the resync counts for nothing.
TEST(ModeKeyWatchTest, WithoutTransitionsAKeyHeldAtAResyncEndsNoTap) {
  TModeKeyWatch watch;
  watch.Resync(std::nullopt);
  EXPECT_FALSE(watch.Tick(std::nullopt, true));
  watch.Resync(std::nullopt, true);
  const std::vector<bool> held{true, false, false, true, false};
  const std::vector<bool> toggles{false, false, false, false, true};
  for (size_t i = 0; i < held.size(); ++i)
    EXPECT_EQ(watch.Tick(std::nullopt, held[i]), toggles[i]) << "tick " << i;
}

}  // namespace
