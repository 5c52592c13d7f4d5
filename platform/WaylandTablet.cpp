// Pen tablets on the overlay's connection: the tablet seat's tools, frame by frame.
#include "platform/WaylandTablet.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <algorithm>

#include "tablet-client.h"

// Turns the tablet protocol's events into samples for OnSample. The C callbacks find the tool from
// their data pointer and pass the event to its owner, which notes proximity, motion, pressure and
// buttons on the tool as pending. Frame then applies what is pending to the tool's settled state
// and emits Enter, Motion, Press, Release and Leave in a fixed order. Type and capability take
// effect at once, and removal runs a last Frame for a tool still in proximity. Cursor state is
// shared by the tools and set on each one as it enters or when the cursor changes.
struct TWaylandTablet::TTool {
  TWaylandTablet* Owner = nullptr;
  zwp_tablet_tool_v2* Proxy = nullptr;
  // Stays Pen until a type event says otherwise.
  TWlTabletTool Kind = TWlTabletTool::Pen;
  // Set by the capability event; without it Emit leaves the sample's pressure untouched.
  bool HasPressure = false;
  // As of the last frame.
  bool In = false;
  uint32_t Serial = 0;  // proximity_in's, for the cursor
  QPointF Pos;
  float Pressure = 0;
  std::vector<uint32_t> Held;  // evdev codes as given out, the tip (BTN_LEFT) among them
  // Removal brings no time of its own, so ToolRemoved reuses this one for the closing samples.
  uint32_t LastTime = 0;
  // Told since the last frame.
  bool GoingIn = false;
  bool GoingOut = false;
  bool Moved = false;
  QPointF NextPos;
  // Empty means no pressure was told in this frame, which differs from a told pressure of 0.
  std::optional<float> NextPressure;
  struct TButton {
    uint32_t Code;
    bool Pressed;
  };
  std::vector<TButton> Buttons;  // in the order told

  bool Holds(uint32_t ACode) const {
    return std::find(Held.begin(), Held.end(), ACode) != Held.end();
  }
  // Left is 1, right 2, middle 4, so left and middle held together give 5. Other codes, such as
  // BTN_SIDE, may be in Held but add no bit.
  uint32_t HeldBits() const {
    uint32_t bits = 0;
    for (const uint32_t code : Held) {
      bits |= code == BTN_LEFT ? 1U : code == BTN_RIGHT ? 2U : code == BTN_MIDDLE ? 4U : 0U;
    }
    return bits;
  }
};

// The listeners: plain functions the C library calls with the tablet or the tool as data.
struct TWaylandTabletCallbacks {
  // Both casts are unchecked: the data must be what was given to add_listener. Seat, tablet, pad
  // and group listeners get the TWaylandTablet, tool listeners get their TTool.
  static TWaylandTablet* T(void* AData) { return static_cast<TWaylandTablet*>(AData); }
  static TWaylandTablet::TTool& Tool(void* AData) {
    return *static_cast<TWaylandTablet::TTool*>(AData);
  }

  // ---- zwp_tablet_seat_v2 ----
  static void TabletAdded(void* AData, zwp_tablet_seat_v2*, zwp_tablet_v2* ATablet) {
    // Kept until removed: the tools' proximity events name it.
    T(AData)->FTablets.push_back(ATablet);
    // Static because libwayland keeps the pointer to the listener instead of copying it. The
    // entries must stand in the order of the protocol's events.
    static const zwp_tablet_v2_listener l{&TabletName, &TabletId, &TabletPath, &TabletDone,
                                          &TabletRemoved};
    zwp_tablet_v2_add_listener(ATablet, &l, AData);
  }
  static void ToolAdded(void* AData, zwp_tablet_seat_v2*, zwp_tablet_tool_v2* AProxy) {
    // The tool must exist before the listener is added, since its address is the data that every
    // tool callback casts back.
    TWaylandTablet::TTool* tool = T(AData)->ToolAdded(AProxy);
    static const zwp_tablet_tool_v2_listener l{
        &ToolType,   &ToolSerial,   &ToolHardwareId, &ToolCapability, &ToolDone,
        &ToolGone,   &ToolIn,       &ToolOut,        &ToolDown,       &ToolUp,
        &ToolMove,   &ToolPressure, &ToolDistance,   &ToolTilt,       &ToolRotation,
        &ToolSlider, &ToolWheel,    &ToolButton,     &ToolFrame};
    zwp_tablet_tool_v2_add_listener(AProxy, &l, tool);
  }
  static void PadAdded(void* AData, zwp_tablet_seat_v2*, zwp_tablet_pad_v2* APad) {
    // A pad's buttons, rings and strips drive nothing here; it is kept until removed.
    T(AData)->FPads.push_back(APad);
    static const zwp_tablet_pad_v2_listener l{&PadGroup,  &PadPath,  &PadButtons, &PadDone,
                                              &PadButton, &PadEnter, &PadLeave,   &PadRemoved};
    zwp_tablet_pad_v2_add_listener(APad, &l, AData);
  }

