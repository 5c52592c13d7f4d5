// TInputSample: one sample of pointer input, as every tool's handler takes it, whatever
// delivered it (Qt's mouse events, a tablet, the Wayland path): where, when, from which kind
// of device, and how hard where the device tells. Device quirks are turned into this value
// before any tool sees them.
#pragma once

#include <cstdint>
#include <optional>

#include "model/YnkTypes.h"

enum class TInputDevice : uint8_t {
  Mouse,
  Pen,     // a tablet's pen tip
  Eraser,  // a tablet pen's eraser end
  Touch,
};

struct TInputSample {
  // Control space.
  TPointF Position;
  // The window system's time of the sample in ms (the X server's), when it came from there;
  // none for input the program made itself.
  std::optional<uint32_t> Time;
  TInputDevice Device = TInputDevice::Mouse;
  // 0 (none) to 1 (full), for devices that measure it.
  std::optional<float> Pressure;

  // A mouse sample at (X, Y).
  static TInputSample At(float X, float Y, std::optional<uint32_t> ATime = std::nullopt) {
    return TInputSample{TPointF{X, Y}, ATime, TInputDevice::Mouse, std::nullopt};
  }
};
