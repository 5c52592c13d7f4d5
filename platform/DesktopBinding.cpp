// The desktop's own shortcut for the mode key: GNOME through gsettings, others as a line.
#include "platform/DesktopBinding.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyCombination>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include "platform/KeyGrab.h"

namespace {

// Ties a key of the desktop to a command that starts this program with --toggle. DesktopKindGet
// tells which desktop runs; ToggleCommand builds the command, which then goes either to
// GnomeBindingSet, which writes it through the gsettings tool, or to DesktopConfigLine, which
// returns a line of text for sway or Hyprland. The Gnome functions run gsettings as a child
// process and block until it ends. GNOME keeps a list of binding paths in one schema and the name,
// command and keys of each path in a relocatable one, so both places have to be kept in step.
const QString kSchema = QStringLiteral("org.gnome.settings-daemon.plugins.media-keys");
const QString kListKey = QStringLiteral("custom-keybindings");
// The trailing colon is part of the gsettings syntax for a relocatable schema: the settings path
// is appended directly after it.
const QString kRelocatable =
    QStringLiteral("org.gnome.settings-daemon.plugins.media-keys.custom-keybinding:");

struct TRun {
  bool Ok = false;
  QString Output;
  QString Error;
};

// Runs gsettings with AArgs as its arguments (no shell in between).
TRun Gsettings(const QStringList& AArgs) {
  TRun run;
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
  if (tool.isEmpty()) {
    run.Error = QStringLiteral("the gsettings tool is not installed");
    return run;
  }
  QProcess p;
  p.start(tool, AArgs);
  // Blocks the calling thread for up to 10 seconds, plus one more after the kill so that the child
  // is gone before QProcess is destroyed. A tool that could not be started also ends up here.
  if (!p.waitForFinished(10000)) {
    p.kill();
    p.waitForFinished(1000);
    run.Error = QStringLiteral("gsettings did not answer");
    return run;
  }
  run.Output = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  // Both tests are needed, because the exit code means nothing after a crash. On failure Error is
  // never left empty, so callers can show it as it is.
  run.Ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  if (!run.Ok) {
    run.Error = QString::fromUtf8(p.readAllStandardError()).trimmed();
    if (run.Error.isEmpty()) run.Error = QStringLiteral("gsettings failed");
  }
  return run;
}

// A GVariant text literal of a string: double quotes, with backslash and quote escaped.
QString VariantString(const QString& AText) {
  QString out = AText;
  // Backslashes go first; the other way round, those added before the quotes would be doubled. The
  // text a"b\c becomes "a\"b\\c".
  out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  out.replace(QLatin1Char('"'), QStringLiteral("\\\""));
  return QLatin1Char('"') + out + QLatin1Char('"');
}

// The strings of a GVariant text array of settings paths ("@as []", "['/a/', '/b/']").
// Paths hold no quotes.
QStringList VariantPaths(const QString& AText) {
  QStringList paths;
  static const QRegularExpression item(QStringLiteral("['\"]([^'\"]*)['\"]"));
  for (auto it = item.globalMatch(AText); it.hasNext();) paths << it.next().captured(1);
  return paths;
}

QString VariantArray(const QStringList& APaths) {
  QStringList items;
  for (const QString& p : APaths) items << VariantString(p);
  return QStringLiteral("[") + items.join(QStringLiteral(", ")) + QStringLiteral("]");
}

std::optional<QStringList> ListGet(QString* AError) {
  const TRun run = Gsettings({QStringLiteral("get"), kSchema, kListKey});
  // AError is written on failure only and must not be null. An empty list is a success and differs
  // from the empty optional.
  if (!run.Ok) {
    *AError = run.Error;
    return std::nullopt;
  }
  return VariantPaths(run.Output);
}

}  // namespace

TDesktopKind DesktopKindGet() {
  const QStringList desktops =
      qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower().split(QLatin1Char(':'));
  if (desktops.contains(QLatin1String("gnome"))) return TDesktopKind::Gnome;
  if (desktops.contains(QLatin1String("kde"))) return TDesktopKind::Kde;
  if (desktops.contains(QLatin1String("sway"))) return TDesktopKind::Sway;
  if (desktops.contains(QLatin1String("hyprland"))) return TDesktopKind::Hyprland;
  return TDesktopKind::Other;
}

