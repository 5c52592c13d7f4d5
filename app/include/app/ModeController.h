// The window's modes and what follows from them, apart from the widgets: which mode the
// window is in and was in before, the history each mode draws into, and the mode key's rules
// at each tick of the watch timer. GUI thread only; no widget, so tests drive it directly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>

#include "model/History.h"
#include "model/YnkTypes.h"
#include "platform/Keys.h"

// The modes of the window:
//   Cursor: the desktop drawing; pointer input reaches the windows below wherever nothing is
//     drawn and outside the toolbar;
//   DesktopPen: the desktop drawing; the window takes all pointer input;
//   Whiteboard, Picture: their own drawings, all pointer input.
enum class TWindowMode : uint8_t { Cursor, DesktopPen, Whiteboard, Picture };
inline constexpr TWindowMode ModeCursor = TWindowMode::Cursor;
inline constexpr TWindowMode ModeDesktopPen = TWindowMode::DesktopPen;
inline constexpr TWindowMode ModeWhiteboard = TWindowMode::Whiteboard;
inline constexpr TWindowMode ModePicture = TWindowMode::Picture;
// "cursor", "desktop pen", "whiteboard", "picture".
const char* ModeName(TWindowMode AMode);
std::ostream& operator<<(std::ostream& AOut, TWindowMode AMode);

// The histories: cursor and desktop pen mode share the desktop's.
enum class THistory : uint8_t { Desktop, Whiteboard, Picture };
inline constexpr size_t HistoryCount = 3;
std::ostream& operator<<(std::ostream& AOut, THistory AHistory);

// Which mode and history a switch ends in, given the requested mode and the background the
// surface ended up with (a picture that cannot be used falls back to the whiteboard).
struct TModeChoice {
  TWindowMode Mode;
  THistory History;
  friend constexpr bool operator==(const TModeChoice&, const TModeChoice&) = default;
};
TModeChoice ModeChoice(TWindowMode AMode, TYnkMode ASurfaceMode);

// The mode key at the ticks of the watch timer. With the server's key transitions a tap
// between two ticks still counts, once per release; a press made before counting began (in a
// dialog, before the start) ends no tap. Without transitions the key's state is polled: a
// tick that sees it held and a later one that sees it up make one tap.
class TModeKeyWatch {
 public:
  // Counting begins from AState (the key's transitions now, or from where their counting
  // began); empty without transitions, when AHeld says whether the key is held now. A key down
  // then is not tapped by its release.
  void Resync(std::optional<TKeyTransitions> AState, bool AHeld = false);
  // One tick: ANow is the key's transitions now (empty without them), AHeld whether it is held
  // (read only without transitions). True when the mode toggles.
  bool Tick(const std::optional<TKeyTransitions>& ANow, bool AHeld);

 private:
  std::optional<TKeyTransitions> FSeen;  // as of the last tick
  bool FStale = false;                   // down from a press made before counting began
  bool FHeldSeen = false;                // polling: a tick saw the key held
};

class TModeController {
 public:
  // Three empty histories.
  TModeController();

  TWindowMode Mode() const { return FMode; }
  TWindowMode PreMode() const { return FPreMode; }
  // A switch to ARequested has ended with the surface on ASurfaceMode: the mode it is in now
  // (the one before is kept when the mode changes) and the history to draw into.
  TModeChoice Switched(TWindowMode ARequested, TYnkMode ASurfaceMode);
  // The mode the mode key and the toolbar's mode button go to, and the whiteboard and picture
  // commands (which go back to the mode before when their mode is on).
  TWindowMode Toggled() const { return FMode == ModeCursor ? ModeDesktopPen : ModeCursor; }
  TWindowMode WhiteboardToggled() const {
    return FMode == ModeWhiteboard ? FPreMode : ModeWhiteboard;
  }
  TWindowMode PictureToggled() const { return FMode == ModePicture ? FPreMode : ModePicture; }

  // A history, owned here; null only after HistoriesFree.
  TYnkManager* History(THistory AHistory) const;
  // Puts AManager in the place of AHistory's (the journal's histories at creation, a new
  // picture's fresh one); the one before goes.
  void HistorySet(THistory AHistory, std::unique_ptr<TYnkManager> AManager);
  void HistoriesFree();

  TModeKeyWatch ModeKey;

 private:
  TWindowMode FMode = ModeCursor;
  TWindowMode FPreMode = ModeCursor;
  std::array<std::unique_ptr<TYnkManager>, HistoryCount> FHistories;
};
