// The notice at start in a Wayland session: which path runs, what works on this desktop and
// what does not, and how to bind the mode key. Shown once until the user asks not to see it
// again, which is kept in a small state file beside the journal (not in Setup.ini).
#pragma once

#include <QString>

#include "platform/DesktopBinding.h"

// What the notice tells, read from the session and the settings.
struct TWaylandFacts {
  TDesktopKind Kind = TDesktopKind::Other;
  QString DesktopName;         // "sway", "GNOME"
  bool ClickThrough = false;   // clicks pass through the drawing in cursor mode
  bool NativeOverlay = false;  // drawn on a layer-shell surface of our own, not through XWayland
  bool ScreenCopy = false;     // the compositor copies the screen for us (no portal needed)
  bool ScreenshotPortal = false;
  bool ShortcutPortal = false;
  QString ModeKeyName;    // the mode shortcut or mode key as the user sees it; empty: none
  int ModeShortcut = 0;   // the mode shortcut (a Qt key combination); 0: only a mode key
  QString ToggleCommand;  // what a desktop binding runs; empty when none can be written
};

// The notice's text. Pure function.
QString WaylandNoticeText(const TWaylandFacts& AFacts);

// The state file: "notices" in AFolder, one dismissed notice name a line.
bool NoticeDismissed(const QString& AFolder, const QString& AName);
// Adds AName to it (the folder is made when missing); false when it cannot be written.
bool NoticeDismiss(const QString& AFolder, const QString& AName);

inline constexpr const char* WaylandNoticeName = "wayland";

// The combination the notice proposes for a desktop binding when only a mode key is set.
inline constexpr int ExampleShortcut =
    static_cast<int>(Qt::ControlModifier | Qt::AltModifier) | static_cast<int>(Qt::Key_Y);
