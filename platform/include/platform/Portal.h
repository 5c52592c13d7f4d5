// The desktop portal (xdg-desktop-portal on the session bus): the desktop capture through its
// Screenshot interface, and a global shortcut through its GlobalShortcuts interface, for
// Wayland desktops where the X server sees neither the screen nor the keys of native programs.
//
// Portal requests answer late: the call returns a Request object, whose Response signal
// carries the outcome once the desktop has it (after asking the user, where it asks). The
// callbacks here run on the GUI thread, once per request. GUI thread only.
#pragma once

#include <QImage>
#include <QString>
#include <QUrl>
#include <functional>

// How a portal request ended.
enum class TPortalOutcome {
  Done,     // the desktop carried it out
  Refused,  // the user (or the desktop's policy) said no
  Failed,   // no portal, no backend for the interface, an error, or no answer in time
};

struct TPortalShot {
  TPortalOutcome Outcome = TPortalOutcome::Failed;
  QImage Image;     // the whole desktop, opaque ARGB32 premultiplied; null unless Done
  QString Problem;  // why not, for a message; empty when Done
};

// True when the session bus has a portal offering org.freedesktop.portal.Screenshot (asks the
// bus each time, without starting anything).
bool PortalScreenshotOffered();

// Asks the portal for a non-interactive screenshot of the whole desktop. ADone gets the
// decoded picture, or why there is none. When the desktop asks the user for permission,
// ADone waits for the answer (at most ATimeoutMs, then Failed).
void PortalScreenshot(std::function<void(TPortalShot)> ADone, int ATimeoutMs = 120000);

// The same, waiting for the answer with the event loop running (user input excluded).
TPortalShot PortalScreenshotWait(int ATimeoutMs = 120000);

// Reads the picture a portal answered with. The answer is outside input: only a file: URL
// naming a regular file (not a symbolic link) owned by this user, at most AMaxBytes large,
// inside one of the folders where portals write screenshots (the temporary folder, /tmp,
// $XDG_RUNTIME_DIR, the user's pictures and cache folders) is read; the picture is decoded
// with an allocation limit and made opaque. Problem names what was wrong otherwise.
TPortalShot PortalPictureRead(const QUrl& AUrl, qint64 AMaxBytes = 256LL * 1024 * 1024);

// A global shortcut bound through org.freedesktop.portal.GlobalShortcuts.
enum class TPortalShortcutState {
  Asking,   // the session is being set up, or the user is being asked
  Bound,    // every press calls the callback
  Refused,  // the user or the desktop declined
  Failed,   // no portal with the interface, or an error (Problem says which)
};

// True when the session bus has a portal offering org.freedesktop.portal.GlobalShortcuts.
bool PortalShortcutsOffered();

// Binds one shortcut: opens a GlobalShortcuts session, asks the desktop to bind AShortcut (a Qt
// key combination, QKeyCombination::toCombined(); sent as its XDG trigger text, e.g.
// "CTRL+SHIFT+t", as the preferred trigger, which the desktop may change) under the id
// AId with the description ADescription, and calls AOnPress at each activation. AOnState
// reports the state as it changes (with a message when Refused or Failed). Replaces the
// binding made before; AShortcut 0 only closes the session.
void PortalShortcutBind(const QString& AId, const QString& ADescription, int AShortcut,
                        std::function<void()> AOnPress,
                        std::function<void(TPortalShortcutState, const QString&)> AOnState);

// Closes the session of PortalShortcutBind, if any.
void PortalShortcutRelease();

// The XDG shortcut trigger text of a Qt key combination ("CTRL+ALT+Delete", "F5",
// "Escape"), as the GlobalShortcuts portal takes it; empty for 0.
QString PortalTriggerText(int AShortcut);
