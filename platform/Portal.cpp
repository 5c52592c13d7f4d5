// The Screenshot and GlobalShortcuts portals over QtDBus.
#include "platform/Portal.h"

#include <QBuffer>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyCombination>
#include <QStandardPaths>
#include <memory>
#include <optional>
#include <utility>

#include "PortalRequest.h"
#include "platform/KeyGrab.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace YnkPortal;

// Asks the portal's properties for AInterface's version; activates the portal service when
// it is installed but not running.
bool Offered(const QString& AInterface) {
  // Without a session bus the answer is no at once; otherwise the caller waits in the blocking
  // call for up to ten seconds, which leaves an activated service time to start.
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusMessage get = QDBusMessage::createMethodCall(
      Service, Path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get.setArguments({AInterface, QStringLiteral("version")});
  const QDBusMessage reply = bus.call(get, QDBus::Block, 10000);
  // The version's value is not read: a normal reply of whatever content counts as offered, while
  // an error reply, a timeout among them, counts as not offered.
  return reply.type() == QDBusMessage::ReplyMessage;
}

// Reads the entry that TRequest stores along with ResponseNone. A map without "error" yields an
// empty string, so the general text takes over and the caller has something to show.
QString ErrorText(const QVariantMap& AResults) {
  const QString error = AResults.value(QStringLiteral("error")).toString();
  return error.isEmpty() ? QStringLiteral("the desktop portal failed") : error;
}

// Whether APath lies inside one of the folders where portals leave screenshots.
bool InScreenshotFolder(const QString& APath) {
  // QDir::tempPath() follows TMPDIR, so /tmp is listed beside it. A standard location may come
  // back empty, which the loop below passes over.
  QStringList roots{QDir::tempPath(), QStringLiteral("/tmp"),
                    QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                    QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)};
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  // A relative value would be resolved against the working directory, so it is left out.
  if (QDir::isAbsolutePath(runtime)) roots << runtime;
  // The folder is compared after resolving links; the file itself must not be one.
  const QString folder = QFileInfo(QFileInfo(APath).absolutePath()).canonicalFilePath();
  // canonicalFilePath() is empty for a folder that does not exist; nothing can be compared then.
  if (folder.isEmpty()) return false;
  for (const QString& root : roots) {
    if (root.isEmpty()) continue;
    const QString canonical = QFileInfo(root).canonicalFilePath();
    if (canonical.isEmpty()) continue;
    // The slash keeps out neighbours that merely begin alike: with the root /tmp, the folder
    // /tmp/a matches and /tmpfiles does not.
    if (folder == canonical || folder.startsWith(canonical + QLatin1Char('/'))) return true;
  }
  return false;
}

// Builds an answer without a picture: Image keeps its default, so callers go by Outcome before
// they use it.
TPortalShot Problem(TPortalOutcome AOutcome, const QString& AText) {
  TPortalShot shot;
  shot.Outcome = AOutcome;
  shot.Problem = AText;
  return shot;
}

}  // namespace

bool PortalScreenshotOffered() {
  return Offered(QStringLiteral("org.freedesktop.portal.Screenshot"));
}

// The checks run from cheap to costly: the form of the URL, the folder, the opened file's kind,
// owner and size, the picture's dimensions, and the decoding last. The first that fails ends the
// read with Failed and its own text.
TPortalShot PortalPictureRead(const QUrl& AUrl, qint64 AMaxBytes) {
  const auto failed = [](const QString& AText) { return Problem(TPortalOutcome::Failed, AText); };
  if (!AUrl.isValid() || !AUrl.isLocalFile() || !AUrl.host().isEmpty())
    return failed(QStringLiteral("the desktop portal answered with no local file"));
  // Removing ".." first gives the folder check and the open below one and the same path to work
  // on.
  const QString path = QDir::cleanPath(AUrl.toLocalFile());
  if (!QDir::isAbsolutePath(path) || !InScreenshotFolder(path))
    return failed(
        QStringLiteral("the desktop portal answered with a file outside the screenshot folders"));
  // No following a link, no blocking on a FIFO: what was checked is what is read.
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return failed(QStringLiteral("the screenshot file cannot be opened"));
  struct stat st {};
  // fstat asks about the open descriptor, not the path, so the result holds for the data read
  // below even if the path is given to another file meanwhile. A FIFO opened without blocking is
  // turned away here.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
    ::close(fd);
    return failed(QStringLiteral("the screenshot is not a plain file of this user"));
  }
  // A file of exactly AMaxBytes still passes; this test saves reading one that is plainly too big.
  if (st.st_size > AMaxBytes) {
    ::close(fd);
    return failed(QStringLiteral("the screenshot file is too large"));
  }
  QFile file;
  // AutoCloseHandle passes the descriptor to the QFile, whose close() below ends it; until the
  // open has succeeded it is closed by hand.
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return failed(QStringLiteral("the screenshot file cannot be read"));
  }
  // One byte beyond the limit is asked for, so a file that grew after fstat gives itself away:
  // with a limit of 1000, a result of 1001 bytes is refused below.
  QByteArray bytes = file.read(AMaxBytes + 1);
  file.close();
  if (bytes.size() > AMaxBytes) return failed(QStringLiteral("the screenshot file is too large"));
  // QBuffer works on the array itself and makes no copy, so bytes has to stay unchanged until the
  // reader is done.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // 16384 x 16384 at four bytes a pixel.
  reader.setAllocationLimit(1024);
  // The size comes from the picture's header, before pixels are decoded. A format that cannot tell
  // it gives an invalid size, and then the allocation limit is the bound. A side of exactly 16384
  // is accepted.
  const QSize size = reader.size();
  if (size.isValid() && (size.width() > 16384 || size.height() > 16384))
    return failed(QStringLiteral("the screenshot is larger than any screen"));
  QImage image = reader.read();
  if (image.isNull())
    return failed(QStringLiteral("the screenshot cannot be decoded: ") + reader.errorString());
  TPortalShot shot;
  shot.Outcome = TPortalOutcome::Done;
  // The first conversion drops the alpha channel, which makes the pixels opaque; the second gives
  // the premultiplied format with full alpha.
  shot.Image = image.convertToFormat(QImage::Format_RGB32)
                   .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return shot;
}

