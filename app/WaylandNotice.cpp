/*
 * Composes the notice that tells a Wayland user how the program behaves on this desktop, and
 * remembers which notices were dismissed. WaylandNoticeText picks one paragraph per topic from the
 * facts it is given and does no probing itself. NoticeDismissed and NoticeDismiss share a small
 * text file in the given folder, one notice name per line, both reading it through StateRead.
 */
#include "app/WaylandNotice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

QString Tr(const char* AText) {
  return QCoreApplication::translate("TWaylandNotice", AText);
}

QString StateFile(const QString& AFolder) {
  return QDir(AFolder).filePath(QStringLiteral("notices"));
}

// A missing or unreadable file gives an empty list, as if nothing had been dismissed. Skipping
// empty parts drops the one after the final newline: "a\nb\n" reads back as a and b.
QStringList StateRead(const QString& AFolder) {
  QFile f(StateFile(AFolder));
  // A few names; anything larger is not ours.
  if (!f.open(QIODevice::ReadOnly) || f.size() > 4096) return {};
  return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

// The paragraphs come in a fixed order: session, clicks, keyboard, screen capture, mode key. They
// are joined by blank lines at the end.
QString WaylandNoticeText(const TWaylandFacts& AFacts) {
  QStringList parts;
  if (AFacts.NativeOverlay)
    parts << Tr("This is a Wayland session (%1). Ynkora Desktop draws on the desktop's overlay "
                "layer; its dialogs run through XWayland.")
                 .arg(AFacts.DesktopName);
  else
    parts << Tr("This is a Wayland session (%1). Ynkora Desktop runs here through XWayland, as "
                "an X11 program.")
                 .arg(AFacts.DesktopName);
  if (AFacts.ClickThrough)
    parts << Tr("In cursor mode, clicks pass through the drawing to the programs beneath.");
  else
    parts << Tr(
        "This desktop does not let clicks pass through an XWayland window, so cursor "
        "mode takes the drawing off the screen: the ink and the toolbar hide in cursor "
        "mode and come back with the drawing mode, and every click reaches the desktop.");
  if (AFacts.NativeOverlay)
    parts << Tr(
        "In a drawing mode the drawing takes the keyboard once it is clicked; in cursor mode "
        "the programs beneath keep it.");
  else
    parts << Tr(
        "In a drawing mode the drawing holds the keyboard, so the drawing keys reach it "
        "also when a native Wayland program had the keyboard before.");
  // The compositor's copy is described in preference to the portal when both are there; the advice
  // to install a portal appears only when neither is.
  if (AFacts.ScreenCopy)
    parts << Tr(
        "Zoom and saves over the desktop take the desktop from the compositor's copy of "
        "the screen.");
  else if (AFacts.ScreenshotPortal)
    parts << Tr(
        "Zoom and saves over the desktop capture it through the desktop's screenshot "
        "portal.");
  else
    parts << Tr(
        "This desktop offers no screenshot portal, so zoom and saves over the desktop "
        "show black beneath the drawing. Install xdg-desktop-portal with the backend of "
        "this desktop (on sway and Hyprland: xdg-desktop-portal-wlr together with "
        "xdg-desktop-portal-gtk).");
  // The fallback words stand in the sentences wherever the key's name would, so they must read
  // well in both branches below.
  const QString key = AFacts.ModeKeyName.isEmpty() ? Tr("the mode key") : AFacts.ModeKeyName;
  if (AFacts.ShortcutPortal) {
    parts << Tr("The mode shortcut %1 is bound through the desktop's shortcut portal and works "
                "from every program; the desktop may ask you to confirm it or choose another "
                "key.")
                 .arg(key);
  } else {
    // Both variants need the same two places, %1 for the key and %2 for the command. The
    // two-argument arg() fills them in one pass, so a percent sign inside the command is not taken
    // for a place.
    QString how =
        Tr(AFacts.NativeOverlay
               ? "Ynkora Desktop sees %1 only while the drawing or a program of XWayland has "
                 "the keyboard. To switch modes from anywhere, bind a key in the desktop to the "
                 "command %2"
               : "Ynkora Desktop sees %1 only while a program of XWayland has the keyboard. "
                 "To switch modes from anywhere, bind a key in the desktop to the command %2")
            .arg(key, AFacts.ToggleCommand.isEmpty() ? QStringLiteral("ynkora-desktop --toggle")
                                                     : AFacts.ToggleCommand);
    // A key bound in the desktop is taken from every program: the plain mode keys (ESC, F1 to
    // F12) are for the program to watch, not to take; a combination is bound instead.
    const bool combination = AFacts.ModeShortcut != 0;
    // ModeShortcut 0 means no combination is set; the configuration line then shows
    // ExampleShortcut, and the remark added below tells the user why it differs from the mode key.
    const int bound = combination ? AFacts.ModeShortcut : ExampleShortcut;
    const QString line = DesktopConfigLine(AFacts.Kind, bound, AFacts.ToggleCommand);
    if (!combination)
      how += Tr(" (the desktop takes the key from every program, so choose a key combination "
                "such as Ctrl+Alt+Y rather than %1)")
                 .arg(key);
    // Tested before the line, so GNOME users are sent to Setup or Settings even if
    // DesktopConfigLine returned something. Elsewhere an empty line leads to the general hint.
    if (AFacts.Kind == TDesktopKind::Gnome)
      how +=
          Tr(": Setup does it for you with the shortcut beside Mode Key (\"Bind in the "
             "desktop\"), or add it as a custom shortcut in Settings, Keyboard.");
    else if (!line.isEmpty())
      how += Tr(", with this line in the desktop's configuration:\n%1").arg(line);
    else
      how += Tr(", in the desktop's keyboard settings.");
    // Added last, after the ending for this desktop has been appended to the sentence.
    parts << how;
  }
  return parts.join(QStringLiteral("\n\n"));
}

// Matches whole names exactly, including case.
bool NoticeDismissed(const QString& AFolder, const QString& AName) {
  return StateRead(AFolder).contains(AName);
}

// Returns true when the name is on file afterwards, false when the folder or file could not be
// written. Other names already read are kept, in their order.
bool NoticeDismiss(const QString& AFolder, const QString& AName) {
  QStringList names = StateRead(AFolder);
  // A repeated dismissal succeeds without touching the disk, so names are not doubled.
  if (names.contains(AName)) return true;
  names << AName;
  if (!QDir().mkpath(AFolder)) return false;
  // QSaveFile writes to a temporary file and replaces the old one only in commit(), so a failure
  // midway leaves the earlier list intact.
  QSaveFile f(StateFile(AFolder));
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write((names.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
  // Also returns false if the write before it failed, which is why that result is not tested
  // separately.
  return f.commit();
}