  // ---- zwp_tablet_v2 ----
  static void TabletName(void*, zwp_tablet_v2*, const char*) {}
  static void TabletId(void*, zwp_tablet_v2*, uint32_t, uint32_t) {}
  static void TabletPath(void*, zwp_tablet_v2*, const char*) {}
  static void TabletDone(void*, zwp_tablet_v2*) {}
  static void TabletRemoved(void* AData, zwp_tablet_v2* ATablet) {
    auto& list = T(AData)->FTablets;
    // Dropped from the list before it is destroyed, so the destructor can't destroy it a second
    // time.
    list.erase(std::remove(list.begin(), list.end(), ATablet), list.end());
    zwp_tablet_v2_destroy(ATablet);
  }

  // ---- zwp_tablet_pad_v2 ----
  // A group and its rings and strips live as long as the tablet seat: one destroyed at once
  // would leave the objects its events make unknown to the connection.
  static void PadGroup(void* AData, zwp_tablet_pad_v2*, zwp_tablet_pad_group_v2* AGroup) {
    T(AData)->FPadGroups.push_back(AGroup);
    static const zwp_tablet_pad_group_v2_listener l{&GroupButtons, &GroupRing, &GroupStrip,
                                                    &GroupModes,   &GroupDone, &GroupModeSwitch};
    zwp_tablet_pad_group_v2_add_listener(AGroup, &l, AData);
  }
  static void GroupButtons(void*, zwp_tablet_pad_group_v2*, wl_array*) {}
  // Rings and strips are kept without a listener: their events are dropped.
  static void GroupRing(void* AData, zwp_tablet_pad_group_v2*, zwp_tablet_pad_ring_v2* ARing) {
    T(AData)->FPadRings.push_back(ARing);
  }
  static void GroupStrip(void* AData, zwp_tablet_pad_group_v2*, zwp_tablet_pad_strip_v2* AStrip) {
    T(AData)->FPadStrips.push_back(AStrip);
  }
  static void GroupModes(void*, zwp_tablet_pad_group_v2*, uint32_t) {}
  static void GroupDone(void*, zwp_tablet_pad_group_v2*) {}
  static void GroupModeSwitch(void*, zwp_tablet_pad_group_v2*, uint32_t, uint32_t, uint32_t) {}
  static void PadPath(void*, zwp_tablet_pad_v2*, const char*) {}
  static void PadButtons(void*, zwp_tablet_pad_v2*, uint32_t) {}
  static void PadDone(void*, zwp_tablet_pad_v2*) {}
  static void PadButton(void*, zwp_tablet_pad_v2*, uint32_t, uint32_t, uint32_t) {}
  static void PadEnter(void*, zwp_tablet_pad_v2*, uint32_t, zwp_tablet_v2*, wl_surface*) {}
  static void PadLeave(void*, zwp_tablet_pad_v2*, uint32_t, wl_surface*) {}
  static void PadRemoved(void* AData, zwp_tablet_pad_v2* APad) {
    auto& list = T(AData)->FPads;
    list.erase(std::remove(list.begin(), list.end(), APad), list.end());
    zwp_tablet_pad_v2_destroy(APad);
  }