// Translates the response code into an outcome and reads the picture inside the answer, so ADone
// receives a finished image. Without a session bus ADone runs before this function returns.
void PortalScreenshot(std::function<void(TPortalShot)> ADone, int ATimeoutMs) {
  TRequest::Send(
      QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"),
      {QString()}, {{QStringLiteral("interactive"), false}},
      [done = std::move(ADone)](uint AResponse, const QVariantMap& AResults) {
        if (AResponse == ResponseDone) {
          // Results without a "uri" make an invalid URL, which PortalPictureRead turns into a
          // Failed shot.
          done(PortalPictureRead(QUrl(AResults.value(QStringLiteral("uri")).toString())));
        } else if (AResponse == ResponseCancelled) {
          done(Problem(TPortalOutcome::Refused,
                       QStringLiteral("the desktop did not allow the screen capture")));
        } else if (AResponse == ResponseNone) {
          done(Problem(TPortalOutcome::Failed, ErrorText(AResults)));
        } else {
          done(Problem(TPortalOutcome::Failed,
                       QStringLiteral("the desktop could not capture the screen")));
        }
      },
      ATimeoutMs);
}

// Waits in a local event loop, so timers and bus messages of the program still run during the call
// while user input is held back. Callers must expect other handlers to run before it returns.
TPortalShot PortalScreenshotWait(int ATimeoutMs) {
  QEventLoop loop;
  std::optional<TPortalShot> result;
  PortalScreenshot(
      [&loop, &result](TPortalShot AShot) {
        // The stored value tells that the answer came: when it comes before the loop starts,
        // quit() has no effect and the test below skips the loop.
        result = std::move(AShot);
        loop.quit();
      },
      ATimeoutMs);
  // The answer may already be there (no bus, a refused call).
  if (!result.has_value()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  return result.has_value() ? std::move(*result)
                            : Problem(TPortalOutcome::Failed, QStringLiteral("no answer"));
}

// ---- GlobalShortcuts ----

namespace {

struct TBinding {
  QString Id;
  QString Session;  // object path, once created
  std::function<void()> OnPress;
  std::function<void(TPortalShortcutState, const QString&)> OnState;
  std::unique_ptr<TShortcutListener> Listener;
  // Raised by each bind and each release. An answer remembers the number it started with, and a
  // different number here marks it as belonging to an earlier binding.
  unsigned Generation = 0;
};

// The one binding of the process, made at first use; a new bind replaces what it holds.
TBinding& Binding() {
  static TBinding b;
  return b;
}

// The listener goes first, so no press of the old session is passed on. Close is sent without
// waiting for a reply, and the cleared path makes a second call send nothing.
void SessionClose(TBinding& ABinding) {
  ABinding.Listener.reset();
  if (!ABinding.Session.isEmpty())
    QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
        Service, ABinding.Session, QStringLiteral("org.freedesktop.portal.Session"),
        QStringLiteral("Close")));
  ABinding.Session.clear();
}

// Reports go through here so that an answer to an earlier bind cannot reach the handler of a later
// one.
void StateReport(unsigned AGeneration, TPortalShortcutState AState, const QString& AText) {
  TBinding& b = Binding();
  if (b.Generation != AGeneration || !b.OnState) return;
  b.OnState(AState, AText);
}

TPortalShortcutState FailureState(uint AResponse) {
  return AResponse == ResponseCancelled ? TPortalShortcutState::Refused
                                        : TPortalShortcutState::Failed;
}

}  // namespace