QString DesktopKindName(TDesktopKind AKind) {
  switch (AKind) {
    case TDesktopKind::Gnome:
      return QStringLiteral("GNOME");
    case TDesktopKind::Kde:
      return QStringLiteral("KDE Plasma");
    case TDesktopKind::Sway:
      return QStringLiteral("sway");
    case TDesktopKind::Hyprland:
      return QStringLiteral("Hyprland");
    case TDesktopKind::Other:
      break;
  }
  // Only the first name is shown, in its own case: "XFCE:GTK" gives "XFCE".
  const QString named = qEnvironmentVariable("XDG_CURRENT_DESKTOP").section(QLatin1Char(':'), 0, 0);
  return named.isEmpty() ? QStringLiteral("this desktop") : named;
}

QString ShellQuote(const QString& AText) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+,:=@%-]+$"));
  if (plain.match(AText).hasMatch()) return AText;
  QString out = AText;
  // Nothing can be escaped inside single quotes, so each one closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  out.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
  return QLatin1Char('\'') + out + QLatin1Char('\'');
}

QString ToggleCommand(const QString& AProgram) {
  const QString program = AProgram.isEmpty() ? QCoreApplication::applicationFilePath() : AProgram;
  const QFileInfo info(program);
  // An empty result means that no command can be offered. The desktop starts the command from a
  // directory of its own, so a relative path would not lead back to the program.
  if (program.isEmpty() || !info.isAbsolute() || !info.isFile() || !info.isExecutable()) return {};
  for (const QChar c : program)
    if (c.category() == QChar::Other_Control) return {};
  return ShellQuote(program) + QStringLiteral(" --toggle");
}

QString GtkAccelerator(int AShortcut) {
  if (AShortcut == 0) return {};
  const QString key = ShortcutKeyName(AShortcut);
  if (key.isEmpty()) return {};
  const Qt::KeyboardModifiers mods = QKeyCombination::fromCombined(AShortcut).keyboardModifiers();
  QString out;
  // For Ctrl+Shift with a key named F9 the result is "<Control><Shift>F9"; the modifiers come out
  // in this fixed order, whatever order they were pressed in.
  if (mods.testFlag(Qt::ControlModifier)) out += QStringLiteral("<Control>");
  if (mods.testFlag(Qt::AltModifier)) out += QStringLiteral("<Alt>");
  if (mods.testFlag(Qt::ShiftModifier)) out += QStringLiteral("<Shift>");
  if (mods.testFlag(Qt::MetaModifier)) out += QStringLiteral("<Super>");
  return out + key;
}

QString DesktopConfigLine(TDesktopKind AKind, int AShortcut, const QString& ACommand) {
  const QString key = ShortcutKeyName(AShortcut);
  if (key.isEmpty() || ACommand.isEmpty()) return {};
  const Qt::KeyboardModifiers mods = QKeyCombination::fromCombined(AShortcut).keyboardModifiers();
  QStringList parts;
  if (AKind == TDesktopKind::Sway) {
    if (mods.testFlag(Qt::ControlModifier)) parts << QStringLiteral("Ctrl");
    if (mods.testFlag(Qt::AltModifier)) parts << QStringLiteral("Mod1");
    if (mods.testFlag(Qt::ShiftModifier)) parts << QStringLiteral("Shift");
    if (mods.testFlag(Qt::MetaModifier)) parts << QStringLiteral("Mod4");
    parts << key;
    // Both values go into one arg() call, which replaces the markers in a single pass; chained
    // calls would take a %1 within the command's path for a marker. Ctrl+Alt+F9 gives "bindsym
    // Ctrl+Mod1+F9 exec" and the command.
    return QStringLiteral("bindsym %1 exec %2").arg(parts.join(QLatin1Char('+')), ACommand);
  }
  if (AKind == TDesktopKind::Hyprland) {
    if (mods.testFlag(Qt::ControlModifier)) parts << QStringLiteral("CTRL");
    if (mods.testFlag(Qt::AltModifier)) parts << QStringLiteral("ALT");
    if (mods.testFlag(Qt::ShiftModifier)) parts << QStringLiteral("SHIFT");
    if (mods.testFlag(Qt::MetaModifier)) parts << QStringLiteral("SUPER");
    // Hyprland wants the modifiers in a field of their own, which stays empty but keeps its comma
    // when there are none: "bind = , F9, exec," and the command.
    return QStringLiteral("bind = %1, %2, exec, %3")
        .arg(parts.join(QLatin1Char(' ')), key, ACommand);
  }
  return {};
}

