// The mode key bound in the desktop: the command written into it, the key names, and GNOME's
// custom keybinding written through gsettings into a private keyfile backend.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QKeyCombination>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/DesktopBinding.h"

namespace {

// Packs modifiers and key into the single int the binding functions take; 0 stands for no key.
int Combo(Qt::KeyboardModifiers AMods, Qt::Key AKey) {
  return QKeyCombination(AMods, AKey).toCombined();
}

TEST(DesktopBinding, CommandIsTheProgramsOwnPathQuoted) {
  struct TCase {
    const char* Text;
    const char* Quoted;
  };
  // A plain path stays bare and others go into single quotes, where the shell expands nothing. An
  // apostrophe closes the quotes, adds an escaped one and opens them again: '/tmp/it' then \' then
  // 's/x' join to /tmp/it's/x.
  const TCase cases[] = {
      {"/usr/bin/ynkora-desktop", "/usr/bin/ynkora-desktop"},
      {"/opt/My Tools/ynkora-desktop", "'/opt/My Tools/ynkora-desktop'"},
      {"/tmp/it's/x", "'/tmp/it'\\''s/x'"},
      {"/tmp/$(rm -rf ~)/x", "'/tmp/$(rm -rf ~)/x'"},
      {"/tmp/a;b`c`", "'/tmp/a;b`c`'"},
  };
  for (const TCase& c : cases) EXPECT_EQ(ShellQuote(QString::fromUtf8(c.Text)), c.Quoted);

  // The shell reads back exactly the path.
  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ynk bind 'x' $HOME-XXXXXX"));
  // The folder's name holds a space, single quotes and $HOME, so a command quoted wrongly would be
  // split or expanded by the shell.
  ASSERT_TRUE(dir.isValid());
  const QString program = dir.filePath(QStringLiteral("prog"));
  {
    // The inner scope closes the file before it is run; Linux refuses to execute a file that is
    // still open for writing.
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script prints its own path and each argument followed by a bar, so a path split at its
    // space would show up as extra fields.
    f.write("#!/bin/sh\nprintf '%s|' \"$0\" \"$@\"\n");
  }
  QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString command = ToggleCommand(program);
  ASSERT_FALSE(command.isEmpty());
  QProcess sh;
  sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
  ASSERT_TRUE(sh.waitForFinished(10000));
  EXPECT_EQ(QString::fromUtf8(sh.readAllStandardOutput()), program + QStringLiteral("|--toggle|"));

  // Nothing is written for what is not a program file, or a path the desktop would misread.
  EXPECT_TRUE(ToggleCommand(QStringLiteral("relative/prog")).isEmpty());
  // Being absolute is not enough: this path is a folder, and the next one names nothing.
  EXPECT_TRUE(ToggleCommand(dir.path()).isEmpty());
  EXPECT_TRUE(ToggleCommand(dir.filePath(QStringLiteral("none"))).isEmpty());
  // This test's own program by default.
  EXPECT_TRUE(ToggleCommand().endsWith(QStringLiteral(" --toggle")));
}

TEST(DesktopBinding, KeyNamesForEachDesktop) {
  const int ctrlShiftT = Combo(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_T);
  // The letter is written in lower case even with Shift held, since Shift has its own name in the
  // accelerator.
  EXPECT_EQ(GtkAccelerator(ctrlShiftT), QStringLiteral("<Control><Shift>t"));
  EXPECT_EQ(GtkAccelerator(Combo(Qt::NoModifier, Qt::Key_Escape)), QStringLiteral("Escape"));
  EXPECT_EQ(GtkAccelerator(Combo(Qt::AltModifier | Qt::MetaModifier, Qt::Key_F5)),
            QStringLiteral("<Alt><Super>F5"));
  EXPECT_EQ(GtkAccelerator(0), QString());
  const QString cmd = QStringLiteral("/usr/bin/ynkora-desktop --toggle");
  // The same key in two syntaxes: Sway joins modifiers and key with plus signs, while Hyprland
  // separates modifiers with spaces and puts the key in the next comma field.
  EXPECT_EQ(DesktopConfigLine(TDesktopKind::Sway, ctrlShiftT, cmd),
            QStringLiteral("bindsym Ctrl+Shift+t exec /usr/bin/ynkora-desktop --toggle"));
  EXPECT_EQ(DesktopConfigLine(TDesktopKind::Hyprland, ctrlShiftT, cmd),
            QStringLiteral("bind = CTRL SHIFT, t, exec, /usr/bin/ynkora-desktop --toggle"));
  // Without modifiers the first field is empty but its comma stays, because the fields are read by
  // position.
  EXPECT_EQ(DesktopConfigLine(TDesktopKind::Hyprland, Combo(Qt::NoModifier, Qt::Key_F9), cmd),
            QStringLiteral("bind = , F9, exec, /usr/bin/ynkora-desktop --toggle"));
  EXPECT_EQ(DesktopConfigLine(TDesktopKind::Other, ctrlShiftT, cmd), QString());
}

// GNOME's settings written to a keyfile of a private configuration folder.
class GnomeBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    // Both variables are changed before gsettings is first started, since child processes inherit
    // them. The keyfile backend then stores below XDG_CONFIG_HOME, so the user's real settings are
    // not touched.
    FOldConfig = qgetenv("XDG_CONFIG_HOME");
    FOldBackend = qgetenv("GSETTINGS_BACKEND");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(FDir.path()));
    qputenv("GSETTINGS_BACKEND", "keyfile");
    if (!GnomeBindingAvailable())
      GTEST_SKIP() << "gsettings or the schema of gnome-settings-daemon-common is missing";
  }
  // GoogleTest runs this after a skip in SetUp as well, so the old values are put back then too.
  void TearDown() override {
    qputenv("XDG_CONFIG_HOME", FOldConfig);
    qputenv("GSETTINGS_BACKEND", FOldBackend);
  }

  // Returns the value as gsettings prints it, in GVariant text: strings keep their quotes, so
  // expected values read like 'F9' with the quotes included.
  static QString Get(const QString& ASchema, const QString& AKey) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("gsettings")),
            {QStringLiteral("get"), ASchema, AKey});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }
  // AValue must be GVariant text, with its own quotes for a string. ASSERT_EQ needs a function
  // returning void, and a failure leaves only this helper, not the calling test.
  static void Set(const QString& ASchema, const QString& AKey, const QString& AValue) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("gsettings")),
            {QStringLiteral("set"), ASchema, AKey, AValue});
    p.waitForFinished(10000);
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  }

  QTemporaryDir FDir;
  QByteArray FOldConfig;
  QByteArray FOldBackend;
};

