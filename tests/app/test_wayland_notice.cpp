// The notice in a Wayland session: what it says on each kind of desktop, and the state file
// that keeps it from showing again.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QKeyCombination>
#include <QTemporaryDir>

#include "app/WaylandNotice.h"

namespace {

// Builds the starting facts that the cases below copy and vary. Only the kind, the two names and
// the toggle command are set; the other fields keep the defaults of TWaylandFacts, so changing a
// default there also changes what these expectations test.
TWaylandFacts Sway() {
  TWaylandFacts f;
  f.Kind = TDesktopKind::Sway;
  f.DesktopName = QStringLiteral("sway");
  f.ModeKeyName = QStringLiteral("ESC");
  f.ToggleCommand = QStringLiteral("/usr/bin/ynkora-desktop --toggle");
  return f;
}

TEST(WaylandNotice, SaysWhatWorksOnTheDesktop) {
  const QString sway = WaylandNoticeText(Sway());
  for (const char* said :
       {"Wayland session (sway)", "through XWayland",
        "cursor mode takes the drawing off the screen", "drawing keys reach it",
        "no screenshot portal", "xdg-desktop-portal-wlr",
        "sees ESC only while a program of XWayland has the keyboard", "rather than ESC",
        "bindsym Ctrl+Mod1+y exec /usr/bin/ynkora-desktop --toggle"})
    EXPECT_TRUE(sway.contains(QString::fromUtf8(said))) << said << "\n" << sway.toStdString();
  // Sway() leaves ClickThrough unset, so the text must describe cursor mode as taking the drawing
  // off the screen. The two descriptions exclude each other, and the GNOME case checks the
  // reverse.
  EXPECT_FALSE(sway.contains(QStringLiteral("clicks pass through the drawing")));

  TWaylandFacts gnome = Sway();
  gnome.Kind = TDesktopKind::Gnome;
  gnome.DesktopName = QStringLiteral("GNOME");
  gnome.ClickThrough = true;
  gnome.ScreenshotPortal = true;
  gnome.ModeShortcut =
      QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_M).toCombined();
  // The readable name is a field separate from the combined key code in ModeShortcut, so the two
  // have to be changed together for the text to agree with the binding.
  gnome.ModeKeyName = QStringLiteral("Ctrl+Alt+M");
  const QString g = WaylandNoticeText(gnome);
  for (const char* said : {"clicks pass through the drawing", "screenshot portal.",
                           "Bind in the desktop", "sees Ctrl+Alt+M only"})
    EXPECT_TRUE(g.contains(QString::fromUtf8(said))) << said << "\n" << g.toStdString();
  EXPECT_FALSE(g.contains(QStringLiteral("off the screen")));
  EXPECT_FALSE(g.contains(QStringLiteral("bindsym")));

  // Copied from the GNOME facts, so the toggle command is still set. The missing "--toggle" below
  // therefore comes from the shortcut portal doing the binding, not from an empty command.
  TWaylandFacts kde = gnome;
  kde.Kind = TDesktopKind::Kde;
  kde.ShortcutPortal = true;
  const QString k = WaylandNoticeText(kde);
  EXPECT_TRUE(
      k.contains(QStringLiteral("Ctrl+Alt+M is bound through the desktop's shortcut portal")));
  EXPECT_FALSE(k.contains(QStringLiteral("--toggle")));

  // The native overlay: no word of running through XWayland or of a missing portal when the
  // compositor copies the screen.
  TWaylandFacts native = Sway();
  native.NativeOverlay = true;
  native.ClickThrough = true;
  native.ScreenCopy = true;
  const QString n = WaylandNoticeText(native);
  for (const char* said :
       {"draws on the desktop's overlay layer", "takes the keyboard once it is clicked",
        "compositor's copy of the screen", "while the drawing or a program of XWayland",
        "clicks pass through the drawing", "bindsym Ctrl+Mod1+y"})
    EXPECT_TRUE(n.contains(QString::fromUtf8(said))) << said << "\n" << n.toStdString();
  // The bare word "portal" rules out every mention of one, including the package name that plain
  // Sway is told about, although ScreenshotPortal is still unset here.
  for (const char* unsaid : {"runs here through XWayland", "portal", "drawing keys reach it"})
    EXPECT_FALSE(n.contains(QString::fromUtf8(unsaid))) << unsaid << "\n" << n.toStdString();

  TWaylandFacts hypr = Sway();
  hypr.Kind = TDesktopKind::Hyprland;
  hypr.ModeShortcut = gnome.ModeShortcut;
  EXPECT_TRUE(WaylandNoticeText(hypr).contains(
      QStringLiteral("bind = CTRL ALT, m, exec, /usr/bin/ynkora-desktop --toggle")));
}

TEST(WaylandNotice, DismissedOnceKeptInTheStateFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.filePath(QStringLiteral("state/ynkora-desktop"));
  const QString name = QString::fromLatin1(WaylandNoticeName);
  // Neither level of "state/ynkora-desktop" exists yet. Asking must answer false rather than fail,
  // and the first dismissal has to create the folders.
  EXPECT_FALSE(NoticeDismissed(folder, name));
  ASSERT_TRUE(NoticeDismiss(folder, name));
  EXPECT_TRUE(NoticeDismissed(folder, name));
  EXPECT_FALSE(NoticeDismissed(folder, QStringLiteral("other")));
  ASSERT_TRUE(NoticeDismiss(folder, QStringLiteral("other")));
  ASSERT_TRUE(NoticeDismiss(folder, name));  // twice is once
  QFile f(QDir(folder).filePath(QStringLiteral("notices")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // One name per line, in the order of first dismissal: the second dismissal of "wayland" neither
  // adds a line nor moves the name behind "other".
  EXPECT_EQ(f.readAll(), QByteArray("wayland\nother\n"));
  // The same QFile is opened again for writing below, which needs it closed first; WriteOnly then
  // truncates the two lines just read.
  f.close();
  // A file that is not ours (too large) dismisses nothing.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(8192, 'w'));
  f.close();
  EXPECT_FALSE(NoticeDismissed(folder, name));
}

}  // namespace