  // ---- zwp_tablet_tool_v2 ----
  static void ToolType(void* AData, zwp_tablet_tool_v2*, uint32_t AType) {
    Tool(AData).Owner->ToolType(Tool(AData), AType);
  }
  static void ToolSerial(void*, zwp_tablet_tool_v2*, uint32_t, uint32_t) {}
  static void ToolHardwareId(void*, zwp_tablet_tool_v2*, uint32_t, uint32_t) {}
  static void ToolCapability(void* AData, zwp_tablet_tool_v2*, uint32_t ACapability) {
    Tool(AData).Owner->ToolCapability(Tool(AData), ACapability);
  }
  // Nothing waits for done: type and capability have been applied as they came.
  static void ToolDone(void*, zwp_tablet_tool_v2*) {}
  static void ToolGone(void* AData, zwp_tablet_tool_v2*) {
    Tool(AData).Owner->ToolRemoved(Tool(AData));
  }
  static void ToolIn(void* AData, zwp_tablet_tool_v2*, uint32_t ASerial, zwp_tablet_v2*,
                     wl_surface* ASurface) {
    Tool(AData).Owner->ProximityIn(Tool(AData), ASerial, ASurface);
  }
  static void ToolOut(void* AData, zwp_tablet_tool_v2*) {
    Tool(AData).Owner->ProximityOut(Tool(AData));
  }
  static void ToolDown(void* AData, zwp_tablet_tool_v2*, uint32_t) {
    Tool(AData).Owner->Down(Tool(AData));
  }
  static void ToolUp(void* AData, zwp_tablet_tool_v2*) { Tool(AData).Owner->Up(Tool(AData)); }
  // wl_fixed_t counts in 1/256 units, so 2688 becomes 10.5 in surface coordinates.
  static void ToolMove(void* AData, zwp_tablet_tool_v2*, wl_fixed_t AX, wl_fixed_t AY) {
    Tool(AData).Owner->Motion(Tool(AData), QPointF(wl_fixed_to_double(AX), wl_fixed_to_double(AY)));
  }
  static void ToolPressure(void* AData, zwp_tablet_tool_v2*, uint32_t APressure) {
    Tool(AData).Owner->Pressure(Tool(AData), APressure);
  }
  static void ToolDistance(void*, zwp_tablet_tool_v2*, uint32_t) {}
  static void ToolTilt(void*, zwp_tablet_tool_v2*, wl_fixed_t, wl_fixed_t) {}
  static void ToolRotation(void*, zwp_tablet_tool_v2*, wl_fixed_t) {}
  static void ToolSlider(void*, zwp_tablet_tool_v2*, int32_t) {}
  static void ToolWheel(void*, zwp_tablet_tool_v2*, wl_fixed_t, int32_t) {}
  // The serial is dropped, and the state becomes a bool that is true only for PRESSED.
  static void ToolButton(void* AData, zwp_tablet_tool_v2*, uint32_t, uint32_t AButton,
                         uint32_t AState) {
    Tool(AData).Owner->Button(Tool(AData), AButton,
                              AState == ZWP_TABLET_TOOL_V2_BUTTON_STATE_PRESSED);
  }
  static void ToolFrame(void* AData, zwp_tablet_tool_v2*, uint32_t ATime) {
    Tool(AData).Owner->Frame(Tool(AData), ATime);
  }
};

// Takes over the manager, which the destructor destroys; the seat is used here only and not kept.
// With either one null no tablet seat is asked for, so no tools arrive.
TWaylandTablet::TWaylandTablet(zwp_tablet_manager_v2* AManager, wl_seat* ASeat,
                               wl_compositor* ACompositor)
    : FManager(AManager), FCompositor(ACompositor) {
  if (!FManager || !ASeat) return;
  FSeat = zwp_tablet_manager_v2_get_tablet_seat(FManager, ASeat);
  static const zwp_tablet_seat_v2_listener l{&TWaylandTabletCallbacks::TabletAdded,
                                             &TWaylandTabletCallbacks::ToolAdded,
                                             &TWaylandTabletCallbacks::PadAdded};
  zwp_tablet_seat_v2_add_listener(FSeat, &l, this);
}

