// Control from the desktop, end to end: the real ynkora-desktop under the test X server with
// its private session bus. A second ynkora-desktop with an action hands it to the running
// one; the screen, the input shape, saved files and the clipboard as a second client reads it
// (xclip) show that it was carried out.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "E2EFixture.h"

namespace {

constexpr QRgb Red = 0xFFFF0000;   // stocked pen 0 of these tests
constexpr QRgb Blue = 0xFF0000FF;  // stocked pen 1
constexpr QRgb White = 0xFFFFFFFF;

using ynktest::WaitUntil;

bool Near(QRgb A, QRgb B) {
  return ynktest::ChannelDistance(A, B) <= 40;
}

QString SetupIni(int AMonitor) {
  return QStringLiteral(
             "[StockedPen]\nType0=0\nColor0=FFFF0000\nWidth0=12\nDash0=0\n"
             "Type1=0\nColor1=FF0000FF\nWidth1=12\nDash1=0\n"
             "[Desktop]\nToolbarPosition=1\nToolbarMargin=0\nCaptureMonitor=%1\nModeKey=0\n")
      .arg(AMonitor);
}

QStringList Args(std::initializer_list<const char*> AArgs) {
  QStringList out;
  for (const char* a : AArgs) out << QString::fromLatin1(a);
  return out;
}

}  // namespace

class DesktopE2E : public TE2EFixture {
 protected:
  void SetUp() override {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) << "no session bus";
    TE2EFixture::SetUp();
  }
  // Starts the program (with AArgs) and waits for its overlay.
  void Launch(const QStringList& AArgs = {}) {
    TE2EFixture::Launch(SetupIni(MonitorIndex), AArgs, false);
  }
  // A second ynkora-desktop with AArgs; it must end.
  TE2E::TRun Second(const QStringList& AArgs, const QStringList& AEnv = {}) {
    TE2E::TRun r = E.Run(AArgs, AEnv);
    EXPECT_TRUE(r.Finished) << AArgs.join(QLatin1Char(' ')).toStdString() << " did not end";
    return r;
  }
  void Stroke(int AY) { E.Drag({At(400, AY), At(800, AY + 3), At(1200, AY)}); }
  bool WaitColor(QPoint AP, QRgb AColor) {
    return E.WaitPixel(AP.x(), AP.y(), [AColor](QRgb p) { return Near(p, AColor); });
  }
  bool WaitWhole(bool AWhole) {
    return WaitUntil([&] { return E.InputWhole() == AWhole; });
  }
};

