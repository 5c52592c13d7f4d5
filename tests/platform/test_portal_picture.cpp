// The portal's answer is outside input: what PortalPictureRead reads and what it refuses.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include "platform/Portal.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks three entry points of the portal code without a live portal: reading a picture from a
// URL, turning a Qt shortcut into trigger text, and asking for a screenshot where none is offered.
// The fixture gives each picture test its own temporary folder, removed with the fixture, and the
// tests fill it with good and bad files. Refusals are expected as a Failed outcome with a readable
// Problem, never as a partial image.
class PortalPicture : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a folder.
  void SetUp() override { ASSERT_TRUE(FDir.isValid()); }

  // A 4x3 picture of one colour, half transparent, as a PNG in the temporary folder.
  QString Png(const QString& AName) {
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(QColor(0x33, 0x66, 0xcc, 0x80));
    QString path = FDir.filePath(AName);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this helper must
    // return the path.
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
  }

  QTemporaryDir FDir{QDir::tempPath() + QStringLiteral("/ynk-portal-XXXXXX")};
};

TEST_F(PortalPicture, ReadsAPlainFileMadeOpaque) {
  const TPortalShot shot = PortalPictureRead(QUrl::fromLocalFile(Png(QStringLiteral("a.png"))));
  ASSERT_EQ(shot.Outcome, TPortalOutcome::Done) << shot.Problem.toStdString();
  EXPECT_EQ(shot.Image.size(), QSize(4, 3));
  EXPECT_EQ(shot.Image.format(), QImage::Format_ARGB32_Premultiplied);
  // The source pixel had alpha 0x80, so 255 shows that the reader itself made it opaque.
  EXPECT_EQ(qAlpha(shot.Image.pixel(1, 1)), 255);
  EXPECT_TRUE(shot.Problem.isEmpty());
}

TEST_F(PortalPicture, RefusesWhatIsNotAPlainPictureInTheScreenshotFolders) {
  const QString good = Png(QStringLiteral("good.png"));
  const QString link = FDir.filePath(QStringLiteral("link.png"));
  // The target is a valid picture, so a refusal can come only from the link itself.
  ASSERT_TRUE(QFile::link(good, link));
  const QString fifo = FDir.filePath(QStringLiteral("fifo.png"));
  // Opening a FIFO for reading normally blocks until a writer appears, and none does here.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString garbage = FDir.filePath(QStringLiteral("garbage.png"));
  {
    // The inner scope closes the file, so the text is on disk before the cases read it.
    QFile f(garbage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture at all");
  }
  struct TCase {
    const char* What;
    QUrl Url;
  };
  const TCase cases[] = {
      {"a symbolic link", QUrl::fromLocalFile(link)},
      {"a FIFO", QUrl::fromLocalFile(fifo)},
      {"a folder", QUrl::fromLocalFile(FDir.path())},
      {"a missing file", QUrl::fromLocalFile(FDir.filePath(QStringLiteral("none.png")))},
      {"no picture", QUrl::fromLocalFile(garbage)},
      {"outside the screenshot folders", QUrl::fromLocalFile(QStringLiteral("/etc/hostname"))},
      {"a way out of the folder", QUrl(QStringLiteral("file:///tmp/../etc/hostname"))},
      {"a remote URL", QUrl(QStringLiteral("https://example.org/shot.png"))},
      {"a file on another host", QUrl(QStringLiteral("file://otherhost/tmp/shot.png"))},
      {"an empty answer", QUrl()},
  };
  for (const TCase& c : cases) {
    const TPortalShot shot = PortalPictureRead(c.Url);
    EXPECT_EQ(shot.Outcome, TPortalOutcome::Failed) << c.What;
    EXPECT_TRUE(shot.Image.isNull()) << c.What;
    EXPECT_FALSE(shot.Problem.isEmpty()) << c.What;
  }
  // The size limit is checked before reading.
  const TPortalShot big = PortalPictureRead(QUrl::fromLocalFile(good), 10);
  EXPECT_EQ(big.Outcome, TPortalOutcome::Failed);
  EXPECT_TRUE(big.Problem.contains(QStringLiteral("too large")));
}

TEST(PortalTrigger, XdgTriggerTexts) {
  struct TCase {
    int Shortcut;
    const char* Text;
  };
  // The shortcut is modifiers and key packed into one int, and 0 gives an empty text. Meta becomes
  // LOGO, letters come out in lower case, and the keypad flag adds no prefix of its own but turns
  // Plus into KP_Add.
  const TCase cases[] = {
      {0, ""},
      {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_T).toCombined(),
       "CTRL+SHIFT+t"},
      {QKeyCombination(Qt::AltModifier | Qt::MetaModifier, Qt::Key_F5).toCombined(), "ALT+LOGO+F5"},
      {QKeyCombination(Qt::NoModifier, Qt::Key_Escape).toCombined(), "Escape"},
      {QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus).toCombined(),
       "CTRL+KP_Add"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(PortalTriggerText(c.Shortcut).toStdString(), c.Text) << c.Text;
}

TEST(PortalOffline, NoPortalOnAPrivateBusIsAFailureWithAReason) {
  // The unit tests' bus (if any) has no portal of this machine's desktop when run headless in
  // CI; where it has one, there is nothing to check here.
  if (PortalScreenshotOffered()) GTEST_SKIP() << "a desktop portal runs on this bus";
  // Even with nobody to answer, the call must return a result with a reason.
  const TPortalShot shot = PortalScreenshotWait(5000);
  EXPECT_EQ(shot.Outcome, TPortalOutcome::Failed);
  EXPECT_FALSE(shot.Problem.isEmpty());
}

}  // namespace
