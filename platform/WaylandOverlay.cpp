// The layer-shell overlay on the program's own Wayland connection: registry, outputs, the
// surface and its two wl_shm buffers, pointer and keyboard.
#include "platform/WaylandOverlay.h"

#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <QElapsedTimer>
#include <QMetaObject>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "fractional-scale-client.h"
#include "platform/WaylandScale.h"
#include "tablet-client.h"
#include "viewporter-client.h"
#include "wlr-layer-shell-client.h"
#include "wlr-screencopy-client.h"
#include "xdg-output-client.h"

namespace {

// One wl_shm buffer: its mapping, and the device pixels that changed since it was last shown.
struct TShmBuffer {
  wl_buffer* Buffer = nullptr;
  uint8_t* Data = nullptr;
  size_t Bytes = 0;
  QSize Size;
  // Set when the buffer is committed and cleared by its release event. In between the compositor
  // may read the memory, so it must not be written.
  bool Busy = false;
  QRegion Stale;

  // Frees the protocol object and the mapping, then resets the fields, so a second call finds
  // nothing to free and the entry can be filled again.
  void Destroy() {
    if (Buffer) wl_buffer_destroy(Buffer);
    if (Data) munmap(Data, Bytes);
    *this = TShmBuffer();
  }
};

// One monitor. The listeners get this object's address as their data, which is why the list holds
// pointers: an entry must not move while its output exists.
struct TOutputEntry {
  TWaylandOverlay* Owner = nullptr;
  wl_output* Output = nullptr;
  zxdg_output_v1* Xdg = nullptr;
  uint32_t Name = 0;  // the registry's
  TWlOutput Info;
  QPoint Position;  // wl_output's, in case there is no xdg-output
  // The current mode in device pixels; divided by the scale it stands in for the logical size when
  // there is no xdg-output.
  QSize Mode;
};

// A compositor that never answers a capture does not keep the caller waiting for ever.
constexpr int kCaptureTimeoutMs = 10000;

// New ink is committed at once, then at most once per gap: the compositor shows the newest
// buffer at its next frame, so a stroke's ink waits about a gap for its commit, not a whole
// display frame. Without a frame callback (the compositor shows nothing of the surface) the
// commits stop after a few.
constexpr qint64 kCommitGapNs = 6'000'000;
// With gaps of 6 ms the commits fall at 0, 6, 12, 18 and 24 ms at the soonest; the next one waits
// until FrameDone sets the count back to zero.
constexpr int kCommitsPerFrame = 5;

// Anchored to all four edges the surface is stretched over the output, and its size comes with the
// configure event.
constexpr uint32_t kAllEdges =
    ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT;

// Declared ahead because the capture callbacks use it before its definition.
bool ShmBufferMake(wl_shm* AShm, const QSize& ASize, int AStride, uint32_t AFormat,
                   TShmBuffer& AOut);

}  // namespace

// One capture under way. The Captures list owns it and the frame's listener gets its address;
// CaptureFinish takes it out of the list and thereby ends its life.
struct TWaylandOverlay::TCapture {
  TWaylandOverlay* Owner = nullptr;
  // The timeout finds the capture by this number rather than by address, since a later capture may
  // be given the same address.
  uint64_t Id = 0;
  zwlr_screencopy_frame_v1* Frame = nullptr;
  TShmBuffer Buffer;
  uint32_t Format = 0;
  QSize Size;
  int Stride = 0;
  bool HaveShm = false;
  // Keeps the copy request to one per frame, whichever event asks for it.
  bool Copying = false;
  bool YInvert = false;
  // A ContentHide holder: while the capture lives, the overlay's content stays hidden.
  std::shared_ptr<void> Hidden;
  std::function<void(QImage)> Done;
};

// What belongs to the connection. A pointer stays null when the compositor does not offer its
// object, so optional parts are tested before use and the destructor can also clear up after a
// Connect that failed halfway.
struct TWaylandOverlay::TState {
  wl_display* Display = nullptr;
  wl_registry* Registry = nullptr;
  wl_compositor* Compositor = nullptr;
  wl_shm* Shm = nullptr;
  zwlr_layer_shell_v1* LayerShell = nullptr;
  uint32_t LayerShellVersion = 0;
  zxdg_output_manager_v1* XdgOutputs = nullptr;
  zwlr_screencopy_manager_v1* Screencopy = nullptr;
  uint32_t ScreencopyVersion = 0;
  wp_viewporter* Viewporter = nullptr;
  wp_fractional_scale_manager_v1* Fractional = nullptr;
  wl_seat* Seat = nullptr;
  wl_pointer* Pointer = nullptr;
  wl_keyboard* Keyboard = nullptr;
  zwp_tablet_manager_v2* TabletManager = nullptr;  // until the tablet takes it
  std::unique_ptr<TWaylandTablet> Tablet;
  std::vector<std::unique_ptr<TOutputEntry>> Outputs;

  wl_surface* Surface = nullptr;
  zwlr_layer_surface_v1* Layer = nullptr;
  wp_viewport* Viewport = nullptr;
  wp_fractional_scale_v1* SurfaceScale = nullptr;
  wl_callback* FrameCallback = nullptr;
  // Two buffers, a third only while the compositor holds both.
  std::array<TShmBuffer, 3> Buffers;
  QRegion SinceCommit;     // device pixels changed since the last commit
  QElapsedTimer LastSlot;  // the last drawing or commit
  // Active while a slot for the next commit is awaited; RedrawQueue then queues nothing, because
  // SlotCome redraws anyway.
  QTimer* SlotTimer = nullptr;
  int CommitsAhead = 0;  // commits since the last frame callback
  // Set when the source is to draw through FramePrepare, before it is known which pixels will
  // change. Dirty, by contrast, means that changed pixels already wait for a commit.
  bool DrawWanted = false;
  bool InRedraw = false;
  bool Lost = false;  // the connection failed: nothing more is read
  TShmBuffer Clear;   // all transparent, shown while the content is hidden
  bool RedrawQueued = false;
  bool Dirty = false;
  bool DamageAll = false;  // the next commit damages the whole surface
  bool Ready = false;      // Connect has read the first state
  bool Wanted = false;     // shown, and to be placed again when its output goes
  bool PlaceQueued = false;
  int Hidden = 0;  // ContentHide holders alive
  std::list<std::unique_ptr<TWaylandOverlay::TCapture>> Captures;
  uint64_t NextCapture = 1;
  QRegion Input;
  bool InputAll = true;
  bool KeyboardOn = false;

  // The splash's own surface, and which surface has the keyboard.
  wl_surface* SplashSurface = nullptr;
  zwlr_layer_surface_v1* SplashLayer = nullptr;
  TShmBuffer SplashBuffer;
  QImage SplashPicture;
  int SplashScale = 1;
  wl_surface* KeyboardSurface = nullptr;

  xkb_context* Xkb = nullptr;
  xkb_keymap* Keymap = nullptr;
  xkb_state* KeyState = nullptr;
  // Wheel movement is summed up in these two until the pointer's frame event turns it into steps.
  double WheelValue = 0;
  int WheelDiscrete = 0;

  // The cursor: what CursorSet asked for, and the surface and buffers that show it.
  uint32_t EnterSerial = 0;
  bool PointerIn = false;
  wl_surface* CursorSurface = nullptr;
  wl_cursor_theme* CursorTheme = nullptr;
  int CursorThemeScale = 0;
  std::vector<std::unique_ptr<TShmBuffer>> CursorBuffers;  // the last one is shown
  Qt::CursorShape CursorShape = Qt::ArrowCursor;
  QImage CursorImage;  // device pixels, for a picture cursor
  int CursorScale = 1;
  QPoint CursorHot;  // logical
  // The pixmap's cache key, by which CursorSet recognises a picture it already has without
  // comparing pixels.
  qint64 CursorKey = 0;
  // The cursor still has to be sent. It stays set while neither the mouse nor a pen is over the
  // surface, so the next enter catches up.
  bool CursorDirty = true;
};

// The listeners: plain functions the C library calls with the overlay as data.
struct TWaylandOverlayCallbacks {
  static TWaylandOverlay* O(void* AData) { return static_cast<TWaylandOverlay*>(AData); }

  // Rebuilds the public list in the order of the entries, so one index serves both lists. Without
  // xdg-output the logical rectangle is worked out here: a mode of 3840 x 2160 at scale 2 becomes
  // 1920 x 1080.
  static void OutputsRead(TWaylandOverlay* AOverlay) {
    AOverlay->FOutputs.clear();
    for (const auto& entry : AOverlay->S->Outputs) {
      TWlOutput info = entry->Info;
      if (!entry->Xdg) info.Logical = QRect(entry->Position, entry->Mode / std::max(1, info.Scale));
      AOverlay->FOutputs.push_back(info);
    }
  }
  static void OutputsChanged(TWaylandOverlay* AOverlay) {
    OutputsRead(AOverlay);
    if (AOverlay->OnOutputsChanged) AOverlay->OnOutputsChanged();
  }

  // ---- wl_output / zxdg_output_v1 ----
  static void OutGeometry(void* AData, wl_output*, int32_t AX, int32_t AY, int32_t, int32_t,
                          int32_t, const char*, const char*, int32_t) {
    static_cast<TOutputEntry*>(AData)->Position = QPoint(AX, AY);
  }
  static void OutMode(void* AData, wl_output*, uint32_t AFlags, int32_t AW, int32_t AH, int32_t) {
    // An output may list several modes; just the one in use counts.
    if (AFlags & WL_OUTPUT_MODE_CURRENT) static_cast<TOutputEntry*>(AData)->Mode = QSize(AW, AH);
  }
  // Sent after a change of the output's mode, position or scale (xdg-output's too).
  static void OutDone(void* AData, wl_output*) {
    const TOutputEntry& entry = *static_cast<TOutputEntry*>(AData);
    TWaylandOverlay* o = entry.Owner;
    // During Connect the list is read once at the end, so the events of the start are not reported
    // singly.
    if (!o->S->Ready) return;
    OutputsRead(o);
    // Compared with the scale the surface was made with, so a change on another monitor leaves
    // this surface alone.
    if (entry.Name == o->FOutputName && o->S->Surface && entry.Info.Scale != o->FScale)
      o->ScaleApply();
    if (o->OnOutputsChanged) o->OnOutputsChanged();
  }
  static void OutText(void*, wl_output*, const char*) {}
  static void OutScale(void* AData, wl_output*, int32_t AFactor) {
    static_cast<TOutputEntry*>(AData)->Info.Scale = std::max(1, AFactor);
  }
  static void XdgPosition(void* AData, zxdg_output_v1*, int32_t AX, int32_t AY) {
    static_cast<TOutputEntry*>(AData)->Info.Logical.moveTopLeft(QPoint(AX, AY));
  }
  static void XdgSize(void* AData, zxdg_output_v1*, int32_t AW, int32_t AH) {
    static_cast<TOutputEntry*>(AData)->Info.Logical.setSize(QSize(AW, AH));
  }
  static void XdgDone(void*, zxdg_output_v1*) {}
  static void XdgName(void* AData, zxdg_output_v1*, const char* AName) {
    static_cast<TOutputEntry*>(AData)->Info.Name = QString::fromUtf8(AName);
  }
  static void XdgDescription(void*, zxdg_output_v1*, const char*) {}