// Objects got from the tablet seat go before the seat, and the seat before the manager. No Release
// or Leave is emitted here for a tool still in proximity.
TWaylandTablet::~TWaylandTablet() {
  for (const auto& tool : FTools) {
    if (tool->Proxy) zwp_tablet_tool_v2_destroy(tool->Proxy);
  }
  for (zwp_tablet_v2* tablet : FTablets) zwp_tablet_v2_destroy(tablet);
  for (zwp_tablet_pad_ring_v2* ring : FPadRings) zwp_tablet_pad_ring_v2_destroy(ring);
  for (zwp_tablet_pad_strip_v2* strip : FPadStrips) zwp_tablet_pad_strip_v2_destroy(strip);
  for (zwp_tablet_pad_group_v2* group : FPadGroups) zwp_tablet_pad_group_v2_destroy(group);
  for (zwp_tablet_pad_v2* pad : FPads) zwp_tablet_pad_v2_destroy(pad);
  if (FCursor) wl_surface_destroy(FCursor);
  if (FSeat) zwp_tablet_seat_v2_destroy(FSeat);
  if (FManager) zwp_tablet_manager_v2_destroy(FManager);
}

bool TWaylandTablet::InProximity() const {
  return std::any_of(FTools.begin(), FTools.end(), [](const auto& ATool) { return ATool->In; });
}

// Bits are joined over the tools: one holding left and another holding right give 3, and two
// holding left still give 1.
uint32_t TWaylandTablet::ButtonsHeld() const {
  uint32_t bits = 0;
  for (const auto& tool : FTools) bits |= tool->HeldBits();
  return bits;
}

TWaylandTablet::TTool* TWaylandTablet::ToolAdded(zwp_tablet_tool_v2* AProxy) {
  auto tool = std::make_unique<TTool>();
  tool->Owner = this;
  tool->Proxy = AProxy;
  // The list holds owning pointers, so a TTool keeps its address when the list grows; the
  // listener's data pointer depends on that.
  FTools.push_back(std::move(tool));
  return FTools.back().get();
}

void TWaylandTablet::ToolType(TTool& ATool, uint32_t AType) {
  switch (AType) {
    case ZWP_TABLET_TOOL_V2_TYPE_ERASER:
      ATool.Kind = TWlTabletTool::Eraser;
      break;
    case ZWP_TABLET_TOOL_V2_TYPE_FINGER:
      ATool.Kind = TWlTabletTool::Touch;
      break;
    case ZWP_TABLET_TOOL_V2_TYPE_MOUSE:
    case ZWP_TABLET_TOOL_V2_TYPE_LENS:
      ATool.Kind = TWlTabletTool::Mouse;
      break;
    default:  // pen, brush, pencil, airbrush
      ATool.Kind = TWlTabletTool::Pen;
      break;
  }
}

void TWaylandTablet::ToolCapability(TTool& ATool, uint32_t ACapability) {
  if (ACapability == ZWP_TABLET_TOOL_V2_CAPABILITY_PRESSURE) ATool.HasPressure = true;
}

// Ends the tool's life: ATool is freed by the erase, so neither this method nor its caller may
// touch it afterwards.
void TWaylandTablet::ToolRemoved(TTool& ATool) {
  if (ATool.In) {
    // Whatever it held is let go where it was, and it leaves.
    ATool.GoingOut = true;
    ATool.GoingIn = false;
    ATool.Moved = false;
    ATool.NextPressure.reset();
    // Pending changes are discarded first, so the Frame below emits only releases and the Leave,
    // at the last settled position.
    ATool.Buttons.clear();
    Frame(ATool, ATool.LastTime);
  }
  if (ATool.Proxy) zwp_tablet_tool_v2_destroy(ATool.Proxy);
  // Found by address, as the list holds pointers and the caller has only the reference.
  const auto it = std::find_if(FTools.begin(), FTools.end(),
                               [&](const auto& AEntry) { return AEntry.get() == &ATool; });
  if (it != FTools.end()) FTools.erase(it);
}