// Help, version and a bad command line need neither a display nor a bus, and start nothing.
TEST_F(DesktopE2E, CommandLineExitStatuses) {
  const QStringList alone{QStringLiteral("DISPLAY"), QStringLiteral("DBUS_SESSION_BUS_ADDRESS")};
  struct TCase {
    QStringList args;
    QStringList env;
    int status = 0;
    bool onStdout = false;
    const char* says = nullptr;
  };
  const TCase cases[] = {
      {Args({"--help"}), alone, 0, true, "Usage: ynkora-desktop"},
      {Args({"-h"}), alone, 0, true, "--stocked N"},
      {Args({"--version"}), alone, 0, true, "ynkora-desktop "},
      {Args({"--stocked", "42"}), alone, 2, false, "--stocked 42"},
      {Args({"--stocked"}), alone, 2, false, "stocked"},
      {Args({"--save"}), alone, 2, false, "save"},
      {Args({"--bogus"}), alone, 2, false, "bogus"},
      {Args({"whiteboard"}), alone, 2, false, "whiteboard"},
      // Nothing runs: --quit alone starts nothing and has nothing to end.
      {Args({"--quit"}), {}, 0, false, "not running"},
      {Args({"--quit"}),
       {QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent")},
       1,
       false,
       "no D-Bus session bus"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    const TE2E::TRun r = Second(c.args, c.env);
    EXPECT_EQ(r.ExitCode, c.status) << r.Err.toStdString();
    const QString& text = c.onStdout ? r.Out : r.Err;
    EXPECT_TRUE(text.contains(QLatin1String(c.says))) << text.toStdString();
    if (c.onStdout) {
      EXPECT_TRUE(r.Err.isEmpty()) << r.Err.toStdString();
    }
    if (c.status == 2) {
      EXPECT_TRUE(r.Err.contains(QStringLiteral("--help")));
    }
  }
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^ynkora-desktop \\d+\\.\\d+\\.\\d+\\n$"))
                  .match(Second(Args({"--version"}), alone).Out)
                  .hasMatch());
}

TEST_F(DesktopE2E, SecondStartsDriveTheRunningProgram) {
  Launch();
  ASSERT_TRUE(WaitWhole(false)) << "not in cursor mode";
  const QPoint board = At(965, 555);  // off the whiteboard's ruling

  // Without an action a second start only says that one runs.
  TE2E::TRun r = Second({});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_TRUE(r.Err.contains(QStringLiteral("runs already"))) << r.Err.toStdString();
  EXPECT_TRUE(E.Running());

  struct TStep {
    QStringList args;
    bool whole = false;   // the window takes all input (every mode but cursor mode)
    QRgb boardShows = 0;  // at the board point
  };
  const TStep modes[] = {
      {Args({"--whiteboard"}), true, White},  {Args({"--cursor"}), false, Background},
      {Args({"--pen"}), true, Background},    {Args({"--toggle"}), false, Background},
      {Args({"--toggle"}), true, Background}, {Args({"--whiteboard", "--pen"}), true, Background},
  };
  for (const TStep& s : modes) {
    SCOPED_TRACE(s.args.join(QLatin1Char(' ')).toStdString());
    r = Second(s.args);
    EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_TRUE(WaitWhole(s.whole));
    EXPECT_TRUE(WaitColor(board, s.boardShows));
  }

  // The history of the drawing shown.
  const QPoint ink = At(800, 400);
  Stroke(400);
  ASSERT_TRUE(WaitColor(ink, Red));
  const std::pair<const char*, QRgb> history[] = {
      {"--undo", Background}, {"--redo", Red}, {"--clear", Background}, {"--undo", Red}};
  for (const auto& [action, shows] : history) {
    SCOPED_TRACE(action);
    r = Second({QString::fromLatin1(action)});
    EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_TRUE(WaitColor(ink, shows));
  }

  // Stocked pen 2 is the second pen: the next stroke is blue.
  r = Second(Args({"--stocked", "2"}));
  EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
  Stroke(600);
  EXPECT_TRUE(WaitColor(At(800, 600), Blue));
}

TEST_F(DesktopE2E, SaveAndCopyGiveTheSameImageAndFailuresTheirMessage) {
  Launch();
  ASSERT_EQ(Second(Args({"--pen"})).ExitCode, 0);
  ASSERT_TRUE(WaitWhole(true));
  Stroke(450);
  ASSERT_TRUE(WaitColor(At(800, 450), Red));

  const QString file = E.TempPath(QStringLiteral("saved.png"));
  TE2E::TRun r = Second({QStringLiteral("--save"), file});
  ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
  const QImage saved(file);
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.size(), M.size());
  EXPECT_TRUE(Near(saved.pixel(800, 450), Red));

  // The clipboard as another program reads it.
  r = Second(Args({"--copy"}));
  ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
  QProcess xclip;
  xclip.start(QStringLiteral("xclip"), Args({"-selection", "clipboard", "-t", "TARGETS", "-o"}));
  ASSERT_TRUE(xclip.waitForFinished(10000));
  EXPECT_TRUE(xclip.readAllStandardOutput().contains("image/png"));
  xclip.start(QStringLiteral("xclip"), Args({"-selection", "clipboard", "-t", "image/png", "-o"}));
  ASSERT_TRUE(xclip.waitForFinished(10000));
  const QImage copied = QImage::fromData(xclip.readAllStandardOutput(), "PNG");
  ASSERT_FALSE(copied.isNull()) << "no PNG on the clipboard";
  EXPECT_EQ(copied.convertToFormat(QImage::Format_ARGB32),
            saved.convertToFormat(QImage::Format_ARGB32));

  // Failures come back with their message and status 1; the program goes on.
  const std::pair<QString, const char*> bad[] = {
      {E.TempPath(QStringLiteral("missing/folder/x.png")), "x.png"},
      {QStringLiteral("relative.xyz"), ".xyz"},
  };
  for (const auto& [name, says] : bad) {
    SCOPED_TRACE(name.toStdString());
    r = Second({QStringLiteral("--save"), name});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_TRUE(r.Err.contains(QLatin1String(says))) << r.Err.toStdString();
  }
  EXPECT_FALSE(QFile::exists(E.TempPath(QStringLiteral("relative.xyz"))));
  EXPECT_TRUE(E.Running());
  EXPECT_TRUE(WaitColor(At(800, 450), Red));
}

