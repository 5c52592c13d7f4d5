// TWaylandTablet: the pen tablets of a seat (zwp_tablet_manager_v2) on the overlay's own
// connection, turned into samples of the kind the pointer gives.
//
// Contract:
// - Made with the connection's tablet manager and seat, it asks for the seat's tablet seat and
//   follows its tablets and tools; made without them, nothing is asked and the handlers below
//   take the protocol's events as the listeners would hand them over (a tool is the TTool that
//   ToolAdded gave).
// - A tool's events up to its frame event are one hardware event: at the frame, OnSample gets
//   its samples in this order, each with the frame's time: Enter (proximity in over the
//   surface), Motion (the position or the pressure changed, the tip not going down with it),
//   Press (the tip down, with the position and pressure of that frame), Release (the tip up,
//   after a Motion to where it left), Press and Release of the tool's buttons, Leave (proximity
//   out).
// - The tip is BTN_LEFT; a stylus's first button BTN_MIDDLE and its second BTN_RIGHT (as the
//   X11 drivers give them); a tablet mouse's buttons are what they are; other buttons give
//   nothing. Buttons says which are held after the sample: bit 0 left, 1 right, 2 middle.
// - Nothing comes of a tool out of proximity or in proximity of a surface the caller does not
//   own (SurfaceIsOurs; without one every surface is). A tool that leaves proximity, or is
//   removed, with its tip or buttons down releases them first, and a removed tool in
//   proximity leaves.
// - Pos is in surface-local logical pixels, as wl_pointer's. Pressure is 0..1 from the
//   protocol's 0..65535, for a tool that says it has pressure; none for others.
// - CursorShow sets the cursor of every tool in proximity (and of each one that comes into
//   proximity later) to a copy of the pointer's cursor; OnProximity says when a tool came in,
//   so that the caller can show it the cursor of the moment.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct wl_buffer;
struct wl_compositor;
struct wl_seat;
struct wl_surface;
struct zwp_tablet_manager_v2;
struct zwp_tablet_pad_group_v2;
struct zwp_tablet_pad_ring_v2;
struct zwp_tablet_pad_strip_v2;
struct zwp_tablet_pad_v2;
struct zwp_tablet_seat_v2;
struct zwp_tablet_tool_v2;
struct zwp_tablet_v2;

enum class TWlTabletTool : uint8_t {
  Pen,     // a pen, pencil, brush or airbrush: its tip
  Eraser,  // a pen's eraser end
  Touch,   // a finger on the tablet
  Mouse,   // a tablet's mouse or lens
};

struct TWlTabletSample {
  enum class TKind : uint8_t { Enter, Leave, Motion, Press, Release };
  TKind Kind = TKind::Motion;
  TWlTabletTool Tool = TWlTabletTool::Pen;
  QPointF Pos;          // surface-local logical pixels
  uint32_t Button = 0;  // evdev code for Press and Release
  uint32_t Buttons = 0;
  std::optional<float> Pressure;
  uint32_t Time = 0;  // compositor milliseconds
};

class TWaylandTablet {
 public:
  struct TTool;

  // AManager and ASeat: the connection's, taken over (the manager is destroyed with this);
  // null for a tablet fed by its handlers alone.
  TWaylandTablet(zwp_tablet_manager_v2* AManager, wl_seat* ASeat, wl_compositor* ACompositor);
  ~TWaylandTablet();
  TWaylandTablet(const TWaylandTablet&) = delete;
  TWaylandTablet& operator=(const TWaylandTablet&) = delete;

  std::function<void(const TWlTabletSample&)> OnSample;
  std::function<bool(wl_surface*)> SurfaceIsOurs;
  std::function<void()> OnProximity;

  bool InProximity() const;
  // What the tools hold as of their last frames, as Buttons.
  uint32_t ButtonsHeld() const;
  // ABuffer null: no cursor. AHot in surface pixels, ASize the buffer's.
  void CursorShow(wl_buffer* ABuffer, int AScale, QPoint AHot, QSize ASize);

  // The protocol's events of one tool.
  TTool* ToolAdded(zwp_tablet_tool_v2* AProxy);
  void ToolType(TTool& ATool, uint32_t AType);
  void ToolCapability(TTool& ATool, uint32_t ACapability);
  void ToolRemoved(TTool& ATool);
  void ProximityIn(TTool& ATool, uint32_t ASerial, wl_surface* ASurface);
  void ProximityOut(TTool& ATool);
  void Down(TTool& ATool);
  void Up(TTool& ATool);
  void Motion(TTool& ATool, QPointF APos);
  void Pressure(TTool& ATool, uint32_t APressure);
  void Button(TTool& ATool, uint32_t AButton, bool APressed);
  void Frame(TTool& ATool, uint32_t ATime);

  friend struct TWaylandTabletCallbacks;

 private:
  void Emit(const TTool& ATool, TWlTabletSample::TKind AKind, uint32_t AButton, uint32_t ATime);
  void CursorFor(const TTool& ATool);

  zwp_tablet_manager_v2* FManager = nullptr;
  wl_compositor* FCompositor = nullptr;
  zwp_tablet_seat_v2* FSeat = nullptr;
  wl_surface* FCursor = nullptr;
  bool FCursorSet = false;    // CursorShow was called
  bool FCursorBlank = false;  // with no cursor
  QPoint FCursorHot;
  std::vector<zwp_tablet_v2*> FTablets;
  std::vector<zwp_tablet_pad_v2*> FPads;
  std::vector<zwp_tablet_pad_group_v2*> FPadGroups;
  std::vector<zwp_tablet_pad_ring_v2*> FPadRings;
  std::vector<zwp_tablet_pad_strip_v2*> FPadStrips;
  std::vector<std::unique_ptr<TTool>> FTools;
};