void TWaylandTablet::ProximityIn(TTool& ATool, uint32_t ASerial, wl_surface* ASurface) {
  // An entry on a foreign surface is ignored, and the tool's later events are then dropped by the
  // checks on In and GoingIn. With SurfaceIsOurs unset, every surface is accepted.
  if (SurfaceIsOurs && !SurfaceIsOurs(ASurface)) return;
  ATool.GoingIn = true;
  ATool.GoingOut = false;
  ATool.Serial = ASerial;
}

void TWaylandTablet::ProximityOut(TTool& ATool) {
  // GoingIn counts too: a tool that enters and leaves within one frame still gets both its Enter
  // and its Leave.
  if (!ATool.In && !ATool.GoingIn) return;
  ATool.GoingOut = true;
}

// The tip travels as BTN_LEFT through the same queue as the side buttons, which keeps their order
// within the frame.
void TWaylandTablet::Down(TTool& ATool) {
  Button(ATool, BTN_LEFT, true);
}

void TWaylandTablet::Up(TTool& ATool) {
  Button(ATool, BTN_LEFT, false);
}

void TWaylandTablet::Motion(TTool& ATool, QPointF APos) {
  if (!ATool.In && !ATool.GoingIn) return;
  ATool.Moved = true;
  ATool.NextPos = APos;
}

void TWaylandTablet::Pressure(TTool& ATool, uint32_t APressure) {
  if (!ATool.In && !ATool.GoingIn) return;
  // Scales the protocol's 0 to 65535 to 0 to 1, with larger values capped: 65535 gives 1.0 and
  // 32768 about 0.5.
  ATool.NextPressure = static_cast<float>(std::min(APressure, 65535U)) / 65535.0F;
}

void TWaylandTablet::Button(TTool& ATool, uint32_t AButton, bool APressed) {
  if (!ATool.In && !ATool.GoingIn) return;
  uint32_t code = 0;
  // Stylus buttons become mouse buttons, so BTN_STYLUS shows up as middle, bit 4 in HeldBits.
  // Codes not listed are dropped and give no sample.
  switch (AButton) {
    case BTN_STYLUS:
      code = BTN_MIDDLE;
      break;
    case BTN_STYLUS2:
      code = BTN_RIGHT;
      break;
    case BTN_LEFT:
    case BTN_RIGHT:
    case BTN_MIDDLE:
    case BTN_SIDE:
    case BTN_EXTRA:
      code = AButton;
      break;
    default:
      return;
  }
  ATool.Buttons.push_back({code, APressed});
}