TEST_F(GnomeBinding, AddedBesideTheUsersOwnAndRemovedAgain) {
  const QString schema = QStringLiteral("org.gnome.settings-daemon.plugins.media-keys");
  // A relocatable schema has no fixed path, so gsettings wants schema:path; the colon is here and
  // each use appends the path.
  const QString relocatable = schema + QStringLiteral(".custom-keybinding:");
  const QString ours = QString::fromLatin1(GnomeBindingPath);
  const QString users =
      QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/");
  // A binding of the user's own is there before and stays.
  Set(relocatable + users, QStringLiteral("command"), QStringLiteral("'gnome-terminal'"));
  // The list names the paths that count as bindings, so the user's entry has to be in it as well
  // as having its own keys set.
  Set(schema, QStringLiteral("custom-keybindings"), QStringLiteral("['%1']").arg(users));
  EXPECT_FALSE(GnomeBindingGet().has_value());

  const QString command = QStringLiteral("'/opt/it'\\''s here/ynkora-desktop' --toggle");
  const int ctrlAltM = Combo(Qt::ControlModifier | Qt::AltModifier, Qt::Key_M);
  // These functions return an empty optional on success and a value when they refuse or fail.
  ASSERT_EQ(GnomeBindingSet(ctrlAltM, command), std::nullopt);
  EXPECT_EQ(Get(schema, QStringLiteral("custom-keybindings")),
            QStringLiteral("['%1', '%2']").arg(users, ours));
  EXPECT_EQ(Get(relocatable + ours, QStringLiteral("binding")),
            QStringLiteral("'<Control><Alt>m'"));
  // The stored text contains single quotes, so GVariant prints it in double quotes and doubles the
  // backslash. The four backslashes in this literal are the two that gsettings prints, standing
  // for one in the command.
  EXPECT_EQ(Get(relocatable + ours, QStringLiteral("command")),
            QStringLiteral("\"'/opt/it'\\\\''s here/ynkora-desktop' --toggle\""));
  EXPECT_EQ(GnomeBindingGet(), QStringLiteral("<Control><Alt>m"));

  // A second bind changes the key, not the list.
  ASSERT_EQ(GnomeBindingSet(Combo(Qt::NoModifier, Qt::Key_F9), command), std::nullopt);
  EXPECT_EQ(Get(schema, QStringLiteral("custom-keybindings")),
            QStringLiteral("['%1', '%2']").arg(users, ours));
  EXPECT_EQ(GnomeBindingGet(), QStringLiteral("F9"));

  ASSERT_EQ(GnomeBindingRemove(), std::nullopt);
  EXPECT_EQ(Get(schema, QStringLiteral("custom-keybindings")), QStringLiteral("['%1']").arg(users));
  // Removal also empties the command stored at the program's path, besides taking that path off
  // the list.
  EXPECT_EQ(Get(relocatable + ours, QStringLiteral("command")), QStringLiteral("''"));
  EXPECT_EQ(Get(relocatable + users, QStringLiteral("command")),
            QStringLiteral("'gnome-terminal'"));
  EXPECT_FALSE(GnomeBindingGet().has_value());
  // Removing again is harmless.
  EXPECT_EQ(GnomeBindingRemove(), std::nullopt);
}

TEST_F(GnomeBinding, NothingWrittenWithoutASafeCommandOrAKey) {
  // Each call lacks one thing, first the command and then the key, and must report an error. The
  // settings folder is new for each test, so the last check would reveal a binding written by
  // either call.
  EXPECT_TRUE(GnomeBindingSet(Combo(Qt::ControlModifier, Qt::Key_M), QString()).has_value());
  EXPECT_TRUE(GnomeBindingSet(0, QStringLiteral("/usr/bin/x --toggle")).has_value());
  EXPECT_FALSE(GnomeBindingGet().has_value());
}

}  // namespace