TEST_F(DesktopE2E, QuitEndsTheRunningProgram) {
  Launch();
  TE2E::TRun r = Second(Args({"--quit"}));
  EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
  EXPECT_EQ(E.WaitEnded(), 0) << "the running program did not end";
  r = Second(Args({"--quit"}));
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_TRUE(r.Err.contains(QStringLiteral("not running"))) << r.Err.toStdString();
}

// With nothing running, the actions start a program that carries them out once it is up.
TEST_F(DesktopE2E, AnActionWithoutARunningProgramStartsOne) {
  Launch(Args({"--whiteboard"}));
  EXPECT_TRUE(WaitColor(At(965, 555), White));
  EXPECT_TRUE(WaitWhole(true));
  // It is the program of the display now: a second start drives it.
  TE2E::TRun r = Second(Args({"--cursor"}));
  EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
  EXPECT_TRUE(WaitWhole(false));
  r = Second(Args({"--quit"}));
  EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
  EXPECT_EQ(E.WaitEnded(), 0);

  // A start whose own action fails says why and ends with status 1.
  ASSERT_TRUE(E.Start(SetupIni(MonitorIndex),
                      {QStringLiteral("--save"), E.TempPath(QStringLiteral("no/such/x.png"))}));
  EXPECT_EQ(E.WaitEnded(), 1);
  EXPECT_TRUE(E.Output().contains(QStringLiteral("x.png"))) << E.Output().toStdString();

  // And a whole script: the desktop with a capture saved, then gone again.
  const QString shot = E.TempPath(QStringLiteral("shot.png"));
  ASSERT_TRUE(E.Start(
      SetupIni(MonitorIndex),
      {QStringLiteral("--whiteboard"), QStringLiteral("--save"), shot, QStringLiteral("--quit")}));
  EXPECT_EQ(E.WaitEnded(), 0) << E.Output().toStdString();
  const QImage board(shot);
  ASSERT_FALSE(board.isNull());
  EXPECT_TRUE(Near(board.pixel(965, 555), White));
}

// Started for an action, as a desktop hotkey starts it, or with --no-splash, the program puts
// its overlay up without the splash.
TEST_F(DesktopE2E, AStartForAnActionOrWithoutSplashShowsNoSplash) {
  struct TCase {
    QStringList args;
    bool whole = false;  // the mode: a drawing mode takes all input
  };
  const TCase cases[] = {
      {Args({"--pen"}), true},
      {Args({"--no-splash"}), false},
      {Args({"--no-splash", "--whiteboard"}), true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    ASSERT_TRUE(E.Start(SetupIni(MonitorIndex), c.args, TE2E::TSplash::AsGiven));
    bool splash = false;
    ASSERT_TRUE(WaitUntil([&] {
      splash = splash || E.WaitProgramWindow(QStringLiteral("Form1"), 0) != 0;
      return E.WaitOverlay(M, 0) != 0;
    })) << "the overlay did not appear";
    EXPECT_FALSE(splash) << "a splash showed";
    EXPECT_TRUE(WaitWhole(c.whole));
    E.Stop();
  }
}