// Settles one frame. The order is Enter, Motion, button changes, releases on leaving, then Leave,
// so a listener sees presses and releases only between Enter and Leave.
void TWaylandTablet::Frame(TTool& ATool, uint32_t ATime) {
  using TKind = TWlTabletSample::TKind;
  TTool& t = ATool;
  t.LastTime = ATime;
  if (t.GoingIn && !t.In) {
    t.In = true;
    // Taken before the Enter so that it carries the entry position. The comparison below then
    // finds no move, and no Motion repeats it.
    if (t.Moved) t.Pos = t.NextPos;
    Emit(t, TKind::Enter, 0, ATime);
    CursorFor(t);
    if (OnProximity) OnProximity();
  }
  t.GoingIn = false;
  if (t.In) {
    // Compared before Pos and Pressure are overwritten; a repeat of the same values gives no
    // Motion.
    const bool moved = t.Moved && t.NextPos != t.Pos;
    const bool pressed = t.NextPressure && *t.NextPressure != t.Pressure;
    if (t.Moved) t.Pos = t.NextPos;
    if (t.NextPressure) t.Pressure = *t.NextPressure;
    // A tip going down takes this frame's position and pressure with its press.
    const bool tipFirst = !t.Buttons.empty() && t.Buttons.front().Code == BTN_LEFT &&
                          t.Buttons.front().Pressed && !t.Holds(BTN_LEFT);
    if ((moved || pressed) && !tipFirst) Emit(t, TKind::Motion, 0, ATime);
    for (const TTool::TButton& b : t.Buttons) {
      // Skips a press of a code already held and a release of one not held. This also covers two
      // tool buttons mapped to one code, such as BTN_STYLUS and BTN_MIDDLE.
      if (b.Pressed == t.Holds(b.Code)) continue;
      if (b.Pressed) {
        t.Held.push_back(b.Code);
      } else {
        t.Held.erase(std::remove(t.Held.begin(), t.Held.end(), b.Code), t.Held.end());
      }
      // Held is changed first, so the sample's Buttons include the button just pressed and leave
      // out the one just released.
      Emit(t, b.Pressed ? TKind::Press : TKind::Release, b.Code, ATime);
    }
    if (t.GoingOut) {
      // The tip first, then the buttons, in the order they went down.
      std::stable_partition(t.Held.begin(), t.Held.end(),
                            [](uint32_t ACode) { return ACode == BTN_LEFT; });
      // With middle, then left held, the samples are a left release with Buttons 4, a middle
      // release with Buttons 0, and then Leave.
      while (!t.Held.empty()) {
        const uint32_t code = t.Held.front();
        t.Held.erase(t.Held.begin());
        Emit(t, TKind::Release, code, ATime);
      }
      // Cleared before the Leave is emitted, so InProximity called from OnSample no longer counts
      // this tool.
      t.In = false;
      Emit(t, TKind::Leave, 0, ATime);
    }
  }
  // Reset even when the tool is not in proximity, so nothing pending carries over into the next
  // frame.
  t.GoingOut = false;
  t.Moved = false;
  t.NextPressure.reset();
  t.Buttons.clear();
}

// Reads the settled state, so callers must update Pos, Pressure and Held before calling.
void TWaylandTablet::Emit(const TTool& ATool, TWlTabletSample::TKind AKind, uint32_t AButton,
                          uint32_t ATime) {
  if (!OnSample) return;
  TWlTabletSample sample;
  sample.Kind = AKind;
  sample.Tool = ATool.Kind;
  sample.Pos = ATool.Pos;
  sample.Button = AButton;
  sample.Buttons = ATool.HeldBits();
  if (ATool.HasPressure) sample.Pressure = ATool.Pressure;
  sample.Time = ATime;
  OnSample(sample);
}

// A null buffer hides the cursor but keeps the surface for a later image. May be called before any
// tool is near: the settings are remembered, and Frame applies them on entry.
void TWaylandTablet::CursorShow(wl_buffer* ABuffer, int AScale, QPoint AHot, QSize ASize) {
  if (!FCompositor) return;
  FCursorSet = true;
  FCursorBlank = ABuffer == nullptr;
  FCursorHot = AHot;
  if (ABuffer) {
    // A surface of its own: the pointer's has the pointer's cursor role.
    if (!FCursor) FCursor = wl_compositor_create_surface(FCompositor);
    // Scale, buffer and damage are pending state that takes effect together at the commit. Damage
    // is in buffer pixels, so ASize is too: at scale 2, a 48 by 48 buffer covers 24 by 24 on the
    // surface.
    wl_surface_set_buffer_scale(FCursor, AScale);
    wl_surface_attach(FCursor, ABuffer, 0, 0);
    wl_surface_damage_buffer(FCursor, 0, 0, ASize.width(), ASize.height());
    wl_surface_commit(FCursor);
  }
  // Tools already in proximity get no new Enter, so the change is sent to them here.
  for (const auto& tool : FTools) {
    if (tool->In) CursorFor(*tool);
  }
}

void TWaylandTablet::CursorFor(const TTool& ATool) {
  // Until CursorShow has been called there is nothing to set, and the tool's cursor is left alone.
  if (!ATool.Proxy || !FCursorSet) return;
  // The compositor matches the serial with the tool's latest proximity_in, hence the one stored
  // there. A null surface hides the cursor.
  zwp_tablet_tool_v2_set_cursor(ATool.Proxy, ATool.Serial, FCursorBlank ? nullptr : FCursor,
                                FCursorHot.x(), FCursorHot.y());
}