bool PortalShortcutsOffered() {
  return Offered(QStringLiteral("org.freedesktop.portal.GlobalShortcuts"));
}

// Joins the modifiers in a fixed order with the key's name at the end: Ctrl and Shift with a key
// named "a" give "CTRL+SHIFT+a". The text is empty for shortcut 0 and for a key without a name.
QString PortalTriggerText(int AShortcut) {
  if (AShortcut == 0) return {};
  const QKeyCombination combination = QKeyCombination::fromCombined(AShortcut);
  const QString key = ShortcutKeyName(AShortcut);
  if (key.isEmpty()) return {};
  QStringList parts;
  const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
  if (mods.testFlag(Qt::ControlModifier)) parts << QStringLiteral("CTRL");
  if (mods.testFlag(Qt::AltModifier)) parts << QStringLiteral("ALT");
  if (mods.testFlag(Qt::ShiftModifier)) parts << QStringLiteral("SHIFT");
  if (mods.testFlag(Qt::MetaModifier)) parts << QStringLiteral("LOGO");
  parts << key;
  return parts.join(QLatin1Char('+'));
}

// Runs in two steps: CreateSession, then BindShortcuts from within its answer. The handler hears
// Asking first and then Bound, Refused or Failed. A shortcut of 0 just ends the old binding and
// reports nothing.
void PortalShortcutBind(const QString& AId, const QString& ADescription, int AShortcut,
                        std::function<void()> AOnPress,
                        std::function<void(TPortalShortcutState, const QString&)> AOnState) {
  // The shortcut list can be put into a bus message only once its types are registered.
  TypesRegister();
  TBinding& b = Binding();
  SessionClose(b);
  // The number changes before the new handlers are stored, so an answer still on its way to the
  // old bind finds itself outdated.
  const unsigned generation = ++b.Generation;
  b.Id = AId;
  b.OnPress = std::move(AOnPress);
  b.OnState = std::move(AOnState);
  if (AShortcut == 0) return;
  const QString trigger = PortalTriggerText(AShortcut);
  // Reported before the request goes out, because without a bus the failure arrives while Send is
  // still running and has to come second.
  StateReport(generation, TPortalShortcutState::Asking, {});
  const QString sessionToken = Token();
  TRequest::Send(
      QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), QStringLiteral("CreateSession"), {},
      {{QStringLiteral("session_handle_token"), sessionToken}},
      [generation, AId, ADescription, trigger](uint AResponse, const QVariantMap& AResults) {
        TBinding& bb = Binding();
        if (bb.Generation != generation) return;
        if (AResponse != ResponseDone) {
          // ResponseNone brings its own error text; the portal's codes come without one, so a
          // fixed sentence is used for them.
          StateReport(generation, FailureState(AResponse),
                      AResponse == ResponseNone ? ErrorText(AResults)
                                                : QStringLiteral("no shortcut session was opened"));
          return;
        }
        bb.Session = AResults.value(QStringLiteral("session_handle")).toString();
        if (bb.Session.isEmpty()) {
          StateReport(generation, TPortalShortcutState::Failed,
                      QStringLiteral("the desktop portal opened no shortcut session"));
          return;
        }
        // Listening starts before the shortcut is bound, so a press right after the binding is not
        // missed. The handler is looked up at the time of the press and compared by id, since the
        // listener itself checks just the session.
        bb.Listener = std::make_unique<TShortcutListener>(bb.Session, [](const QString& AWhich) {
          TBinding& bbb = Binding();
          if (AWhich == bbb.Id && bbb.OnPress) bbb.OnPress();
        });
        TShortcut shortcut;
        shortcut.Id = AId;
        shortcut.Properties.insert(QStringLiteral("description"), ADescription);
        // Without a trigger text the entry is left out, and the shortcut is sent with its
        // description alone.
        if (!trigger.isEmpty())
          shortcut.Properties.insert(QStringLiteral("preferred_trigger"), trigger);
        // Send appends the options as the last argument. This step may wait 120 seconds against 30
        // for the session, as the desktop may ask the user about the shortcut.
        TRequest::Send(
            QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
            QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(bb.Session)),
             QVariant::fromValue(TShortcutList{shortcut}), QString()},
            {},
            [generation](uint AResponse2, const QVariantMap& AResults2) {
              if (AResponse2 != ResponseDone) {
                StateReport(generation, FailureState(AResponse2),
                            AResponse2 == ResponseNone
                                ? ErrorText(AResults2)
                                : QStringLiteral("the desktop did not bind the shortcut"));
                return;
              }
              StateReport(generation, TPortalShortcutState::Bound, {});
            },
            120000);
      },
      30000);
}

// Raising the number first silences answers still under way; then the listener ends, and only
// after that are the handlers emptied.
void PortalShortcutRelease() {
  TBinding& b = Binding();
  ++b.Generation;
  SessionClose(b);
  b.OnPress = {};
  b.OnState = {};
}