bool GnomeBindingAvailable() {
  if (QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty()) return false;
  const TRun run = Gsettings({QStringLiteral("list-schemas")});
  // Compares whole lines, since the relocatable schema's name begins with this one and a substring
  // search could match it instead.
  return run.Ok && run.Output.split(QLatin1Char('\n')).contains(kSchema);
}

// Returns an empty optional on success and the error text otherwise, as GnomeBindingRemove does.
// Both arguments are checked before anything is written.
std::optional<QString> GnomeBindingSet(int AShortcut, const QString& ACommand) {
  const QString accel = GtkAccelerator(AShortcut);
  if (accel.isEmpty()) return QStringLiteral("the key has no name the desktop knows");
  if (ACommand.isEmpty()) return QStringLiteral("the program's own path cannot be written safely");
  QString error;
  std::optional<QStringList> list = ListGet(&error);
  if (!list) return error;
  const QString path = QString::fromLatin1(GnomeBindingPath);
  const QString keys = kRelocatable + path;
  // The keys first: the daemon picks the binding up complete when it appears in the list.
  for (const auto& [key, value] :
       {std::pair{QStringLiteral("name"), QStringLiteral("Ynkora Desktop: switch modes")},
        std::pair{QStringLiteral("command"), ACommand},
        std::pair{QStringLiteral("binding"), accel}}) {
    const TRun run = Gsettings({QStringLiteral("set"), keys, key, VariantString(value)});
    if (!run.Ok) return run.Error;
  }
  // The path is added once, so setting a new key later rewrites the three values and leaves the
  // list alone. Other programs' paths are written back with ours.
  if (!list->contains(path)) {
    list->append(path);
    const TRun run = Gsettings({QStringLiteral("set"), kSchema, kListKey, VariantArray(*list)});
    if (!run.Ok) return run.Error;
  }
  return std::nullopt;
}

std::optional<QString> GnomeBindingRemove() {
  QString error;
  std::optional<QStringList> list = ListGet(&error);
  if (!list) return error;
  const QString path = QString::fromLatin1(GnomeBindingPath);
  // The path leaves the list before its values are reset, so the daemon does not see a listed
  // binding lose them one by one. The reset runs even if the path was not listed, which clears
  // values left by a partial GnomeBindingSet.
  if (list->removeAll(path) > 0) {
    const TRun run = Gsettings({QStringLiteral("set"), kSchema, kListKey, VariantArray(*list)});
    if (!run.Ok) return run.Error;
  }
  const TRun reset = Gsettings({QStringLiteral("reset-recursively"), kRelocatable + path});
  if (!reset.Ok) return reset.Error;
  return std::nullopt;
}

std::optional<QString> GnomeBindingGet() {
  QString error;
  const std::optional<QStringList> list = ListGet(&error);
  const QString path = QString::fromLatin1(GnomeBindingPath);
  if (!list || !list->contains(path)) return std::nullopt;
  const TRun run =
      Gsettings({QStringLiteral("get"), kRelocatable + path, QStringLiteral("binding")});
  if (!run.Ok) return std::nullopt;
  // The value is a single quoted string, which VariantPaths reads as a list of one: '<Control>F9'
  // gives <Control>F9.
  const QStringList values = VariantPaths(run.Output);
  return values.isEmpty() ? QString() : values.first();
}
