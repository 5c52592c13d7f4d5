// TWaylandOverlay: the overlay as a layer-shell surface on a Wayland compositor, on the
// program's own wl_display connection (Qt's windows live on a connection of their own, so
// the overlay cannot be one of them).
//
// Contract:
// - Connect opens the connection named by WAYLAND_DISPLAY and gives null, with the reason in
//   AWhyNot, when there is none or the compositor lacks wl_compositor, wl_shm or
//   zwlr_layer_shell_v1. The connection is read through a QSocketNotifier on the GUI thread;
//   every callback runs there.
// - Show maps one surface on the overlay layer over output AOutput (out of range: the first),
//   anchored to all edges with exclusive zone -1. Until the compositor has configured it,
//   Size() is empty and nothing is drawn.
// - The pixels come from FrameSource (premultiplied ARGB32 of the surface's device size, as the
//   view composes them). FrameDamage(ARect) says which device pixels changed; the overlay
//   copies only the row spans of what changed since each of its two wl_shm buffers was last
//   shown, once the compositor asks for the next frame, never the whole surface per frame.
// - The input region is in surface-local logical pixels; InputRegionAll covers the output. An
//   empty region passes every click to what lies beneath.
// - Pointer input arrives as samples, one per wl_pointer event (every motion is kept), with
//   OnPointerFrame after each wl_pointer.frame; keys through wl_keyboard and xkbcommon.
// - The pointer's cursor over the surface is the one CursorSet gave last (the arrow before).
// - Lowered puts the surface on the bottom layer with no input region and no keyboard, beneath
//   every window (for a dialog of the program); the input region and keyboard interactivity
//   asked for meanwhile take effect once it is raised again.
#pragma once

#include <QCursor>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QString>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;
struct wl_display;

struct TWlPointerSample {
  enum class TKind : uint8_t { Enter, Leave, Motion, Press, Release, Wheel };
  TKind Kind = TKind::Motion;
  QPointF Pos;          // surface-local logical pixels (the last known position for buttons)
  uint32_t Button = 0;  // evdev code (BTN_LEFT ...) for Press and Release
  int WheelSteps = 0;   // Wheel: positive is down
  uint32_t Time = 0;    // compositor milliseconds
};

struct TWlKeySample {
  uint32_t Keycode = 0;  // evdev code
  uint32_t Keysym = 0;   // xkbcommon keysym after the modifiers
  bool Pressed = false;
  QString Text;  // what the key types, empty for none
  Qt::KeyboardModifiers Modifiers;
  uint32_t Time = 0;
};

struct TWlOutput {
  QString Name;   // xdg-output's name (HEADLESS-1), empty until told
  QRect Logical;  // in the layout, logical pixels
  int Scale = 1;  // wl_output's buffer scale
};

class TWaylandOverlay : public QObject {
  Q_OBJECT

 public:
  static std::unique_ptr<TWaylandOverlay> Connect(QString* AWhyNot = nullptr);
  ~TWaylandOverlay() override;
  TWaylandOverlay(const TWaylandOverlay&) = delete;
  TWaylandOverlay& operator=(const TWaylandOverlay&) = delete;

  const std::vector<TWlOutput>& Outputs() const { return FOutputs; }
  void Show(int AOutput);
  void Hide();
  bool IsShown() const;
  // The configured size in logical pixels (empty before the first configure) and the buffer
  // scale of the output the surface is on.
  QSize Size() const { return FSize; }
  int Scale() const { return FScale; }
  // The output the surface was shown on, in the layout.
  QRect OutputRect() const;

  std::function<const QImage&()> FrameSource;
  void FrameDamage(const QRect& ADeviceRect);
  void FrameDamageAll();

  void InputRegionSet(const QRegion& ALogical);
  void InputRegionAll();
  // AOn: the overlay takes the keyboard when clicked (on demand; exclusive before layer-shell
  // version 4); off: never, the program beneath keeps its keys. Kept across Hide and Show.
  void KeyboardInteractivitySet(bool AOn);

  // The cursor shown over the surface: a picture cursor as it is (its pixmap's device pixel
  // ratio becomes the buffer scale where whole), a shape from the cursor theme, or none for
  // Qt::BlankCursor.
  void CursorSet(const QCursor& ACursor);
  void Lowered(bool AOn);
  bool IsLowered() const { return FLowered; }

  std::function<void(const TWlPointerSample&)> OnPointer;
  std::function<void()> OnPointerFrame;
  std::function<void(const TWlKeySample&)> OnKey;
  std::function<void()> OnConfigured;
  std::function<void()> OnOutputsChanged;

  bool KeyHeld(uint32_t AEvdev) const { return AEvdev < FKeysHeld.size() && FKeysHeld[AEvdev]; }
  uint32_t ButtonsHeld() const { return FButtons; }  // bit 0 left, 1 right, 2 middle
  // The last pointer position in the layout, logical pixels.
  QPoint PointerPos() const;
  // Buffers committed so far (for tests and benchmarks).
  uint64_t Commits() const { return FCommits; }

  struct TState;

 private:
  TWaylandOverlay();
  void Dispatch();
  void Flush();
  void Redraw();
  void KeyboardInteractivityApply();
  void InputRegionApply();
  void CursorApply();
  friend struct TWaylandOverlayCallbacks;

  std::unique_ptr<TState> S;
  QSocketNotifier* FNotifier = nullptr;
  std::vector<TWlOutput> FOutputs;
  QSize FSize;
  int FScale = 1;
  int FOutputIndex = 0;
  QPointF FPointer;
  uint32_t FButtons = 0;
  std::bitset<256> FKeysHeld;
  uint64_t FCommits = 0;
  bool FLowered = false;
};
