/*
 * Maps a requested window mode to the mode entered and its history, remembers the current and
 * previous modes, and owns a manager per history. Separately, it recognises taps of the mode key,
 * from release counts when available and from a polled held state otherwise.
 */
#include "app/ModeController.h"

#include <ostream>
#include <utility>

const char* ModeName(TWindowMode AMode) {
  switch (AMode) {
    case ModeCursor:
      return "cursor";
    case ModeDesktopPen:
      return "desktop pen";
    case ModeWhiteboard:
      return "whiteboard";
    case ModePicture:
      return "picture";
  }
  return "?";
}

std::ostream& operator<<(std::ostream& AOut, TWindowMode AMode) {
  return AOut << ModeName(AMode);
}

std::ostream& operator<<(std::ostream& AOut, THistory AHistory) {
  switch (AHistory) {
    case THistory::Desktop:
      return AOut << "desktop history";
    case THistory::Whiteboard:
      return AOut << "whiteboard history";
    case THistory::Picture:
      return AOut << "picture history";
  }
  return AOut << "?";
}

TModeChoice ModeChoice(TWindowMode AMode, TYnkMode ASurfaceMode) {
  switch (AMode) {
    case ModeCursor:
    case ModeDesktopPen:
      return {AMode, THistory::Desktop};
    case ModePicture:
      // Picture mode needs a surface in ymPict; otherwise the request falls back to the whiteboard
      // and its history.
      if (ASurfaceMode == ymPict) return {ModePicture, THistory::Picture};
      return {ModeWhiteboard, THistory::Whiteboard};
    case ModeWhiteboard:
      break;
  }
  return {ModeWhiteboard, THistory::Whiteboard};
}

// Starts watching afresh. A key already down is marked stale, so its coming release is not taken
// for a tap.
void TModeKeyWatch::Resync(std::optional<TKeyTransitions> AState, bool AHeld) {
  FSeen = AState;
  FStale = FSeen.has_value() ? FSeen->Down : AHeld;
  FHeldSeen = false;
}

// Returns true when a tap has ended since the last call; several releases between two calls still
// give one true.
bool TModeKeyWatch::Tick(const std::optional<TKeyTransitions>& ANow, bool AHeld) {
  if (ANow.has_value()) {
    const std::optional<TKeyTransitions> before = std::exchange(FSeen, ANow);
    // The first counted state only sets the baseline, as there is nothing to subtract from.
    if (!before.has_value()) {
      FStale = ANow->Down;
      return false;
    }
    // Unsigned subtraction survives a counter wrap: from 4294967295 to 1 gives 2.
    uint32_t releases = ANow->Releases - before->Releases;
    // The release of a press made before counting began ends no tap.
    if (releases > 0 && FStale) {
      // If a stale key is released and then tapped between calls, 2 releases become 1 and the tap
      // counts; the stale release alone leaves 0.
      --releases;
      FStale = false;
    }
    return releases > 0;
  }
  // Polled, a press made before counting began ends with its release.
  if (FStale) {
    FStale = AHeld;
    return false;
  }
  // Polling needs two calls for a tap: one that sees the key held, a later one that sees it up.
  if (FHeldSeen) {
    if (AHeld) return false;
    FHeldSeen = false;
    return true;
  }
  FHeldSeen = AHeld;
  return false;
}

TModeController::TModeController() {
  for (auto& h : FHistories) h = std::make_unique<TYnkManager>();
}

TModeChoice TModeController::Switched(TWindowMode ARequested, TYnkMode ASurfaceMode) {
  const TModeChoice choice = ModeChoice(ARequested, ASurfaceMode);
  // Compares the resolved mode, so a picture request that falls back to the current whiteboard
  // leaves FPreMode alone.
  if (choice.Mode != FMode) {
    FPreMode = FMode;
    FMode = choice.Mode;
  }
  return choice;
}

// The controller keeps ownership; HistorySet on the same slot or HistoriesFree ends the returned
// pointer's life, and after the latter this gives null.
TYnkManager* TModeController::History(THistory AHistory) const {
  return FHistories[static_cast<size_t>(AHistory)].get();
}

void TModeController::HistorySet(THistory AHistory, std::unique_ptr<TYnkManager> AManager) {
  FHistories[static_cast<size_t>(AHistory)] = std::move(AManager);
}

void TModeController::HistoriesFree() {
  for (auto& h : FHistories) h.reset();
}