  // ---- wl_registry ----
  static void Global(void* AData, wl_registry* ARegistry, uint32_t AName, const char* AInterface,
                     uint32_t AVersion) {
    // Runs for the globals present at the start and again for each that appears later, such as a
    // monitor plugged in while the program runs.
    TWaylandOverlay* o = O(AData);
    TWaylandOverlay::TState& s = *o->S;
    const auto is = [&](const wl_interface& AI) { return std::strcmp(AInterface, AI.name) == 0; };
    const auto bind = [&](const wl_interface& AI, uint32_t AMax) {
      // Binds the lower of the offered version and the highest one handled here: an offer of 9
      // with a limit of 7 gives 7, an offer of 5 gives 5. Events of later versions therefore do
      // not arrive.
      return wl_registry_bind(ARegistry, AName, &AI, std::min(AVersion, AMax));
    };
    if (is(wl_compositor_interface) && AVersion >= 4) {
      // Version 4 is required because damage is given in buffer pixels, a request that came with
      // it.
      s.Compositor = static_cast<wl_compositor*>(bind(wl_compositor_interface, 4));
    } else if (is(wl_shm_interface)) {
      s.Shm = static_cast<wl_shm*>(bind(wl_shm_interface, 1));
    } else if (is(zwlr_layer_shell_v1_interface)) {
      s.LayerShell = static_cast<zwlr_layer_shell_v1*>(bind(zwlr_layer_shell_v1_interface, 4));
      // The version in use is kept, since changing layers and keyboard focus on demand depend on
      // it.
      s.LayerShellVersion = std::min(AVersion, 4U);
    } else if (is(zwlr_screencopy_manager_v1_interface) &&
               qEnvironmentVariable("YNK_WAYLAND_SCREENCOPY") != QLatin1String("0")) {
      s.Screencopy =
          static_cast<zwlr_screencopy_manager_v1*>(bind(zwlr_screencopy_manager_v1_interface, 3));
      s.ScreencopyVersion = std::min(AVersion, 3U);
    } else if (is(wp_viewporter_interface)) {
      s.Viewporter = static_cast<wp_viewporter*>(bind(wp_viewporter_interface, 1));
    } else if (is(wp_fractional_scale_manager_v1_interface)) {
      s.Fractional = static_cast<wp_fractional_scale_manager_v1*>(
          bind(wp_fractional_scale_manager_v1_interface, 1));
    } else if (is(zxdg_output_manager_v1_interface)) {
      s.XdgOutputs =
          static_cast<zxdg_output_manager_v1*>(bind(zxdg_output_manager_v1_interface, 3));
      // Globals come in no fixed order. Outputs announced before this manager get their xdg-output
      // now, later ones as they are added.
      for (const auto& entry : s.Outputs) XdgFor(o, *entry);
    } else if (is(zwp_tablet_manager_v2_interface) && !s.TabletManager) {
      s.TabletManager =
          static_cast<zwp_tablet_manager_v2*>(bind(zwp_tablet_manager_v2_interface, 1));
    } else if (is(wl_seat_interface) && !s.Seat && AVersion >= 5) {
      // The first seat is used and further ones are passed over. Version 5 brought the pointer's
      // frame event, without which PFrame would not deliver the wheel.
      s.Seat = static_cast<wl_seat*>(bind(wl_seat_interface, 7));
      static const wl_seat_listener seat{&SeatCapabilities, &SeatName};
      wl_seat_add_listener(s.Seat, &seat, o);
    } else if (is(wl_output_interface) && AVersion >= 2) {
      auto entry = std::make_unique<TOutputEntry>();
      entry->Owner = o;
      entry->Name = AName;
      entry->Output = static_cast<wl_output*>(bind(wl_output_interface, 2));
      static const wl_output_listener out{&OutGeometry, &OutMode, &OutDone,
                                          &OutScale,    &OutText, &OutText};
      // The address handed over stays valid after the move into the list, because the move passes
      // on the pointer and not the entry.
      wl_output_add_listener(entry->Output, &out, entry.get());
      XdgFor(o, *entry);
      s.Outputs.push_back(std::move(entry));
    }
  }
  // Called from both sides, by a new output and by a new manager; it does nothing until both exist
  // or once the xdg-output is made.
  static void XdgFor(TWaylandOverlay* AOverlay, TOutputEntry& AEntry) {
    TWaylandOverlay::TState& s = *AOverlay->S;
    if (!s.XdgOutputs || AEntry.Xdg) return;
    AEntry.Xdg = zxdg_output_manager_v1_get_xdg_output(s.XdgOutputs, AEntry.Output);
    static const zxdg_output_v1_listener xdg{&XdgPosition, &XdgSize, &XdgDone, &XdgName,
                                             &XdgDescription};
    zxdg_output_v1_add_listener(AEntry.Xdg, &xdg, &AEntry);
  }
  // The registry gives no kind, just the number, so a number that fits no output belongs to
  // another sort of global and is ignored.
  static void GlobalRemove(void* AData, wl_registry*, uint32_t AName) {
    TWaylandOverlay* o = O(AData);
    auto& outs = o->S->Outputs;
    const auto it = std::find_if(outs.begin(), outs.end(),
                                 [&](const auto& AEntry) { return AEntry->Name == AName; });
    if (it == outs.end()) return;
    const bool shownThere = (*it)->Name == o->FOutputName;
    // The surface goes first: it must not name an output that is gone.
    if (shownThere) o->SurfaceDestroy();
    if ((*it)->Xdg) zxdg_output_v1_destroy((*it)->Xdg);
    wl_output_destroy((*it)->Output);
    outs.erase(it);
    // Read again right after the removal, so that the indices of both lists agree before the
    // surface is placed anew or the handler is told.
    OutputsRead(o);
    // As on X11, the overlay moves to a monitor that remains; the drawing stays.
    if (shownThere) {
      // No output is named until SurfaceMake sets one. An overlay the program has hidden stays
      // hidden, as Wanted is false then.
      o->FOutputName = 0;
      if (o->S->Wanted && !outs.empty()) o->SurfaceMake(0);
    }
    if (o->OnOutputsChanged) o->OnOutputsChanged();
  }

