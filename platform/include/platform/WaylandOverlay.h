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
//   copies only the row spans of what changed since each of its wl_shm buffers (two, a third
//   while the compositor holds both) was last shown, never the whole surface per frame.
// - A change is committed in the same turn of the event loop, then at most once per 6 ms (the
//   compositor shows the newest buffer at its next frame), and after five commits without a
//   frame callback only once the compositor asks for the next frame. FrameWanted says the
//   source has input to draw: FramePrepare runs at the next such slot, just before the copy,
//   so what it draws goes into that commit.
// - The input region is in surface-local logical pixels; InputRegionAll covers the output. An
//   empty region passes every click to what lies beneath.
// - Pointer input arrives as samples, one per wl_pointer event (every motion is kept), with
//   OnPointerFrame after each wl_pointer.frame; keys through wl_keyboard and xkbcommon.
// - Pen tablets' tools arrive through OnTablet, as TWaylandTablet gives them.
// - The pointer's cursor over the surface is the one CursorSet gave last (the arrow before), and
//   so is the cursor of a tablet's tool in proximity.
// - Lowered puts the surface on the bottom layer with no input region and no keyboard, beneath
//   every window (for a dialog of the program); the input region and keyboard interactivity
//   asked for meanwhile take effect once it is raised again.
// - Ratio is the surface's device pixels per logical pixel: the compositor's preferred scale
//   where it offers wp_fractional_scale_v1 (the buffer is then sized to it and shown through a
//   wp_viewport), else the output's integer buffer scale. OnConfigured follows a change of the
//   size or the ratio; FrameSource then gives DeviceSize().
// - When the output the surface is on goes away, the surface moves to the first remaining
//   output with its input region and keyboard interactivity; OnConfigured follows.
// - CaptureOutput copies an output through zwlr_screencopy_manager_v1 (CaptureOffered; not with
//   YNK_WAYLAND_SCREENCOPY=0 in the environment, which leaves the capture to the portal) with
//   the surface showing nothing for that frame, and calls back once with the output's device
//   pixels, or a null image when the compositor failed or did not answer.
#pragma once

#include <QCursor>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QString>
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "platform/WaylandTablet.h"

class QSocketNotifier;
struct wl_display;
struct wl_surface;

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
  // The configured size in logical pixels (empty before the first configure), the ratio of
  // device to logical pixels and the size of the buffers in device pixels.
  QSize Size() const { return FSize; }
  qreal Ratio() const;
  QSize DeviceSize() const;
  // The output the surface is shown on, in the layout, and its index in Outputs() (-1: none).
  QRect OutputRect() const;
  int OutputIndex() const;
  // Ratio in 120ths, as the compositor gives a fractional scale (WaylandScale.h), and the one an
  // output's surface would have (the shown output's, else the output's integer scale).
  int Scale120() const { return FScale120 > 0 ? FScale120 : FScale * 120; }
  int OutputScale120(int AOutput) const;

  bool CaptureOffered() const;
  void CaptureOutput(int AOutput, std::function<void(QImage)> ADone);
  // While the returned holder lives, the surface stays mapped with its input region and
  // keyboard but shows nothing (for a capture of what lies beneath by other means).
  std::shared_ptr<void> ContentHide();

  // A picture of ALogical pixels on a surface of its own, centred on output AOutput on the
  // overlay layer until SplashHide; APicture gives it at the output's scale. It takes no
  // click; it has the keyboard while shown, and the keys typed count as the overlay's
  // (KeyPresses) without reaching OnKey.
  void SplashShow(int AOutput, QSize ALogical, const std::function<QImage(qreal)>& APicture);
  void SplashHide();
  bool SplashShown() const;

  std::function<const QImage&()> FrameSource;
  std::function<void()> FramePrepare;
  void FrameDamage(const QRect& ADeviceRect);
  void FrameDamageAll();
  void FrameWanted();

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
  std::function<void(const TWlTabletSample&)> OnTablet;
  std::function<void(const TWlKeySample&)> OnKey;
  std::function<void()> OnConfigured;
  std::function<void()> OnKeyboardChanged;  // after wl_keyboard enter and leave
  std::function<void()> OnOutputsChanged;

  // The surface has the seat's keyboard (between wl_keyboard enter and leave).
  bool HasKeyboard() const { return FKeyboardIn; }
  bool KeyHeld(uint32_t AEvdev) const { return AEvdev < FKeysHeld.size() && FKeysHeld[AEvdev]; }
  // Presses and releases of an evdev key the surface was told of since the connection began
  // (they wrap).
  uint32_t KeyPresses(uint32_t AEvdev) const {
    return AEvdev < FKeyPresses.size() ? FKeyPresses[AEvdev] : 0;
  }
  uint32_t KeyReleases(uint32_t AEvdev) const {
    return AEvdev < FKeyReleases.size() ? FKeyReleases[AEvdev] : 0;
  }
  uint32_t ButtonsHeld() const { return FButtons; }  // bit 0 left, 1 right, 2 middle
  // The tablets' tools' buttons, the tip as the left one, in the same bits.
  uint32_t TabletButtonsHeld() const;
  // The last pointer position in the layout, logical pixels.
  QPoint PointerPos() const;
  // Buffers committed so far (for tests and benchmarks).
  uint64_t Commits() const { return FCommits; }

  struct TState;
  struct TCapture;

 private:
  TWaylandOverlay();
  void Dispatch();
  void Flush();
  void Redraw();
  void RedrawQueue();
  void SlotWait(qint64 ANs);
  void SlotCome();
  void KeyboardInteractivityApply();
  void InputRegionApply();
  void CursorApply();
  void TabletMake();
  void SurfaceMake(int AOutput);
  void SurfaceDestroy();
  void ScaleApply();
  void ClearShow();
  void ContentHideEnd();
  void CaptureFinish(TCapture* ACapture, QImage AImage);
  void SplashDraw(QSize ALogical);
  void KeyboardLost(const wl_surface* ASurface);
  friend struct TWaylandOverlayCallbacks;

  std::unique_ptr<TState> S;
  QSocketNotifier* FNotifier = nullptr;
  std::vector<TWlOutput> FOutputs;
  QSize FSize;
  int FScale = 1;            // the integer buffer scale
  int FScale120 = 0;         // the fractional scale in 120ths, 0 without wp_fractional_scale_v1
  uint32_t FOutputName = 0;  // the registry's name of the output the surface is on
  QPointF FPointer;
  uint32_t FButtons = 0;
  std::bitset<256> FKeysHeld;
  std::array<uint32_t, 256> FKeyPresses{};
  std::array<uint32_t, 256> FKeyReleases{};
  uint64_t FCommits = 0;
  bool FLowered = false;
  bool FKeyboardIn = false;
};
