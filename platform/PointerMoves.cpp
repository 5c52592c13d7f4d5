#include "platform/PointerMoves.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <cstring>

#include "X11Connection.h"

// X11 last: its macros (None, Bool, Status) break Qt headers.
#include <X11/Xlib.h>
#include <X11/extensions/XI2proto.h>
#include <xcb/xcb.h>

namespace {

// The XInput extension's opcode on Qt's connection, -1 when it has none.
int XiOpcode() {
  static int opcode = [] {
    Display* qt = YnkX11::QtDisplay();
    int op = 0;
    int eventBase = 0;
    int errorBase = 0;
    if (qt == nullptr || XQueryExtension(qt, "XInputExtension", &op, &eventBase, &errorBase) == 0)
      return -1;
    return op;
  }();
  return opcode;
}

}  // namespace

struct TPointerMoves::TImpl : public QAbstractNativeEventFilter {
  std::function<void()> OnMoves;
  int Opcode = -1;
  uint32_t Window = 0;
  bool Installed = false;
  std::vector<TMove> Moves;

  ~TImpl() override = default;

  // Qt hands every event it reads from the server here first; a move taken goes no further.
  bool nativeEventFilter(const QByteArray& AType, void* AMessage, qintptr*) override {
    if (Window == 0 || AType != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(AMessage);
    const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(e);
    if ((e->response_type & 0x7f) != XCB_GE_GENERIC || ge->extension != Opcode) return false;
    if (ge->length * 4 + 32 < sizeof(xXIDeviceEvent)) return false;
    // xcb moves a generic event's data after its first 32 bytes on by 4 (full_sequence): the
    // wire layout back, in a copy.
    xXIDeviceEvent xi{};
    std::memcpy(&xi, e, 32);
    std::memcpy(reinterpret_cast<char*>(&xi) + 32, reinterpret_cast<const char*>(e) + 36,
                sizeof(xXIDeviceEvent) - 32);
    // A master pointer's event (a slave's copy names itself as its source, and Qt skips it).
    if (xi.event != Window || xi.deviceid == xi.sourceid) return false;
    // The moves after a release are no longer the drag's, though Qt delivers the release later.
    if (xi.evtype == XI_ButtonRelease) Window = 0;
    if (xi.evtype != XI_Motion) return false;
    const bool first = Moves.empty();
    Moves.push_back(TMove{static_cast<double>(xi.event_x) / 65536.0,
                          static_cast<double>(xi.event_y) / 65536.0, xi.time});
    if (first && OnMoves) OnMoves();
    return true;
  }
};

TPointerMoves::TPointerMoves(std::function<void()> AOnMoves) : F(std::make_unique<TImpl>()) {
  F->OnMoves = std::move(AOnMoves);
}

TPointerMoves::~TPointerMoves() {
  if (F->Installed && QCoreApplication::instance() != nullptr)
    QCoreApplication::instance()->removeNativeEventFilter(F.get());
}

bool TPointerMoves::Begin(WId AWindow) {
  F->Moves.clear();
  F->Window = 0;
  if (AWindow == 0 || XiOpcode() < 0) return false;
  if (!F->Installed) {
    QCoreApplication::instance()->installNativeEventFilter(F.get());
    F->Installed = true;
  }
  F->Opcode = XiOpcode();
  F->Window = static_cast<uint32_t>(AWindow);
  return true;
}

void TPointerMoves::End() {
  F->Window = 0;
  F->Moves.clear();
}

std::vector<TPointerMoves::TMove> TPointerMoves::Take() {
  std::vector<TMove> moves;
  moves.swap(F->Moves);
  return moves;
}