  // ---- wl_seat ----
  static void SeatCapabilities(void* AData, wl_seat* ASeat, uint32_t ACaps) {
    TWaylandOverlay* o = O(AData);
    TWaylandOverlay::TState& s = *o->S;
    // The event gives the full set of capabilities each time, so devices are made or released by
    // comparing it with what exists: a mouse unplugged drops the pointer, plugged in again it gets
    // a new one.
    const bool pointer = (ACaps & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (pointer && !s.Pointer) {
      s.Pointer = wl_seat_get_pointer(ASeat);
      static const wl_pointer_listener l{&PEnter,        &PLeave,  &PMotion,     &PButton,
                                         &PAxis,         &PFrame,  &PAxisSource, &PAxisStop,
                                         &PAxisDiscrete, &PAxis120};
      wl_pointer_add_listener(s.Pointer, &l, o);
    } else if (!pointer && s.Pointer) {
      wl_pointer_release(s.Pointer);
      s.Pointer = nullptr;
    }
    const bool keyboard = (ACaps & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (keyboard && !s.Keyboard) {
      s.Keyboard = wl_seat_get_keyboard(ASeat);
      static const wl_keyboard_listener l{&KKeymap, &KEnter, &KLeave, &KKey, &KModifiers, &KRepeat};
      wl_keyboard_add_listener(s.Keyboard, &l, o);
    } else if (!keyboard && s.Keyboard) {
      wl_keyboard_release(s.Keyboard);
      s.Keyboard = nullptr;
    }
  }
  static void SeatName(void*, wl_seat*, const char*) {}

  // ---- wl_pointer ----
  static void Sample(TWaylandOverlay* AOverlay, TWlPointerSample::TKind AKind, uint32_t ATime,
                     uint32_t AButton = 0, int ASteps = 0) {
    if (!AOverlay->OnPointer) return;
    TWlPointerSample sample;
    sample.Kind = AKind;
    sample.Pos = AOverlay->FPointer;
    sample.Button = AButton;
    sample.WheelSteps = ASteps;
    sample.Time = ATime;
    AOverlay->OnPointer(sample);
  }
  static void PEnter(void* AData, wl_pointer*, uint32_t ASerial, wl_surface*, wl_fixed_t AX,
                     wl_fixed_t AY) {
    TWaylandOverlay* o = O(AData);
    // The position is relative to the surface, in logical units; PointerPos adds the output's
    // corner.
    o->FPointer = QPointF(wl_fixed_to_double(AX), wl_fixed_to_double(AY));
    o->S->EnterSerial = ASerial;
    o->S->PointerIn = true;
    // Every enter needs the cursor anew; the compositor forgets it with the leave.
    o->S->CursorDirty = true;
    o->CursorApply();
    Sample(o, TWlPointerSample::TKind::Enter, 0);
  }
  static void PLeave(void* AData, wl_pointer*, uint32_t, wl_surface*) {
    O(AData)->S->PointerIn = false;
    Sample(O(AData), TWlPointerSample::TKind::Leave, 0);
  }
  static void PMotion(void* AData, wl_pointer*, uint32_t ATime, wl_fixed_t AX, wl_fixed_t AY) {
    TWaylandOverlay* o = O(AData);
    o->FPointer = QPointF(wl_fixed_to_double(AX), wl_fixed_to_double(AY));
    Sample(o, TWlPointerSample::TKind::Motion, ATime);
  }
  static void PButton(void* AData, wl_pointer*, uint32_t, uint32_t ATime, uint32_t AButton,
                      uint32_t AState) {
    TWaylandOverlay* o = O(AData);
    // FButtons holds one bit per button: left and middle held together give 1 + 4 = 5. Other
    // buttons have no bit, yet their press and release still go out with the raw code.
    const uint32_t bit = AButton == BTN_LEFT     ? 1U
                         : AButton == BTN_RIGHT  ? 2U
                         : AButton == BTN_MIDDLE ? 4U
                                                 : 0U;
    const bool down = AState == WL_POINTER_BUTTON_STATE_PRESSED;
    o->FButtons = down ? (o->FButtons | bit) : (o->FButtons & ~bit);
    Sample(o, down ? TWlPointerSample::TKind::Press : TWlPointerSample::TKind::Release, ATime,
           AButton);
  }
  static void PAxis(void* AData, wl_pointer*, uint32_t, uint32_t AAxis, wl_fixed_t AValue) {
    // Horizontal movement is ignored. The values are only added up here, because one turn of the
    // wheel may arrive as several events before its frame.
    if (AAxis == WL_POINTER_AXIS_VERTICAL_SCROLL)
      O(AData)->S->WheelValue += wl_fixed_to_double(AValue);
  }
  static void PAxisSource(void*, wl_pointer*, uint32_t) {}
  static void PAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
  static void PAxisDiscrete(void* AData, wl_pointer*, uint32_t AAxis, int32_t ADiscrete) {
    if (AAxis == WL_POINTER_AXIS_VERTICAL_SCROLL) O(AData)->S->WheelDiscrete += ADiscrete;
  }
  // An event of pointer version 8; the seat is bound at 7 at most, so the wheel is counted through
  // the discrete steps.
  static void PAxis120(void*, wl_pointer*, uint32_t, int32_t) {}
  static void PFrame(void* AData, wl_pointer*) {
    TWaylandOverlay* o = O(AData);
    TWaylandOverlay::TState& s = *o->S;
    // A wheel without discrete steps (a touchpad) counts one step per 10 units, as libinput's
    // wheel click gives them.
    const int steps = s.WheelDiscrete != 0 ? s.WheelDiscrete : static_cast<int>(s.WheelValue / 10);
    if (steps != 0) Sample(o, TWlPointerSample::TKind::Wheel, 0, 0, steps);
    if (steps != 0 || s.WheelDiscrete != 0) s.WheelValue = 0;
    s.WheelDiscrete = 0;
    // Comes last, after the samples that belong to the same frame have been handed out.
    if (o->OnPointerFrame) o->OnPointerFrame();
  }

  // ---- wl_keyboard ----
  static void KKeymap(void* AData, wl_keyboard*, uint32_t AFormat, int32_t AFd, uint32_t ASize) {
    TWaylandOverlay::TState& s = *O(AData)->S;
    if (AFormat != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
      // The descriptor belongs to the receiver, so it is closed on this path too.
      close(AFd);
      return;
    }
    void* map = mmap(nullptr, ASize, PROT_READ, MAP_PRIVATE, AFd, 0);
    // The mapping outlives the descriptor, which can go at once whether or not mmap succeeded.
    close(AFd);
    if (map == MAP_FAILED) return;
    xkb_keymap* keymap =
        xkb_keymap_new_from_string(s.Xkb, static_cast<const char*>(map), XKB_KEYMAP_FORMAT_TEXT_V1,
                                   XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(map, ASize);
    // A keymap that does not compile leaves the one in use untouched.
    if (!keymap) return;
    if (s.KeyState) xkb_state_unref(s.KeyState);
    if (s.Keymap) xkb_keymap_unref(s.Keymap);
    s.Keymap = keymap;
    // The new state starts without modifiers; the modifiers event fills them in.
    s.KeyState = xkb_state_new(keymap);
  }
  static void KEnter(void* AData, wl_keyboard*, uint32_t, wl_surface* ASurface, wl_array* AKeys) {
    TWaylandOverlay* o = O(AData);
    o->FKeyboardIn = true;
    o->S->KeyboardSurface = ASurface;
    // The event lists the keys already down. They replace the held set, but are not counted as
    // presses, for they were not pressed here.
    o->FKeysHeld.reset();
    const auto* keys = static_cast<const uint32_t*>(AKeys->data);
    for (size_t i = 0; i < AKeys->size / sizeof(uint32_t); ++i) {
      if (keys[i] < o->FKeysHeld.size()) o->FKeysHeld.set(keys[i]);
    }
    if (o->OnKeyboardChanged) o->OnKeyboardChanged();
  }
  static void KLeave(void* AData, wl_keyboard*, uint32_t, wl_surface*) {
    // No key releases arrive after the leave, so the held set is emptied rather than left with
    // keys that seem stuck.
    O(AData)->FKeyboardIn = false;
    O(AData)->S->KeyboardSurface = nullptr;
    O(AData)->FKeysHeld.reset();
    if (O(AData)->OnKeyboardChanged) O(AData)->OnKeyboardChanged();
  }
  static void KKey(void* AData, wl_keyboard*, uint32_t, uint32_t ATime, uint32_t AKey,
                   uint32_t AState) {
    TWaylandOverlay* o = O(AData);
    TWaylandOverlay::TState& s = *o->S;
    const bool down = AState == WL_KEYBOARD_KEY_STATE_PRESSED;
    // Codes beyond the table are not tracked, yet they still go out as samples below.
    if (AKey < o->FKeysHeld.size()) {
      o->FKeysHeld.set(AKey, down);
      ++(down ? o->FKeyPresses : o->FKeyReleases)[AKey];
    }
    // Keys typed on the splash are counted, for the mode key, and go nowhere else.
    if (!o->OnKey || (s.KeyboardSurface != nullptr && s.KeyboardSurface == s.SplashSurface)) return;
    TWlKeySample sample;
    sample.Keycode = AKey;
    sample.Pressed = down;
    sample.Time = ATime;
    if (s.KeyState) {
      // The A key, 30 in evdev, is 38 for XKB.
      const xkb_keycode_t code = AKey + 8;  // evdev to XKB
      sample.Keysym = xkb_state_key_get_one_sym(s.KeyState, code);
      std::array<char, 64> text{};
      if (xkb_state_key_get_utf8(s.KeyState, code, text.data(), text.size()) > 0) {
        sample.Text = QString::fromUtf8(text.data());
      }
      const auto active = [&](const char* AName) {
        // The call returns 1 for active, 0 for inactive and a negative number for a name the
        // keymap lacks, so a plain test for non-zero would be wrong.
        return xkb_state_mod_name_is_active(s.KeyState, AName, XKB_STATE_MODS_EFFECTIVE) > 0;
      };
      if (active(XKB_MOD_NAME_SHIFT)) sample.Modifiers |= Qt::ShiftModifier;
      if (active(XKB_MOD_NAME_CTRL)) sample.Modifiers |= Qt::ControlModifier;
      if (active(XKB_MOD_NAME_ALT)) sample.Modifiers |= Qt::AltModifier;
      if (active(XKB_MOD_NAME_LOGO)) sample.Modifiers |= Qt::MetaModifier;
    }
    o->OnKey(sample);
  }
  static void KModifiers(void* AData, wl_keyboard*, uint32_t, uint32_t ADepressed,
                         uint32_t ALatched, uint32_t ALocked, uint32_t AGroup) {
    TWaylandOverlay::TState& s = *O(AData)->S;
    // The depressed, latched and locked masks and the layout group come from the compositor; key
    // events do not change the state here, so this is where Shift or another layout takes effect
    // for KKey.
    if (s.KeyState) xkb_state_update_mask(s.KeyState, ADepressed, ALatched, ALocked, 0, 0, AGroup);
  }
  // Repeat settings are not used: a key held down gives one press and one release.
  static void KRepeat(void*, wl_keyboard*, int32_t, int32_t) {}

  // ---- the layer surface and frames ----
  static void LayerConfigure(void* AData, zwlr_layer_surface_v1* ALayer, uint32_t ASerial,
                             uint32_t AW, uint32_t AH) {
    TWaylandOverlay* o = O(AData);
    // The acknowledgement has to precede the commit that answers this configure; ClearShow or the
    // queued redraw makes that commit.
    zwlr_layer_surface_v1_ack_configure(ALayer, ASerial);
    const QSize size(static_cast<int>(AW), static_cast<int>(AH));
    if (size != o->FSize) {
      o->FSize = size;
      // Buffers of the old size go now if they are free. One the compositor still reads is left
      // for BufferRelease, which compares its size.
      for (TShmBuffer& b : o->S->Buffers) {
        if (!b.Busy) b.Destroy();
      }
    }
    // The viewport keeps the surface at its configured size whatever buffer is shown (the
    // clear one of a capture, or one at a fractional scale).
    if (o->S->Viewport) wp_viewport_set_destination(o->S->Viewport, size.width(), size.height());
    o->S->DamageAll = true;
    // With the content hidden Redraw commits nothing, so the transparent buffer has to answer the
    // configure.
    if (o->S->Hidden > 0) o->ClearShow();
    o->FrameDamageAll();
    if (o->OnConfigured) o->OnConfigured();
  }
  // The compositor closes the surface when its output is disabled or goes away: it is placed
  // again on another output, once the events of that change have been read.
  static void LayerClosed(void* AData, zwlr_layer_surface_v1*) {
    TWaylandOverlay* o = O(AData);
    // Kept for the queued call, by which time the output's number may have changed.
    const uint32_t closedOn = o->FOutputName;
    o->SurfaceDestroy();
    if (!o->S->Wanted || o->S->PlaceQueued) return;
    o->S->PlaceQueued = true;
    QMetaObject::invokeMethod(
        o,
        [o, closedOn] {
          TWaylandOverlay::TState& s = *o->S;
          // Cleared before the tests, so that a later closing can queue again. In the meantime the
          // overlay may have been hidden, placed elsewhere by GlobalRemove, or left without a
          // monitor, so all of this is asked afresh.
          s.PlaceQueued = false;
          if (!s.Wanted || s.Surface || s.Outputs.empty()) return;
          // The first monitor other than the one that closed the surface is taken. When that is
          // the only one, index 0 tries it again.
          int index = 0;
          for (size_t i = 0; i < s.Outputs.size(); ++i) {
            if (s.Outputs[i]->Name != closedOn) {
              index = static_cast<int>(i);
              break;
            }
          }
          o->SurfaceMake(index);
        },
        Qt::QueuedConnection);
  }
  static void SplashConfigure(void* AData, zwlr_layer_surface_v1* ALayer, uint32_t ASerial,
                              uint32_t AW, uint32_t AH) {
    zwlr_layer_surface_v1_ack_configure(ALayer, ASerial);
    O(AData)->SplashDraw(QSize(static_cast<int>(AW), static_cast<int>(AH)));
  }
  static void SplashClosed(void* AData, zwlr_layer_surface_v1*) { O(AData)->SplashHide(); }
  static void SplashRelease(void*, wl_buffer*) {}
  static void PreferredScale(void* AData, wp_fractional_scale_v1*, uint32_t AScale120) {
    TWaylandOverlay* o = O(AData);
    // The scale comes in 120ths, so 180 means 1.5. Zero is ignored because FScale120 uses it for
    // "not known yet".
    if (static_cast<int>(AScale120) == o->FScale120 || AScale120 == 0) return;
    o->FScale120 = static_cast<int>(AScale120);
    o->S->DamageAll = true;
    if (o->S->Hidden > 0) o->ClearShow();
    o->FrameDamageAll();
    if (o->OnConfigured) o->OnConfigured();
    // The monitor's device size changed with it.
    if (o->OnOutputsChanged) o->OnOutputsChanged();
  }
  static void FrameDone(void* AData, wl_callback* ACallback, uint32_t) {
    TWaylandOverlay* o = O(AData);
    // A callback fires once; clearing the pointer lets the next commit ask for a new one, and the
    // count at zero lets commits go on.
    wl_callback_destroy(ACallback);
    o->S->FrameCallback = nullptr;
    o->S->CommitsAhead = 0;
    // After the events read with it: a buffer release among them leaves no need for a third.
    o->RedrawQueue();
  }
  static void CursorBufferRelease(void* AData, wl_buffer* ABuffer) {
    auto& list = O(AData)->S->CursorBuffers;
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i]->Buffer != ABuffer) continue;
      list[i]->Busy = false;
      // The one shown stays: the compositor may read it again.
      if (i + 1 == list.size()) return;
      list[i]->Destroy();
      // The mapping is freed before the entry leaves the list, since the entry has no destructor
      // of its own to do it.
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
  static void BufferRelease(void* AData, wl_buffer* ABuffer) {
    TWaylandOverlay* o = O(AData);
    for (TShmBuffer& b : o->S->Buffers) {
      if (b.Buffer != ABuffer) continue;
      // Free again: a redraw that found the buffers all taken can go on with this one.
      b.Busy = false;
      // A buffer of a size the surface no longer has goes once the compositor gives it back.
      if (b.Size != o->DeviceSize()) b.Destroy();
    }
    o->RedrawQueue();
  }

  // ---- zwlr_screencopy_frame_v1 ----
  static TWaylandOverlay::TCapture* C(void* AData) {
    return static_cast<TWaylandOverlay::TCapture*>(AData);
  }
  static void CBuffer(void* AData, zwlr_screencopy_frame_v1*, uint32_t AFormat, uint32_t AW,
                      uint32_t AH, uint32_t AStride) {
    TWaylandOverlay::TCapture* c = C(AData);
    c->Format = AFormat;
    c->Size = QSize(static_cast<int>(AW), static_cast<int>(AH));
    c->Stride = static_cast<int>(AStride);
    c->HaveShm = true;
    // Before version 3 the buffer's description is complete with this event.
    if (c->Owner->S->ScreencopyVersion < 3) CCopy(c);
  }
  static void CDmabuf(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {}
  static void CBufferDone(void* AData, zwlr_screencopy_frame_v1*) { CCopy(C(AData)); }
  // These four have four bytes a pixel and a matching QImage format in CReady; a capture in
  // another format is given up.
  static bool FormatKnown(uint32_t AFormat) {
    return AFormat == WL_SHM_FORMAT_XRGB8888 || AFormat == WL_SHM_FORMAT_ARGB8888 ||
           AFormat == WL_SHM_FORMAT_XBGR8888 || AFormat == WL_SHM_FORMAT_ABGR8888;
  }
  static void CCopy(TWaylandOverlay::TCapture* ACapture) {
    if (ACapture->Copying) return;
    ACapture->Copying = true;
    TWaylandOverlay* o = ACapture->Owner;
    // A stride shorter than four bytes times the width would make rows overlap: a width of 1920
    // needs at least 7680 bytes.
    if (!ACapture->HaveShm || !FormatKnown(ACapture->Format) || ACapture->Size.isEmpty() ||
        ACapture->Stride < ACapture->Size.width() * 4 ||
        !ShmBufferMake(o->S->Shm, ACapture->Size, ACapture->Stride, ACapture->Format,
                       ACapture->Buffer)) {
      // A null image stands for failure. The capture is destroyed by this call, so nothing may
      // touch it afterwards.
      o->CaptureFinish(ACapture, QImage());
      return;
    }
    zwlr_screencopy_frame_v1_copy(ACapture->Frame, ACapture->Buffer.Buffer);
    o->Flush();
  }
  static void CFlags(void* AData, zwlr_screencopy_frame_v1*, uint32_t AFlags) {
    C(AData)->YInvert = (AFlags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
  }
  static void CReady(void* AData, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {
    TWaylandOverlay::TCapture* c = C(AData);
    // The two BGR formats have red in the lowest byte, which is the byte order of RGBX8888; the
    // other two match RGB32.
    const bool bgr = c->Format == WL_SHM_FORMAT_XBGR8888 || c->Format == WL_SHM_FORMAT_ABGR8888;
    // This image merely looks into the shared mapping. The conversion below copies the pixels into
    // memory of their own, which has to happen before CaptureFinish unmaps the buffer.
    const QImage shm(c->Buffer.Data, c->Size.width(), c->Size.height(), c->Stride,
                     bgr ? QImage::Format_RGBX8888 : QImage::Format_RGB32);
    QImage image = shm.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The compositor may deliver the rows from bottom to top; the flag sent before says so.
    if (c->YInvert) image = image.mirrored(false, true);
    // The output is opaque whatever its buffer's fourth byte holds.
    for (int y = 0; y < image.height(); ++y) {
      auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
      // Sets the alpha byte alone: 0x00336699 becomes 0xff336699.
      for (int x = 0; x < image.width(); ++x) row[x] |= 0xff000000U;
    }
    c->Owner->CaptureFinish(c, std::move(image));
  }
  static void CFailed(void* AData, zwlr_screencopy_frame_v1*) {
    C(AData)->Owner->CaptureFinish(C(AData), QImage());
  }
  static void CDamage(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t, uint32_t) {}
};

TWaylandOverlay::TWaylandOverlay() : S(std::make_unique<TState>()) {}

// Gives a working overlay or null with the reason in AWhyNot. A failure on the way drops the
// half-made object, and its destructor frees what had been made by then.
std::unique_ptr<TWaylandOverlay> TWaylandOverlay::Connect(QString* AWhyNot) {
  const auto fail = [&](const char* AWhy) {
    if (AWhyNot) *AWhyNot = QString::fromLatin1(AWhy);
    return std::unique_ptr<TWaylandOverlay>();
  };
  // Tested here because wl_display_connect would otherwise fall back to a default socket name.
  if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return fail("WAYLAND_DISPLAY is not set");
  std::unique_ptr<TWaylandOverlay> o(new TWaylandOverlay());
  TState& s = *o->S;
  s.Display = wl_display_connect(nullptr);
  if (!s.Display) return fail("cannot connect to the Wayland compositor");
  s.Xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  s.Registry = wl_display_get_registry(s.Display);
  static const wl_registry_listener registry{&TWaylandOverlayCallbacks::Global,
                                             &TWaylandOverlayCallbacks::GlobalRemove};
  wl_registry_add_listener(s.Registry, &registry, o.get());
  // The globals, then what the outputs and the seat say of themselves.
  for (int pass = 0; pass < 2; ++pass) {
    // The first round trip brings the globals, which are bound as they arrive; the second brings
    // the events of the objects bound in the first, such as modes, scales and capabilities.
    if (wl_display_roundtrip(s.Display) < 0) return fail("the Wayland connection failed");
  }
  if (!s.Compositor || !s.Shm) return fail("the compositor offers no wl_compositor 4 or wl_shm");
  if (!s.LayerShell) return fail("the compositor offers no zwlr_layer_shell_v1");
  if (!s.Xkb) return fail("xkbcommon has no context");
  TWaylandOverlayCallbacks::OutputsRead(o.get());
  // Comes after the round trips, because the tablet needs the seat and the compositor that they
  // brought.
  o->TabletMake();
  // From here on the output events are passed to the handlers.
  s.Ready = true;
  s.SlotTimer = new QTimer(o.get());
  s.SlotTimer->setSingleShot(true);
  // A coarse timer may be off by more than a gap of 6 ms can bear.
  s.SlotTimer->setTimerType(Qt::PreciseTimer);
  connect(s.SlotTimer, &QTimer::timeout, o.get(), [p = o.get()] { p->SlotCome(); });
  // From now on the event loop reads the connection whenever data arrives, except while SlotWait
  // has the notifier switched off.
  o->FNotifier = new QSocketNotifier(wl_display_get_fd(s.Display), QSocketNotifier::Read, o.get());
  connect(o->FNotifier, &QSocketNotifier::activated, o.get(), [p = o.get()] { p->Dispatch(); });
  return o;
}

// Takes things down from the inside out: surfaces and captures first, then the objects made by
// managers, then the managers, and the display at the very end, since each destroy request still
// goes through it.
TWaylandOverlay::~TWaylandOverlay() {
  Hide();
  SplashHide();
  TState& s = *S;
  // Captures still under way end here without their Done being called.
  for (const auto& c : s.Captures) {
    if (c->Frame) zwlr_screencopy_frame_v1_destroy(c->Frame);
    c->Buffer.Destroy();
  }
  s.Captures.clear();
  s.Tablet.reset();
  // Still set only when Connect failed before TabletMake, which otherwise passes it to the tablet.
  if (s.TabletManager) zwp_tablet_manager_v2_destroy(s.TabletManager);
  if (s.Screencopy) zwlr_screencopy_manager_v1_destroy(s.Screencopy);
  if (s.Viewporter) wp_viewporter_destroy(s.Viewporter);
  if (s.Fractional) wp_fractional_scale_manager_v1_destroy(s.Fractional);
  for (const auto& entry : s.Outputs) {
    if (entry->Xdg) zxdg_output_v1_destroy(entry->Xdg);
    wl_output_destroy(entry->Output);
  }
  for (const auto& b : s.CursorBuffers) b->Destroy();
  if (s.CursorSurface) wl_surface_destroy(s.CursorSurface);
  if (s.CursorTheme) wl_cursor_theme_destroy(s.CursorTheme);
  if (s.Pointer) wl_pointer_release(s.Pointer);
  if (s.Keyboard) wl_keyboard_release(s.Keyboard);
  if (s.Seat) wl_seat_destroy(s.Seat);
  if (s.XdgOutputs) zxdg_output_manager_v1_destroy(s.XdgOutputs);
  if (s.LayerShell) zwlr_layer_shell_v1_destroy(s.LayerShell);
  if (s.Shm) wl_shm_destroy(s.Shm);
  if (s.Compositor) wl_compositor_destroy(s.Compositor);
  if (s.Registry) wl_registry_destroy(s.Registry);
  if (s.KeyState) xkb_state_unref(s.KeyState);
  if (s.Keymap) xkb_keymap_unref(s.Keymap);
  if (s.Xkb) xkb_context_unref(s.Xkb);
  if (s.Display) wl_display_disconnect(s.Display);
}

// The seat's pen tablets: their samples go out as they come, and a tool coming into
// proximity gets the cursor of the moment.
void TWaylandOverlay::TabletMake() {
  TState& s = *S;
  // The exchange leaves null behind, so the manager has a single owner and the destructor does not
  // destroy it a second time.
  s.Tablet = std::make_unique<TWaylandTablet>(std::exchange(s.TabletManager, nullptr), s.Seat,
                                              s.Compositor);
  // The surface is looked up at each question, because a move to another monitor makes a new one.
  s.Tablet->SurfaceIsOurs = [this](wl_surface* ASurface) { return ASurface == S->Surface; };
  s.Tablet->OnSample = [this](const TWlTabletSample& ASample) {
    if (OnTablet) OnTablet(ASample);
  };
  s.Tablet->OnProximity = [this] {
    // A tool coming near knows no cursor yet, so it is sent even if it has not changed since the
    // last time.
    S->CursorDirty = true;
    CursorApply();
  };
}

uint32_t TWaylandOverlay::TabletButtonsHeld() const {
  return S->Tablet ? S->Tablet->ButtonsHeld() : 0;
}

void TWaylandOverlay::Dispatch() {
  TState& s = *S;
  // Zero means the queue is empty and the socket may be read. Otherwise events are already
  // waiting, and they are handed out first without reading more.
  if (wl_display_prepare_read(s.Display) == 0) {
    if (wl_display_read_events(s.Display) < 0) {
      S->Lost = true;  // the compositor went away
      // A closed connection stays readable, so the notifier would fire without end if left on.
      FNotifier->setEnabled(false);
      return;
    }
  }
  wl_display_dispatch_pending(s.Display);
  // Sends the requests that the listeners made while they ran.
  Flush();
}

// Input read before the next slot for a commit would only wait for it there: after a commit the
// connection is read once that slot comes, in one go, which saves a wake-up for every motion
// between. Nothing is lost or reordered, the compositor keeps the events until then.
void TWaylandOverlay::SlotWait(qint64 ANs) {
  // Rounded up to whole milliseconds so that the timer does not fire before the gap is over:
  // 2,100,000 ns become 3 ms, 6,000,000 stay 6.
  S->SlotTimer->start(static_cast<int>((ANs + 999'999) / 1'000'000));
  if (FNotifier->isEnabled()) FNotifier->setEnabled(false);
}

void TWaylandOverlay::SlotCome() {
  TState& s = *S;
  // Redraw comes here while the timer is active, and this function calls Redraw in turn; without
  // the stop the two would call each other for ever.
  s.SlotTimer->stop();
  // With the notifier on, input is read as it comes, and after a lost connection there is none to
  // read, so the redraw is all that is left.
  if (FNotifier->isEnabled() || s.Lost) return Redraw();
  pollfd ready{wl_display_get_fd(s.Display), POLLIN, 0};
  // Asks without waiting whether input is there. It is read before the redraw, so ink from the
  // newest motion still gets into this commit.
  if (poll(&ready, 1, 0) > 0) Dispatch();
  Redraw();
  // While commits follow each other the connection is read at each slot; once none waits for
  // one, as it comes.
  if (!s.SlotTimer->isActive() && !s.Lost) FNotifier->setEnabled(true);
}

void TWaylandOverlay::Flush() {
  if (S->Display) wl_display_flush(S->Display);
}

// An overlay already shown stays where it is, whatever AOutput says; this call then does no more
// than confirm that it is wanted.
void TWaylandOverlay::Show(int AOutput) {
  TState& s = *S;
  s.Wanted = true;
  if (s.Layer) return;
  SurfaceMake(AOutput);
}

// Creates the surface with its role and state and commits it without a buffer. The compositor
// answers with a configure event, and LayerConfigure sets the size and starts the drawing. FSize
// is empty until then, so Redraw shows nothing.
void TWaylandOverlay::SurfaceMake(int AOutput) {
  TState& s = *S;
  // An index out of range means the first output. With no outputs at all the entry is null, and
  // the choice is left to the compositor.
  if (AOutput < 0 || static_cast<size_t>(AOutput) >= s.Outputs.size()) AOutput = 0;
  const TOutputEntry* entry =
      s.Outputs.empty() ? nullptr : s.Outputs[static_cast<size_t>(AOutput)].get();
  FOutputName = entry ? entry->Name : 0;
  FScale = entry ? entry->Info.Scale : 1;
  // Unknown until the compositor names its preferred scale; until then Ratio goes by the output's
  // integer scale.
  FScale120 = 0;
  s.Surface = wl_compositor_create_surface(s.Compositor);
  if (s.Viewporter) s.Viewport = wp_viewporter_get_viewport(s.Viewporter, s.Surface);
  // With a fractional scale the buffer has the surface's size times it, shown through the
  // viewport at buffer scale 1; without, the output's integer scale.
  if (s.Fractional && s.Viewport) {
    s.SurfaceScale = wp_fractional_scale_manager_v1_get_fractional_scale(s.Fractional, s.Surface);
    static const wp_fractional_scale_v1_listener scale{&TWaylandOverlayCallbacks::PreferredScale};
    wp_fractional_scale_v1_add_listener(s.SurfaceScale, &scale, this);
  }
  const bool bottom = FLowered && s.LayerShellVersion >= 2;
  s.Layer = zwlr_layer_shell_v1_get_layer_surface(
      s.LayerShell, s.Surface, entry ? entry->Output : nullptr,
      bottom ? ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM : ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY,
      "ynkora-desktop");
  static const zwlr_layer_surface_v1_listener layer{&TWaylandOverlayCallbacks::LayerConfigure,
                                                    &TWaylandOverlayCallbacks::LayerClosed};
  zwlr_layer_surface_v1_add_listener(s.Layer, &layer, this);
  zwlr_layer_surface_v1_set_anchor(s.Layer, kAllEdges);
  // With -1 the surface reaches the edges of the output and is not moved aside by panels that
  // reserve space.
  zwlr_layer_surface_v1_set_exclusive_zone(s.Layer, -1);
  KeyboardInteractivityApply();
  if (!s.SurfaceScale) wl_surface_set_buffer_scale(s.Surface, FScale);
  InputRegionApply();
  // The first commit carries no buffer: the protocol allows one only after a configure has been
  // acknowledged.
  wl_surface_commit(s.Surface);
  Flush();
}

void TWaylandOverlay::Hide() {
  // Cleared first, so that a placement already queued by LayerClosed does not bring the surface
  // back.
  S->Wanted = false;
  SurfaceDestroy();
}

// The compositor tells no leave for a surface the client destroyed itself.
void TWaylandOverlay::KeyboardLost(const wl_surface* ASurface) {
  TState& s = *S;
  // Nothing changes when the keyboard is on the other surface: taking down the splash leaves the
  // focus of the overlay as it is.
  if (ASurface == nullptr || s.KeyboardSurface != ASurface) return;
  s.KeyboardSurface = nullptr;
  FKeyboardIn = false;
  FKeysHeld.reset();
  if (OnKeyboardChanged) OnKeyboardChanged();
}

void TWaylandOverlay::SurfaceDestroy() {
  TState& s = *S;
  // Has to come before the pointer is cleared, as it compares the surface with the one that has
  // the keyboard.
  KeyboardLost(s.Surface);
  // Destroyed along with the surface, so that no late FrameDone arrives for a surface that is
  // gone.
  if (s.FrameCallback) wl_callback_destroy(s.FrameCallback);
  s.FrameCallback = nullptr;
  s.CommitsAhead = 0;
  for (TShmBuffer& b : s.Buffers) b.Destroy();
  s.Clear.Destroy();
  if (s.SurfaceScale) wp_fractional_scale_v1_destroy(s.SurfaceScale);
  if (s.Viewport) wp_viewport_destroy(s.Viewport);
  // The layer role is destroyed before the surface it was given to, as the protocol demands.
  if (s.Layer) zwlr_layer_surface_v1_destroy(s.Layer);
  if (s.Surface) wl_surface_destroy(s.Surface);
  s.SurfaceScale = nullptr;
  s.Viewport = nullptr;
  s.Layer = nullptr;
  s.Surface = nullptr;
  // The size belonged to the old surface. While it is empty Redraw and ClearShow do nothing; the
  // next configure sets it anew.
  FSize = QSize();
  Flush();
}

// The output's integer scale changed under the surface (a fractional scale comes by itself).
void TWaylandOverlay::ScaleApply() {
  TState& s = *S;
  const int index = OutputIndex();
  // A surface that follows a fractional scale keeps buffer scale 1, so the integer scale must not
  // be set on it.
  if (index < 0 || s.SurfaceScale) return;
  FScale = std::max(1, s.Outputs[static_cast<size_t>(index)]->Info.Scale);
  wl_surface_set_buffer_scale(s.Surface, FScale);
  s.DamageAll = true;
  if (s.Hidden > 0) ClearShow();
  // Called after the scale has changed, so the rectangle covers the new device size; Redraw
  // replaces buffers of the old one.
  FrameDamageAll();
  if (OnConfigured) OnConfigured();
}

bool TWaylandOverlay::IsShown() const {
  return S->Layer != nullptr;
}

int TWaylandOverlay::OutputIndex() const {
  const auto& outs = S->Outputs;
  // Both lengths are tested because a new output enters the internal list before the public one is
  // read again.
  for (size_t i = 0; i < outs.size() && i < FOutputs.size(); ++i) {
    if (outs[i]->Name == FOutputName) return static_cast<int>(i);
  }
  return -1;
}

QRect TWaylandOverlay::OutputRect() const {
  const int index = OutputIndex();
  // Without a known output the surface itself serves as the rectangle, placed at the origin.
  if (index < 0) return QRect(QPoint(0, 0), FSize);
  return FOutputs[static_cast<size_t>(index)].Logical;
}

qreal TWaylandOverlay::Ratio() const {
  // 180 gives 1.5; with no fractional scale known the integer one is used.
  return FScale120 > 0 ? FScale120 / 120.0 : static_cast<qreal>(FScale);
}

QSize TWaylandOverlay::DeviceSize() const {
  return WlBufferSize(FSize, Scale120());
}

int TWaylandOverlay::OutputScale120(int AOutput) const {
  // A fractional scale is known just for the monitor the surface is on. Others go by their integer
  // scale, so scale 2 gives 240; an index out of range gives 120, which is a scale of 1.
  if (AOutput == OutputIndex() && S->Surface) return Scale120();
  if (AOutput < 0 || static_cast<size_t>(AOutput) >= FOutputs.size()) return 120;
  return std::max(1, FOutputs[static_cast<size_t>(AOutput)].Scale) * 120;
}

QPoint TWaylandOverlay::PointerPos() const {
  // With the output's corner at (1920, 0) and the pointer at (10.4, 20.6) on the surface the
  // result is (1930, 21).
  return OutputRect().topLeft() + FPointer.toPoint();
}

void TWaylandOverlay::FrameDamage(const QRect& ADeviceRect) {
  TState& s = *S;
  if (ADeviceRect.isEmpty()) return;
  // Each buffer collects its own changes, because each was last shown at a different commit. Empty
  // slots are left out: a new buffer starts out stale all over.
  for (TShmBuffer& b : s.Buffers) {
    if (b.Buffer) b.Stale += ADeviceRect;
  }
  // Kept apart from the buffers' regions: this one tells the compositor what differs from the
  // picture on screen, whichever buffer comes next.
  s.SinceCommit += ADeviceRect;
  s.Dirty = true;
  RedrawQueue();
}

// For input whose ink is not drawn yet: no damage is known, and Redraw lets FramePrepare draw just
// before the commit.
void TWaylandOverlay::FrameWanted() {
  S->DrawWanted = true;
  RedrawQueue();
}

void TWaylandOverlay::RedrawQueue() {
  TState& s = *S;
  // Called after events of all sorts, a release for example, so often there is nothing to do.
  if (!s.Dirty && !s.DrawWanted) return;
  // Within Redraw the damage of its own drawing goes into the commit it is making; a slot
  // waited for redraws when it comes.
  if (s.RedrawQueued || s.InRedraw || s.SlotTimer->isActive()) return;
  // One copy per turn of the event loop, after the view has composed everything it was asked.
  s.RedrawQueued = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        S->RedrawQueued = false;
        Redraw();
      },
      Qt::QueuedConnection);
}

void TWaylandOverlay::FrameDamageAll() {
  FrameDamage(QRect(QPoint(0, 0), DeviceSize()));
}

namespace {

bool ShmBufferMake(wl_shm* AShm, const QSize& ASize, int AStride, uint32_t AFormat,
                   TShmBuffer& AOut) {
  const int stride = AStride;
  // For 1920 x 1080 with a stride of 7680 this is 8,294,400 bytes.
  const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(ASize.height());
  const int fd = memfd_create("ynkora-overlay", MFD_CLOEXEC);
  // On the failures here and below AOut stays as it was, so the caller's entry is still empty and
  // can be tried again.
  if (fd < 0) return false;
  if (ftruncate(fd, static_cast<off_t>(bytes)) < 0) {
    close(fd);
    return false;
  }
  // Shared, so that the compositor sees what is written here later without a further request.
  void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) {
    close(fd);
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(AShm, fd, static_cast<int32_t>(bytes));
  AOut.Buffer = wl_shm_pool_create_buffer(pool, 0, ASize.width(), ASize.height(), stride, AFormat);
  // The buffer keeps the memory alive, so the pool can go at once; likewise the mapping and the
  // compositor no longer need our descriptor.
  wl_shm_pool_destroy(pool);
  close(fd);
  AOut.Data = static_cast<uint8_t*>(data);
  AOut.Bytes = bytes;
  AOut.Size = ASize;
  // Fresh memory is zero: transparent, and stale everywhere.
  AOut.Stale = QRegion(QRect(QPoint(0, 0), ASize));
  return true;
}

}  // namespace

// Either draws and commits now or arranges to be called again. It holds to the gap, lets the
// source draw, finds a free buffer, brings that up to date from the frame and commits it. If one
// of these steps has to wait, Dirty stays set and a later event redraws.
void TWaylandOverlay::Redraw() {
  TState& s = *S;
  if (!s.Dirty && !s.DrawWanted) return;
  const bool showing = s.Surface && !FSize.isEmpty() && FrameSource && s.Hidden == 0;
  if (showing && s.LastSlot.isValid()) {
    const qint64 since = s.LastSlot.nsecsElapsed();
    // If 2 ms have passed since the last slot, the timer is set for the remaining 4; the damage
    // stays recorded until then.
    if (since < kCommitGapNs) {
      if (!s.SlotTimer->isActive()) SlotWait(kCommitGapNs - since);
      return;
    }
  }
  // The gap is over although the timer has not fired yet. SlotCome stops it and reads waiting
  // input before it comes back here.
  if (s.SlotTimer->isActive()) return SlotCome();
  if (s.DrawWanted && FramePrepare) {
    // The source draws what input asked for now, so its ink goes into this commit.
    s.DrawWanted = false;
    // The gap counts from the start of the drawing, so a drawing that ends without a commit is
    // also held to the pace.
    s.LastSlot.start();
    s.InRedraw = true;
    FramePrepare();
    s.InRedraw = false;
  }
  // Cleared here as well for the case without a FramePrepare; otherwise RedrawQueue would queue
  // again with nothing to draw.
  s.DrawWanted = false;
  // Hidden content comes back when the last holder goes; without a frame callback for a few
  // commits the compositor shows nothing of the surface, and its frame callback redraws.
  if (!showing || !s.Dirty || s.CommitsAhead >= kCommitsPerFrame) return;
  const QSize device = DeviceSize();
  TShmBuffer* target = nullptr;
  for (TShmBuffer& b : s.Buffers) {
    // The first free entry is taken, so the third buffer is not made until the first two are both
    // with the compositor.
    if (b.Busy) continue;
    if (b.Buffer && b.Size != device) b.Destroy();
    if (!b.Buffer) {
      if (!ShmBufferMake(s.Shm, device, device.width() * 4, WL_SHM_FORMAT_ARGB8888, b)) continue;
      static const wl_buffer_listener l{&TWaylandOverlayCallbacks::BufferRelease};
      wl_buffer_add_listener(b.Buffer, &l, this);
    }
    target = &b;
    break;
  }
  if (!target) return;  // all with the compositor: a release redraws
  // The rows are copied as they are, so the frame must have four bytes a pixel in the layout of
  // the ARGB8888 buffer.
  const QImage& frame = FrameSource();
  const QRect bounds(QPoint(0, 0), device);
  const int stride = device.width() * 4;
  // Only the row spans that changed since this buffer was last shown.
  for (const QRect& r : target->Stale) {
    // Cut to the buffer, since the damage recorded may reach beyond it; without this the copy
    // would run past the mapping.
    const QRect d = r & bounds;
    if (d.isEmpty()) continue;
    for (int y = d.top(); y <= d.bottom(); ++y) {
      uint8_t* to = target->Data + static_cast<size_t>(y) * static_cast<size_t>(stride) +
                    static_cast<size_t>(d.left()) * 4;
      const size_t n = static_cast<size_t>(d.width()) * 4;
      if (y < frame.height() && d.left() < frame.width()) {
        // The frame may be smaller than the surface. With a frame 100 pixels wide and a span from
        // 90 to 109, ten pixels (40 bytes) are copied and the other ten become transparent.
        const size_t have = std::min(n, static_cast<size_t>(frame.width() - d.left()) * 4);
        std::memcpy(to, frame.constScanLine(y) + static_cast<size_t>(d.left()) * 4, have);
        std::memset(to + have, 0, n - have);
      } else {
        std::memset(to, 0, n);
      }
    }
  }
  // The compositor is told what changed since the last commit.
  if (s.DamageAll) {
    // After a configure, a change of scale or hidden content the compositor has another picture
    // than SinceCommit assumes, so the whole surface is named.
    wl_surface_damage_buffer(s.Surface, 0, 0, device.width(), device.height());
  } else {
    for (const QRect& r : s.SinceCommit) {
      wl_surface_damage_buffer(s.Surface, r.x(), r.y(), r.width(), r.height());
    }
  }
  s.DamageAll = false;
  s.SinceCommit = QRegion();
  wl_surface_attach(s.Surface, target->Buffer, 0, 0);
  // One callback is kept open at a time. It has to be asked for before the commit, since it
  // belongs to the state that the commit applies.
  if (!s.FrameCallback) {
    s.FrameCallback = wl_surface_frame(s.Surface);
    static const wl_callback_listener frameDone{&TWaylandOverlayCallbacks::FrameDone};
    wl_callback_add_listener(s.FrameCallback, &frameDone, this);
  }
  wl_surface_commit(s.Surface);
  target->Busy = true;
  // The buffer now equals the frame; from here on FrameDamage collects what it misses while others
  // are shown.
  target->Stale = QRegion();
  s.Dirty = false;
  s.LastSlot.start();
  ++s.CommitsAhead;
  ++FCommits;
  Flush();
  // Started even if nothing more is to be drawn: at the slot SlotCome finds nothing to commit and
  // switches the notifier on again.
  SlotWait(kCommitGapNs);
}

void TWaylandOverlay::InputRegionSet(const QRegion& ALogical) {
  TState& s = *S;
  // Remembered even without a surface, for SurfaceMake applies it to the next one. The commit
  // below attaches no buffer, so the picture on screen stays.
  s.Input = ALogical;
  s.InputAll = false;
  if (!s.Surface) return;
  InputRegionApply();
  wl_surface_commit(s.Surface);
  Flush();
}

void TWaylandOverlay::InputRegionAll() {
  TState& s = *S;
  s.InputAll = true;
  s.Input = QRegion();
  if (!s.Surface) return;
  InputRegionApply();
  wl_surface_commit(s.Surface);
  Flush();
}

void TWaylandOverlay::InputRegionApply() {
  TState& s = *S;
  if (s.InputAll && !FLowered) {
    // A null region means the whole surface takes input, which is different from an empty region,
    // through which all input passes.
    wl_surface_set_input_region(s.Surface, nullptr);
    return;
  }
  wl_region* region = wl_compositor_create_region(s.Compositor);
  // While lowered the region is left empty, so clicks go to what lies behind; the region asked for
  // is kept and returns when the overlay is raised.
  if (!FLowered) {
    for (const QRect& r : s.Input) wl_region_add(region, r.x(), r.y(), r.width(), r.height());
  }
  wl_surface_set_input_region(s.Surface, region);
  // The surface has taken over a copy of the region, so this object is no longer needed.
  wl_region_destroy(region);
}

void TWaylandOverlay::Lowered(bool AOn) {
  TState& s = *S;
  if (FLowered == AOn) return;
  // Set before the apply calls, which read it; without a surface it takes effect in SurfaceMake.
  FLowered = AOn;
  if (!s.Layer) return;
  // set_layer came with version 2; before it the surface stays where it is, without input.
  if (s.LayerShellVersion >= 2) {
    zwlr_layer_surface_v1_set_layer(
        s.Layer, AOn ? ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM : ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY);
  }
  // Both depend on FLowered: the keyboard is given up and the input region emptied, or both come
  // back. One commit applies them together with the layer.
  KeyboardInteractivityApply();
  InputRegionApply();
  wl_surface_commit(s.Surface);
  Flush();
}

namespace {

// The cursor theme's name for a Qt shape; the arrow for any other.
const char* CursorThemeName(Qt::CursorShape AShape) {
  switch (AShape) {
    case Qt::PointingHandCursor:
      return "hand2";
    case Qt::CrossCursor:
      return "crosshair";
    case Qt::IBeamCursor:
      return "xterm";
    case Qt::WaitCursor:
      return "watch";
    case Qt::SizeAllCursor:
      return "fleur";
    case Qt::ForbiddenCursor:
      return "crossed_circle";
    default:
      return "left_ptr";
  }
}

}  // namespace

void TWaylandOverlay::CursorSet(const QCursor& ACursor) {
  TState& s = *S;
  const Qt::CursorShape shape = ACursor.shape();
  if (shape == Qt::BitmapCursor) {
    const QPixmap pixmap = ACursor.pixmap();
    // An unchanged cursor costs nothing. A dirty one goes on, since it may have been set while the
    // pointer was elsewhere.
    if (!s.CursorDirty && s.CursorShape == shape && s.CursorKey == pixmap.cacheKey()) return;
    s.CursorKey = pixmap.cacheKey();
    s.CursorImage = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The hot spot is in the picture's pixels; the compositor takes it in surface pixels.
    const int k = qRound(pixmap.devicePixelRatio());
    // A buffer's sides must be multiples of its scale. A picture of 64 x 64 at ratio 2 gets scale
    // 2, and its hot spot (16, 16) becomes (8, 8); with a side of 65 the scale stays 1.
    const bool whole = k > 1 && s.CursorImage.width() % k == 0 && s.CursorImage.height() % k == 0;
    s.CursorScale = whole ? k : 1;
    s.CursorHot = ACursor.hotSpot() / s.CursorScale;
  } else {
    if (!s.CursorDirty && s.CursorShape == shape) return;
    s.CursorImage = QImage();
    s.CursorKey = 0;
  }
  s.CursorShape = shape;
  s.CursorDirty = true;
  CursorApply();
}

void TWaylandOverlay::CursorApply() {
  TState& s = *S;
  const bool pointerIn = s.Pointer && s.PointerIn;
  const bool tablet = s.Tablet && s.Tablet->InProximity();
  // When nothing is over the surface CursorDirty stays set, and PEnter or a tool coming near calls
  // this again.
  if (!(pointerIn || tablet) || !s.CursorDirty) return;
  s.CursorDirty = false;
  if (s.CursorShape == Qt::BlankCursor) {
    // A null surface hides the pointer.
    if (pointerIn) wl_pointer_set_cursor(s.Pointer, s.EnterSerial, nullptr, 0, 0);
    if (tablet) s.Tablet->CursorShow(nullptr, 1, QPoint(), QSize());
    Flush();
    return;
  }
  if (!s.CursorSurface) s.CursorSurface = wl_compositor_create_surface(s.Compositor);
  wl_buffer* buffer = nullptr;
  int scale = 1;
  QPoint hot;
  QSize size;
  if (s.CursorShape == Qt::BitmapCursor && !s.CursorImage.isNull()) {
    auto b = std::make_unique<TShmBuffer>();
    if (!ShmBufferMake(s.Shm, s.CursorImage.size(), s.CursorImage.width() * 4,
                       WL_SHM_FORMAT_ARGB8888, *b))
      return;
    const size_t row = static_cast<size_t>(s.CursorImage.width()) * 4;
    for (int y = 0; y < s.CursorImage.height(); ++y) {
      std::memcpy(b->Data + static_cast<size_t>(y) * row, s.CursorImage.constScanLine(y), row);
    }
    static const wl_buffer_listener l{&TWaylandOverlayCallbacks::CursorBufferRelease};
    wl_buffer_add_listener(b->Buffer, &l, this);
    buffer = b->Buffer;
    // Marked before it joins the list, so the clean-up at the end does not take it for a free one.
    b->Busy = true;
    scale = s.CursorScale;
    hot = s.CursorHot;
    size = s.CursorImage.size();
    s.CursorBuffers.push_back(std::move(b));
  } else {
    // The theme at the size the desktop asks for, in the output's pixels.
    const int themeScale = std::max(1, FScale);
    // The theme is loaded again only when the scale of the output has changed, as its pictures are
    // made for one pixel size.
    if (!s.CursorTheme || s.CursorThemeScale != themeScale) {
      if (s.CursorTheme) wl_cursor_theme_destroy(s.CursorTheme);
      bool ok = false;
      const int sized = qEnvironmentVariableIntValue("XCURSOR_SIZE", &ok);
      // A size of 32 at scale 2 loads pictures of 64 pixels; an unset or unusable value means 24.
      const int base = ok && sized > 0 ? sized : 24;
      const QByteArray theme = qgetenv("XCURSOR_THEME");
      s.CursorTheme = wl_cursor_theme_load(theme.isEmpty() ? nullptr : theme.constData(),
                                           base * themeScale, s.Shm);
      s.CursorThemeScale = themeScale;
    }
    wl_cursor* cursor =
        s.CursorTheme ? wl_cursor_theme_get_cursor(s.CursorTheme, CursorThemeName(s.CursorShape))
                      : nullptr;
    // A theme may lack the shape asked for; the arrow then stands in.
    if (!cursor && s.CursorTheme) cursor = wl_cursor_theme_get_cursor(s.CursorTheme, "left_ptr");
    if (!cursor || cursor->image_count == 0) return;
    // The first picture alone is used, so an animated cursor stands still.
    wl_cursor_image* image = cursor->images[0];
    // This buffer belongs to the theme. It is not in CursorBuffers and must not be destroyed here.
    buffer = wl_cursor_image_get_buffer(image);
    scale = themeScale;
    // The hot spot comes in picture pixels and is wanted in logical ones: 16 at scale 2 becomes 8.
    hot = QPoint(static_cast<int>(image->hotspot_x), static_cast<int>(image->hotspot_y)) / scale;
    size = QSize(static_cast<int>(image->width), static_cast<int>(image->height));
  }
  if (!buffer) return;
  wl_surface_set_buffer_scale(s.CursorSurface, scale);
  wl_surface_attach(s.CursorSurface, buffer, 0, 0);
  wl_surface_damage_buffer(s.CursorSurface, 0, 0, size.width(), size.height());
  wl_surface_commit(s.CursorSurface);
  // The pointer and the pen are set separately, since each may be over the surface without the
  // other.
  if (pointerIn) wl_pointer_set_cursor(s.Pointer, s.EnterSerial, s.CursorSurface, hot.x(), hot.y());
  if (tablet) s.Tablet->CursorShow(buffer, scale, hot, size);
  // Picture buffers no longer shown go now if the compositor gave them back, else at the release.
  auto& list = s.CursorBuffers;
  const wl_buffer* shown = buffer;
  // Keeps the buffer being shown and those the compositor still reads; CursorBufferRelease removes
  // the latter when they come back.
  list.erase(std::remove_if(list.begin(), list.end(),
                            [shown](const std::unique_ptr<TShmBuffer>& ABuffer) {
                              if (ABuffer->Buffer == shown || ABuffer->Busy) return false;
                              ABuffer->Destroy();
                              return true;
                            }),
             list.end());
  Flush();
}

void TWaylandOverlay::KeyboardInteractivitySet(bool AOn) {
  TState& s = *S;
  // Remembered for a surface made later; SurfaceMake applies it.
  s.KeyboardOn = AOn;
  if (!s.Layer) return;
  KeyboardInteractivityApply();
  wl_surface_commit(s.Surface);
  Flush();
}

void TWaylandOverlay::KeyboardInteractivityApply() {
  TState& s = *S;
  // On demand (version 4) lets the program beneath keep its keys until the overlay is
  // clicked; before version 4 the choice is exclusive or none.
  const uint32_t on = s.LayerShellVersion >= 4
                          ? uint32_t{ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_ON_DEMAND}
                          : uint32_t{ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE};
  zwlr_layer_surface_v1_set_keyboard_interactivity(
      s.Layer,
      s.KeyboardOn && !FLowered ? on : uint32_t{ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE});
}

// The content stays hidden as long as one of the returned holders lives. Two captures at once
// count 2, and the picture comes back when the second ends. Dropping the pointer is all a caller
// has to do.
std::shared_ptr<void> TWaylandOverlay::ContentHide() {
  if (++S->Hidden == 1) ClearShow();
  struct THolder {
    QPointer<TWaylandOverlay> Owner;
    ~THolder() {
      // A holder may outlive the overlay; the QPointer is null then and nothing is called.
      if (Owner) Owner->ContentHideEnd();
    }
  };
  auto holder = std::make_shared<THolder>();
  holder->Owner = this;
  return holder;
}

void TWaylandOverlay::ContentHideEnd() {
  TState& s = *S;
  // Holders other than the last just lower the count.
  if (s.Hidden == 0 || --s.Hidden > 0) return;
  // The buffer shown next holds the whole picture; the compositor is told so.
  s.DamageAll = true;
  // Changes made while hidden were recorded but not committed. Setting this also brings the
  // picture back when nothing changed at all.
  s.Dirty = true;
  Redraw();
}

// A transparent buffer: through the viewport one pixel per buffer scale is enough, without
// one it has the surface's device size (fresh memory is zero).
void TWaylandOverlay::ClearShow() {
  TState& s = *S;
  if (!s.Surface || FSize.isEmpty()) return;
  // The sides must fit the buffer scale: with a viewport and an integer scale of 2 the buffer is 2
  // x 2, with a fractional scale it is 1 x 1.
  const QSize want = !s.Viewport      ? DeviceSize()
                     : s.SurfaceScale ? QSize(1, 1)
                                      : QSize(FScale, FScale);
  if (s.Clear.Buffer && s.Clear.Size != want) s.Clear.Destroy();
  // Made once and kept. It is never written to, so it needs no release listener and can be
  // attached again at will.
  if (!s.Clear.Buffer &&
      !ShmBufferMake(s.Shm, want, want.width() * 4, WL_SHM_FORMAT_ARGB8888, s.Clear))
    return;
  if (s.Viewport) wp_viewport_set_destination(s.Viewport, FSize.width(), FSize.height());
  wl_surface_attach(s.Surface, s.Clear.Buffer, 0, 0);
  // The largest possible size covers the surface whatever its dimensions are.
  wl_surface_damage_buffer(s.Surface, 0, 0, std::numeric_limits<int32_t>::max(),
                           std::numeric_limits<int32_t>::max());
  wl_surface_commit(s.Surface);
  // The buffers shown before come back by their release.
  Flush();
}

void TWaylandOverlay::SplashShow(int AOutput, QSize ALogical,
                                 const std::function<QImage(qreal)>& APicture) {
  TState& s = *S;
  // A splash already shown is taken down first, so there is one at most.
  SplashHide();
  if (ALogical.isEmpty() || !APicture) return;
  if (AOutput < 0 || static_cast<size_t>(AOutput) >= s.Outputs.size()) AOutput = 0;
  const TOutputEntry* entry =
      s.Outputs.empty() ? nullptr : s.Outputs[static_cast<size_t>(AOutput)].get();
  s.SplashScale = entry ? std::max(1, entry->Info.Scale) : 1;
  // The picture is asked for at the output's scale, so that it has enough pixels when drawn in
  // device size.
  s.SplashPicture = APicture(s.SplashScale);
  s.SplashSurface = wl_compositor_create_surface(s.Compositor);
  s.SplashLayer = zwlr_layer_shell_v1_get_layer_surface(
      s.LayerShell, s.SplashSurface, entry ? entry->Output : nullptr,
      ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "ynkora-desktop-splash");
  static const zwlr_layer_surface_v1_listener layer{&TWaylandOverlayCallbacks::SplashConfigure,
                                                    &TWaylandOverlayCallbacks::SplashClosed};
  zwlr_layer_surface_v1_add_listener(s.SplashLayer, &layer, this);
  // Anchored to no edge: the compositor centres it on the output.
  zwlr_layer_surface_v1_set_size(s.SplashLayer, static_cast<uint32_t>(ALogical.width()),
                                 static_cast<uint32_t>(ALogical.height()));
  // The keys typed while it shows are the program's, as a window shown at start has them.
  zwlr_layer_surface_v1_set_keyboard_interactivity(
      s.SplashLayer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
  // An empty input region lets clicks pass through the splash to what lies behind it.
  wl_region* none = wl_compositor_create_region(s.Compositor);
  wl_surface_set_input_region(s.SplashSurface, none);
  wl_region_destroy(none);
  wl_surface_set_buffer_scale(s.SplashSurface, s.SplashScale);
  // As with the overlay, the first commit has no buffer; SplashConfigure brings the size and has
  // the picture drawn.
  wl_surface_commit(s.SplashSurface);
  Flush();
}

void TWaylandOverlay::SplashDraw(QSize ALogical) {
  TState& s = *S;
  if (!s.SplashSurface || ALogical.isEmpty()) return;
  // The compositor's size times the scale: 400 x 300 at scale 2 gives a buffer of 800 x 600.
  const QSize device = ALogical * s.SplashScale;
  // Another configure of the same size draws into the buffer already there.
  if (s.SplashBuffer.Size != device) {
    s.SplashBuffer.Destroy();
    if (!ShmBufferMake(s.Shm, device, device.width() * 4, WL_SHM_FORMAT_ARGB8888, s.SplashBuffer))
      return;
    static const wl_buffer_listener l{&TWaylandOverlayCallbacks::SplashRelease};
    wl_buffer_add_listener(s.SplashBuffer.Buffer, &l, this);
  }
  // The image lies directly on the shared memory, so painting fills the buffer without a copy. The
  // painter's block ends before the attach, so the drawing is complete by then.
  QImage into(s.SplashBuffer.Data, device.width(), device.height(),
              static_cast<qsizetype>(device.width()) * 4, QImage::Format_ARGB32_Premultiplied);
  into.fill(Qt::transparent);
  {
    QPainter p(&into);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(into.rect(), s.SplashPicture);
  }
  wl_surface_attach(s.SplashSurface, s.SplashBuffer.Buffer, 0, 0);
  wl_surface_damage_buffer(s.SplashSurface, 0, 0, device.width(), device.height());
  wl_surface_commit(s.SplashSurface);
  Flush();
}

// Can be called with no splash shown, as SplashShow and the destructor do: the steps find nothing
// to free then.
void TWaylandOverlay::SplashHide() {
  TState& s = *S;
  KeyboardLost(s.SplashSurface);
  s.SplashBuffer.Destroy();
  if (s.SplashLayer) zwlr_layer_surface_v1_destroy(s.SplashLayer);
  if (s.SplashSurface) wl_surface_destroy(s.SplashSurface);
  s.SplashLayer = nullptr;
  s.SplashSurface = nullptr;
  s.SplashPicture = QImage();
  Flush();
}

bool TWaylandOverlay::SplashShown() const {
  return S->SplashLayer != nullptr;
}

bool TWaylandOverlay::CaptureOffered() const {
  return S->Screencopy != nullptr;
}

void TWaylandOverlay::CaptureOutput(int AOutput, std::function<void(QImage)> ADone) {
  TState& s = *S;
  // Answered with a null image from the event loop, so ADone is not called from within this
  // function even when no capture can be made.
  if (!s.Screencopy || AOutput < 0 || static_cast<size_t>(AOutput) >= s.Outputs.size()) {
    QMetaObject::invokeMethod(
        this, [done = std::move(ADone)] { done(QImage()); }, Qt::QueuedConnection);
    return;
  }
  auto capture = std::make_unique<TCapture>();
  capture->Owner = this;
  capture->Id = s.NextCapture++;
  capture->Done = std::move(ADone);
  // The overlay's own pixels stay out: the requests are handled in order, so the frame copied
  // is one composed after the surface went clear.
  capture->Hidden = ContentHide();
  // The 0 leaves the mouse pointer out of the picture.
  capture->Frame = zwlr_screencopy_manager_v1_capture_output(
      s.Screencopy, 0, s.Outputs[static_cast<size_t>(AOutput)]->Output);
  static const zwlr_screencopy_frame_v1_listener l{
      &TWaylandOverlayCallbacks::CBuffer,    &TWaylandOverlayCallbacks::CFlags,
      &TWaylandOverlayCallbacks::CReady,     &TWaylandOverlayCallbacks::CFailed,
      &TWaylandOverlayCallbacks::CDamage,    &TWaylandOverlayCallbacks::CDmabuf,
      &TWaylandOverlayCallbacks::CBufferDone};
  zwlr_screencopy_frame_v1_add_listener(capture->Frame, &l, capture.get());
  // Taken before the move below, after which the local pointer is null.
  const uint64_t id = capture->Id;
  s.Captures.push_back(std::move(capture));
  Flush();
  // A capture that has finished by then is no longer in the list, so the timer does nothing.
  QTimer::singleShot(kCaptureTimeoutMs, this, [this, id] {
    for (const auto& c : S->Captures) {
      if (c->Id == id) return CaptureFinish(c.get(), QImage());
    }
  });
}

// Success, failure and timeout all end here. The capture is taken out of the list first, so a
// second call for it finds nothing and Done is called once.
void TWaylandOverlay::CaptureFinish(TCapture* ACapture, QImage AImage) {
  auto& list = S->Captures;
  const auto it = std::find_if(list.begin(), list.end(),
                               [ACapture](const auto& AEntry) { return AEntry.get() == ACapture; });
  if (it == list.end()) return;
  std::unique_ptr<TCapture> capture = std::move(*it);
  list.erase(it);
  // With the frame destroyed no further event can arrive for the capture, whose memory goes at the
  // end of this function.
  if (capture->Frame) zwlr_screencopy_frame_v1_destroy(capture->Frame);
  capture->Buffer.Destroy();
  // Lets the overlay's picture come back, unless another holder still keeps it hidden.
  capture->Hidden.reset();
  Flush();
  // From the event loop: the caller's code runs outside the connection's dispatch.
  QMetaObject::invokeMethod(
      this,
      [done = std::move(capture->Done), image = std::move(AImage)]() mutable {
        done(std::move(image));
      },
      Qt::QueuedConnection);
}
