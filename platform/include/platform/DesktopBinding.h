// The mode key bound in the desktop itself, for Wayland desktops whose keys the program does
// not see: a keyboard shortcut of the desktop that runs "ynkora-desktop --toggle". On GNOME
// as a custom keybinding of its settings daemon (written with the gsettings tool, undone the
// same way); elsewhere as a configuration line for the user to add.
#pragma once

#include <QString>
#include <optional>

enum class TDesktopKind { Gnome, Kde, Sway, Hyprland, Other };

// The desktop of this session, from XDG_CURRENT_DESKTOP.
TDesktopKind DesktopKindGet();
// Its name for messages: "GNOME", "KDE Plasma", "sway", "Hyprland", or the desktop's own name.
QString DesktopKindName(TDesktopKind AKind);

// AText quoted for a POSIX shell and for GLib's command-line parser: as it is when it holds
// only letters, digits and "_./+-,:=@%", otherwise in single quotes (a quote inside becomes
// '\''). Pure function.
QString ShellQuote(const QString& AText);

// The command a desktop binding runs: AProgram (this program's absolute path when empty, as
// the system reports it, not as it was started) quoted, then "--toggle". Empty when the path
// is not absolute, not an executable file, or holds control characters (nothing safe to
// write).
QString ToggleCommand(const QString& AProgram = QString());

// The GTK accelerator of a Qt key combination: "<Control><Shift>t", "Escape", "<Alt>F5";
// empty when the key has no name. Pure function.
QString GtkAccelerator(int AShortcut);

// The line to add to the desktop's configuration for AShortcut running ACommand: sway's
// "bindsym Ctrl+Shift+t exec …", Hyprland's "bind = CTRL SHIFT, t, exec, …"; empty for the
// other desktops. Pure function.
QString DesktopConfigLine(TDesktopKind AKind, int AShortcut, const QString& ACommand);

// ---- GNOME's custom keybinding ----

// The settings path of the program's own custom keybinding.
inline constexpr const char* GnomeBindingPath =
    "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/ynkora-desktop/";

// True when the gsettings tool and the schema of the custom keybindings are installed.
bool GnomeBindingAvailable();

// Adds (or updates) the program's custom keybinding: AShortcut runs ACommand. The other
// custom keybindings stay as they are. The error text when gsettings failed, else nothing.
std::optional<QString> GnomeBindingSet(int AShortcut, const QString& ACommand);

// Removes the program's custom keybinding (from the list and its keys reset). The error text
// when gsettings failed, else nothing.
std::optional<QString> GnomeBindingRemove();

// The accelerator of the program's custom keybinding, when the list holds it.
std::optional<QString> GnomeBindingGet();
