// Backgrounds and files: the whiteboard's ruling, which pictures open, broken and oversized
// pictures, and saving the drawing.
#include <QBuffer>
#include <QCursor>
#include <QDataStream>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <cerrno>
#include <csignal>
#include <optional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "SurfaceFixture.h"
#include "platform/FileErrors.h"
#include "platform/YnkError.h"

namespace {

// Runs of consecutive indices for which `changed` holds: (first, last) pairs.
std::vector<std::pair<int, int>> Runs(int count, const std::function<bool(int)>& changed) {
  std::vector<std::pair<int, int>> runs;
  for (int i = 0; i < count; ++i) {
    if (!changed(i)) continue;
    if (!runs.empty() && runs.back().second == i - 1)
      runs.back().second = i;
    else
      runs.emplace_back(i, i);
  }
  return runs;
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The headers of a 24-bit BMP of the given size, without pixel data: enough for a reader to
// announce the size.
QByteArray BmpHeader(qint32 width, qint32 height) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out.setByteOrder(QDataStream::LittleEndian);
  out.writeRawData("BM", 2);
  out << quint32(54) << quint16(0) << quint16(0) << quint32(54);
  out << quint32(40) << width << height << quint16(1) << quint16(24) << quint32(0) << quint32(0)
      << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
  return bytes;
}

QByteArray Encoded(QSize size, const char* format) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(QColor(200, 40, 40));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format));
  return bytes;
}

// A whole PNG with a text chunk before its end that claims ALength bytes but holds 4.
QByteArray PngWithLongChunk(quint32 ALength) {
  QByteArray png = Encoded(QSize(6, 2), "png");
  const qsizetype iend = png.size() - 12;
  QByteArray chunk(4, '\0');
  qToBigEndian(ALength, chunk.data());
  chunk += QByteArray("tEXtab\0c") + QByteArray(4, '\0');
  return png.insert(iend, chunk);
}

}  // namespace

class SurfaceFiles : public SurfaceFixture {
 protected:
  // Opens fn as the picture; the message it raised, empty when none.
  QString OpenError(const QString& fn) {
    try {
      FImage->Open(ymPict, fn);
    } catch (const EYnkError& e) {
      return e.Message();
    }
    return {};
  }
  QString SaveError(const QString& fn) {
    try {
      FImage->CaptureFile(fn);
    } catch (const EYnkError& e) {
      return e.Message();
    }
    return {};
  }
};

TEST_F(SurfaceFiles, WhiteboardRuling) {
  struct Case {
    QSize size;
    int hInterval = 0;
    int vInterval = 0;
    int hLines = 0;
    int vLines = 0;
  };
  const Case cases[] = {
      {QSize(1000, 700), 40, 40, 17, 25},  // the last vertical line on the right edge
      {QSize(600, 800), 40, 40, 20, 15},   // the last horizontal line on the bottom edge
      {QSize(600, 400), 0, 50, 0, 12},
      {QSize(600, 400), 30, 0, 13, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
    FSetup.WbrdHInterval = c.hInterval;
    FSetup.WbrdVInterval = c.vInterval;
    FParent->resize(c.size);
    ASSERT_TRUE(WaitUntil([&] { return FImage->size() == c.size; }));
    FImage->Open(ymWbrd, QString());
    const QImage& board = FImage->SrcBitmapGet();
    ASSERT_EQ(board.size(), c.size);
    const QColor back = QColor::fromRgba(FSetup.WbrdBackColor);
    // Sample away from the other direction's lines.
    const int freeX = c.vInterval > 0 ? c.vInterval / 2 : 1;
    const int freeY = c.hInterval > 0 ? c.hInterval / 2 : 1;
    const auto rows =
        Runs(board.height(), [&](int y) { return board.pixelColor(freeX, y) != back; });
    const auto cols =
        Runs(board.width(), [&](int x) { return board.pixelColor(x, freeY) != back; });
    ASSERT_EQ(static_cast<int>(rows.size()), c.hLines);
    ASSERT_EQ(static_cast<int>(cols.size()), c.vLines);
    // Line k lies on k * interval (drawn one pixel wide there, smoothed over its neighbour).
    for (int k = 1; k <= c.hLines; ++k) {
      EXPECT_LE(rows[static_cast<size_t>(k - 1)].first, k * c.hInterval);
      EXPECT_GE(rows[static_cast<size_t>(k - 1)].second,
                std::min(k * c.hInterval - 1, board.height() - 1));
    }
    for (int k = 1; k <= c.vLines; ++k) {
      EXPECT_LE(cols[static_cast<size_t>(k - 1)].first, k * c.vInterval);
      EXPECT_GE(cols[static_cast<size_t>(k - 1)].second,
                std::min(k * c.vInterval - 1, board.width() - 1));
    }
    if (!rows.empty()) {
      EXPECT_GT(rows.front().first, 0) << "no line at y = 0";
    }
    if (!cols.empty()) {
      EXPECT_GT(cols.front().first, 0) << "no line at x = 0";
    }
  }
}

TEST_F(SurfaceFiles, WhichPicturesOpen) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray png = Encoded(QSize(64, 32), "png");
  // A 1 x 1 GIF.
  const QByteArray gif = QByteArray::fromHex(
      "47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");
  struct Case {
    const char* name;
    QByteArray content;
    TYnkMode mode;
    QSize size;
  };
  const Case cases[] = {
      {"PHOTO.JPG", Encoded(QSize(40, 30), "jpeg"), ymPict, QSize(40, 30)},
      {"a.b.png", png, ymPict, QSize(64, 32)},
      {"scan.Jpeg", Encoded(QSize(20, 10), "jpeg"), ymPict, QSize(20, 10)},
      {"dot.gif", gif, ymPict, QSize(1, 1)},
      {"old.BMP", Encoded(QSize(7, 9), "bmp"), ymPict, QSize(7, 9)},
      {"picture.tif", png, ymWbrd, QSize(kWidth, kHeight)},
      {"noextension", png, ymWbrd, QSize(kWidth, kHeight)},
      {"png.txt", png, ymWbrd, QSize(kWidth, kHeight)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    WriteBytes(path, c.content);
    // A name that is not a picture's falls back to the whiteboard and says so.
    EXPECT_EQ(OpenError(path).isEmpty(), c.mode == ymPict);
    EXPECT_EQ(FImage->YnkMode(), c.mode);
    EXPECT_EQ(FImage->SrcBitmapGet().size(), c.size);
    EXPECT_EQ(FImage->PenBitmapGet().size(), c.size);
  }
  EXPECT_FALSE(OpenError(dir.filePath(QStringLiteral("missing.png"))).isEmpty());
  EXPECT_EQ(FImage->YnkMode(), ymWbrd);
  // Nothing asked for: the whiteboard, without a word.
  EXPECT_EQ(OpenError(QString()), QString());
  EXPECT_EQ(FImage->YnkMode(), ymWbrd);
  EXPECT_TRUE(TYnkImage::IsPictureFile(QStringLiteral("x.PnG")));
  EXPECT_FALSE(TYnkImage::IsPictureFile(QStringLiteral("x.png.bak")));
}

TEST_F(SurfaceFiles, BrokenOrOversizedPictureRaisesAndLeavesTheSurfaceUsable) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Case {
    const char* name;
    QByteArray content;
    const char* says;
  };
  const Case cases[] = {
      {"broken.png", QByteArray("this is not a picture at all"), "cannot be opened"},
      {"truncated.png", Encoded(QSize(50, 50), "png").left(40), "cannot be opened"},
      {"wide.bmp", BmpHeader(20000, 10), "too large"},
      {"many.bmp", BmpHeader(5000, 4000), "too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Start from a picture, so a fall-back is visible.
    const QString picture = dir.filePath(QStringLiteral("good.png"));
    WriteBytes(picture, Encoded(QSize(64, 48), "png"));
    FImage->Open(ymPict, picture);
    ASSERT_EQ(FImage->YnkMode(), ymPict);

    const QString path = dir.filePath(QString::fromLatin1(c.name));
    WriteBytes(path, c.content);
    try {
      FImage->Open(ymPict, path);
      ADD_FAILURE() << "no error raised";
    } catch (const EYnkError& e) {
      EXPECT_TRUE(e.Message().contains(QDir::toNativeSeparators(path))) << e.what();
      EXPECT_TRUE(e.Message().contains(QLatin1String(c.says))) << e.what();
    }
    // The whiteboard, whole and usable.
    EXPECT_EQ(FImage->YnkMode(), ymWbrd);
    EXPECT_EQ(FImage->SrcBitmapGet().size(), QSize(kWidth, kHeight));
    EXPECT_EQ(FImage->PenBitmapGet().size(), QSize(kWidth, kHeight));
    EXPECT_FLOAT_EQ(FImage->YnkZoomGet(), 1.0f);
    const size_t before = FManager.UndoList().size();
    FImage->YnkHeadSet(YnkPen, 0xFF000000, 6, TStrokeDash::Solid);
    Drag({QPointF(30, 30), QPointF(70, 30)});
    EXPECT_EQ(FManager.UndoList().size(), before + 1);
    EXPECT_EQ(Shown(50, 30), QColor(Qt::black));
  }
}

namespace {

// A 1 x 1 GIF as writers make it: header, colour table, graphic control, image, trailer.
QByteArray TinyGif() {
  return QByteArray(
      "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00\x21\xf9\x04\x01\x00"
      "\x00\x00\x00\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
      43);
}

}  // namespace

// The extension lets a file in; its bytes choose the decoder.
TEST_F(SurfaceFiles, PictureOpensByItsBytesWhateverItsExtensionSays) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Case {
    const char* name;
    QByteArray content;
    QSize size;
  };
  const Case cases[] = {
      {"photo.jpg", Encoded(QSize(40, 30), "png"), QSize(40, 30)},
      {"shot.png", Encoded(QSize(20, 10), "jpeg"), QSize(20, 10)},
      {"anim.bmp", TinyGif(), QSize(1, 1)},
      {"scan.gif", Encoded(QSize(12, 8), "bmp"), QSize(12, 8)},
      // Bytes after the picture's end do no harm.
      {"tail.jpeg", Encoded(QSize(16, 16), "jpeg") + QByteArray(100, 'x'), QSize(16, 16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    WriteBytes(path, c.content);
    EXPECT_EQ(OpenError(path), QString());
    EXPECT_EQ(FImage->YnkMode(), ymPict);
    EXPECT_EQ(FImage->SrcBitmapGet().size(), c.size);
  }
}

// A picture cut short is refused in every format, the same words for all, never shown with
// its missing part black.
TEST_F(SurfaceFiles, TruncatedPictureIsRefusedInEveryFormat) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString damaged = QStringLiteral("the picture is damaged or incomplete.");
  struct Case {
    const char* name;
    QByteArray whole;
  };
  const Case cases[] = {
      {"a.png", Encoded(QSize(64, 48), "png")},
      {"a.jpg", Encoded(QSize(64, 48), "jpeg")},
      {"a.bmp", Encoded(QSize(64, 48), "bmp")},
      {"a.gif", TinyGif()},
  };
  for (const Case& c : cases) {
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    WriteBytes(path, c.whole);
    ASSERT_EQ(OpenError(path), QString()) << c.name;
    // Cut in the header, in the middle, and just before the end of the picture's data.
    const qsizetype n = c.whole.size();
    for (const qsizetype cut : {qsizetype{20}, n / 2, n - 3}) {
      SCOPED_TRACE(::testing::Message() << c.name << " cut at " << cut << " of " << n);
      WriteBytes(path, c.whole.left(cut));
      EXPECT_EQ(OpenError(path), QStringLiteral("\"%1\" cannot be opened: %2")
                                     .arg(QDir::toNativeSeparators(path), damaged));
      EXPECT_EQ(FImage->YnkMode(), ymWbrd);
    }
  }
}

TEST_F(SurfaceFiles, CaptureFileHoldsBackgroundAndInkAtTheBackgroundsResolution) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  FImage->YnkHeadSet(YnkPen, 0xFF000000, 6, TStrokeDash::Solid);
  Drag({QPointF(50, 50), QPointF(150, 50)});
  FImage->YnkHeadSet(YnkMarker, 0xFF00C000, 20, TStrokeDash::Solid);
  Drag({QPointF(60, 200), QPointF(300, 210)});
  for (int i = 0; i < 6; ++i) FImage->ViewZoom0();  // the view does not matter

  QImage expected = FImage->SrcBitmapGet().copy();
  {
    QPainter canvas(&expected);
    canvas.drawImage(0, 0, FImage->PenBitmapGet());
  }
  const QString png = dir.filePath(QStringLiteral("drawing.png"));
  FImage->CaptureFile(png);
  const QImage saved(png);
  ASSERT_EQ(saved.size(), QSize(kWidth, kHeight));
  EXPECT_EQ(MaxDifference(saved, expected, saved.rect()), 0);
  EXPECT_EQ(saved.pixelColor(100, 50), QColor(Qt::black));
  // Dark pixels along the top of the stroke's bounds (y = 46), where a frame would run.
  const auto frameDashes = [](const QImage& image) {
    int dark = 0;
    for (int x = 60; x < 140; ++x) {
      const int l =
          std::min(image.pixelColor(x, 45).lightness(), image.pixelColor(x, 46).lightness());
      dark += l < 200 ? 1 : 0;
    }
    return dark;
  };
  EXPECT_EQ(frameDashes(saved), 0);

  // With a selection the frame is saved too: black dashes along the bounds.
  for (int i = 0; i < 6; ++i) FImage->ViewZoom1();
  FImage->YnkHeadSet(YnkSelectRect, 0xFF000000, 1, TStrokeDash::Solid);
  Drag({QPointF(40, 40), QPointF(160, 60)});
  ASSERT_EQ(FImage->SelectedListGet().size(), 1u);
  const QString selected = dir.filePath(QStringLiteral("selected.png"));
  FImage->CaptureFile(selected);
  const QImage withFrame(selected);
  EXPECT_GT(frameDashes(withFrame), 10);
  EXPECT_LT(frameDashes(withFrame), 80) << "dashed, not solid";
  EXPECT_EQ(withFrame.pixelColor(100, 50), QColor(Qt::black));
  EXPECT_EQ(withFrame.size(), QSize(kWidth, kHeight));

  for (const char* name : {"drawing.jpg", "drawing.jpeg", "drawing.BMP"}) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    FImage->CaptureFile(path);
    EXPECT_EQ(QImage(path).size(), QSize(kWidth, kHeight)) << name;
  }
}

TEST_F(SurfaceFiles, CaptureFileFailuresNameTheFileAndLeaveNothingBehind) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString existing = dir.filePath(QStringLiteral("keep.xyz"));
  WriteBytes(existing, "old contents");
  const QString folder = dir.filePath(QStringLiteral("folder.png"));
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.png")));
  const QStringList before =
      QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

  const QString targets[] = {
      existing,                                         // no encoder for the extension
      dir.filePath(QStringLiteral("anim.gif")),         // decoded, but not encoded
      dir.filePath(QStringLiteral("noextension")),      // no extension at all
      dir.filePath(QStringLiteral("missing/out.png")),  // the folder does not exist
      folder,                                           // a folder of that name
  };
  for (const QString& target : targets) {
    SCOPED_TRACE(target.toStdString());
    try {
      FImage->CaptureFile(target);
      ADD_FAILURE() << "no error raised";
    } catch (const EYnkError& e) {
      EXPECT_TRUE(e.Message().contains(QDir::toNativeSeparators(target))) << e.what();
    }
  }
  EXPECT_EQ(ReadBytes(existing), QByteArray("old contents"));
  EXPECT_TRUE(QFileInfo(folder).isDir());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            before);
}

// Every failed open names the file and the cause; the surface is left on a whole whiteboard.
TEST_F(SurfaceFiles, FailedOpenSaysWhatHappened) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString d = dir.path();
  ASSERT_TRUE(QDir(d).mkdir(QStringLiteral("x.png")));
  ASSERT_TRUE(QFile::link(d + QStringLiteral("/nowhere.png"), d + QStringLiteral("/gone.png")));
  // A pipe, opened for reading, would wait for a writer; a device never ends.
  ASSERT_EQ(::mkfifo(QFile::encodeName(d + QStringLiteral("/pipe.png")).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), d + QStringLiteral("/null.jpg")));
  const QString notRegular =
      QStringLiteral("it is not a regular file (it is a pipe, a device or a socket).");
  const QString notPicture = QStringLiteral(
      "it is not a picture file. Pictures are PNG, JPEG, GIF or BMP files named .png, .jpg, "
      ".jpeg, .gif or .bmp.");
  struct Case {
    const char* name;
    std::optional<QByteArray> content;  // none: the test set the name up above
    QString cause;
  };
  const Case cases[] = {
      {"notes.txt", QByteArray("milk, eggs, bread\n"), notPicture},
      {"broken.png", QByteArray("this is not a picture at all"), notPicture},
      {"x.png", std::nullopt, QStringLiteral("it is a folder, not a picture file.")},
      {"missing.png", std::nullopt, QStringLiteral("there is no such file.")},
      // A link whose file is gone, as a file that vanished before it was read.
      {"gone.png", std::nullopt, QStringLiteral("there is no such file.")},
      {"empty.png", QByteArray(), QStringLiteral("the file is empty (0 bytes).")},
      {"pipe.png", std::nullopt, notRegular},
      {"null.jpg", std::nullopt, notRegular},
      {"truncated.png", Encoded(QSize(50, 50), "png").left(60),
       QStringLiteral("the picture is damaged or incomplete.")},
      // A chunk longer than the file (the fuzzer holds the allocation it would cost).
      {"long-chunk.png", PngWithLongChunk(0x2F000025U),
       QStringLiteral("the picture is damaged or incomplete.")},
      {"scan.png", QByteArray("II*\0\x08\0\0\0", 8) + QByteArray(64, '\0'),
       QStringLiteral("it is a TIFF picture, which cannot be opened. Pictures are PNG, JPEG, GIF "
                      "or BMP files.")},
      {"photo.webp", QByteArray("RIFF\x20\0\0\0WEBPVP8 ", 16) + QByteArray(32, '\0'),
       QStringLiteral("it is a WebP picture, which cannot be opened. Pictures are PNG, JPEG, GIF "
                      "or BMP files.")},
      {"wide.bmp", BmpHeader(20000, 10),
       QStringLiteral("the picture is too large: 20000 x 10 pixels, where at most 16777216 pixels "
                      "(such as 4096 x 4096) and 16384 on a side can be opened.")},
      {"many.bmp", BmpHeader(5000, 4000),
       QStringLiteral("the picture is too large: 5000 x 4000 pixels, where at most 16777216 "
                      "pixels (such as 4096 x 4096) and 16384 on a side can be opened.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    if (c.content) WriteBytes(path, *c.content);
    EXPECT_EQ(
        OpenError(path),
        QStringLiteral("\"%1\" cannot be opened: %2").arg(QDir::toNativeSeparators(path), c.cause));
    EXPECT_EQ(FImage->YnkMode(), ymWbrd);
    EXPECT_EQ(FImage->SrcBitmapGet().size(), QSize(kWidth, kHeight));
    EXPECT_EQ(FImage->PenBitmapGet().size(), QSize(kWidth, kHeight));
  }
  // Permission bits do not stop the superuser.
  if (geteuid() != 0) {
    const QString locked = dir.filePath(QStringLiteral("locked.png"));
    WriteBytes(locked, Encoded(QSize(8, 8), "png"));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    EXPECT_EQ(OpenError(locked),
              QStringLiteral("\"%1\" cannot be opened: permission denied (you may not read this "
                             "file).")
                  .arg(locked));
  }
}

TEST_F(SurfaceFiles, FailedSaveSaysWhatHappened) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.png")));
  struct Case {
    const char* name;
    QString cause;
  };
  const Case cases[] = {
      {"keep.xyz", QStringLiteral("drawings are saved as .png, .jpg or .bmp files, not as .xyz.")},
      {"anim.gif", QStringLiteral("drawings are saved as .png, .jpg or .bmp files, not as .gif.")},
      {"noextension", QStringLiteral("drawings are saved as .png, .jpg or .bmp files, not as "
                                     "files without an extension.")},
      {"missing/out.png",
       QStringLiteral("the folder \"%1\" does not exist.").arg(dir.filePath("missing"))},
      {"folder.png", QStringLiteral("a folder of that name is in the way.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    EXPECT_EQ(SaveError(path), QStringLiteral("\"%1\" cannot be saved: %2").arg(path, c.cause));
  }
}

// The write that fails is the one whose errno is reported: a file-size limit on this process
// makes the real write fail with EFBIG.
TEST_F(SurfaceFiles, FailedWriteReportsTheSystemsCause) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("drawing.bmp"));  // ~480 kB
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = old;
  limit.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const QString error = SaveError(path);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldSignal);
  EXPECT_EQ(error, QStringLiteral("\"%1\" cannot be saved: the file would be larger than the "
                                  "system allows.")
                       .arg(path));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList())
      << "a partial file was left";
}

// Run by the test test_surface_full_disk, which mounts a tiny file system at
// YNK_FULL_DISK_DIR in a private mount namespace; skipped elsewhere.
TEST_F(SurfaceFiles, SaveToAFullDiskSaysTheDiskIsFull) {
  const QString full = qEnvironmentVariable("YNK_FULL_DISK_DIR");
  if (full.isEmpty()) GTEST_SKIP() << "needs the small file system of test_surface_full_disk";
  FImage->YnkHeadSet(YnkPen, 0xFF000000, 6, TStrokeDash::Solid);
  Drag({QPointF(50, 50), QPointF(150, 50)});
  const QString path = full + QStringLiteral("/drawing.bmp");  // ~480 kB on 64 kB
  EXPECT_EQ(SaveError(path), QStringLiteral("\"%1\" cannot be saved: the disk is full.").arg(path));
  EXPECT_FALSE(QFile::exists(path));
}

// The words for causes that a test cannot bring about on this machine.
TEST(FileErrorsTest, SaveCausesFromTheSystemsErrorNumber) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("drawing.png"));
  struct Case {
    int error;
    const char* cause;
  };
  const Case cases[] = {
      {ENOSPC, "the disk is full."},
      {EDQUOT, "your disk quota is used up."},
      {EROFS, "the disk is read-only."},
      {EACCES, "permission denied (you may not write this file or into its folder)."},
  };
  for (const Case& c : cases) {
    const auto cause = FileSaveProblem(path, c.error);
    ASSERT_TRUE(cause.has_value()) << c.cause;
    EXPECT_EQ(FileErrorText(TFileAction::Save, path, *cause),
              QStringLiteral("\"%1\" cannot be saved: %2").arg(path, QLatin1String(c.cause)));
  }
}

// A picture decodes on a worker: the window's timers run meanwhile, under a busy cursor, and
// an Open from there is refused without disturbing the one in progress.
TEST_F(SurfaceFiles, LargePictureDecodesWhileTheEventLoopRuns) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Noise does not compress: decoding takes long enough for the loop to turn many times.
  QImage noise(1536, 1024, QImage::Format_RGB32);
  uint32_t seed = 1;
  for (int y = 0; y < noise.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(noise.scanLine(y));
    for (int x = 0; x < noise.width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      line[x] = 0xFF000000u | (seed >> 8);
    }
  }
  const QString path = dir.filePath(QStringLiteral("noise.png"));
  ASSERT_TRUE(noise.save(path));

  int ticksWhileOpening = 0;
  bool busyCursor = true;
  QString nested;
  QTimer ticker;
  ticker.setInterval(0);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    if (!FImage->IsOpening()) return;
    ++ticksWhileOpening;
    const QCursor* cursor = QGuiApplication::overrideCursor();
    busyCursor = busyCursor && cursor != nullptr && cursor->shape() == Qt::BusyCursor;
    if (ticksWhileOpening == 1) {
      try {
        FImage->Open(ymWbrd, QString());
      } catch (const EYnkError& e) {
        nested = e.Message();
      }
    }
  });
  ticker.start();
  EXPECT_EQ(OpenError(path), QString());
  ticker.stop();
  EXPECT_GT(ticksWhileOpening, 0) << "the event loop stood still while the picture decoded";
  EXPECT_TRUE(busyCursor);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(FImage->IsOpening());
  EXPECT_EQ(nested, QStringLiteral("A picture is still being opened. Try again once it is shown."));
  // The picture, whole, with layers of its size.
  EXPECT_EQ(FImage->YnkMode(), ymPict);
  ASSERT_EQ(FImage->SrcBitmapGet().size(), noise.size());
  EXPECT_EQ(FImage->PenBitmapGet().size(), noise.size());
  EXPECT_EQ(FImage->SrcBitmapGet().pixel(777, 555), noise.pixel(777, 555));
  EXPECT_EQ(FImage->SrcBitmapGet().format(), QImage::Format_ARGB32_Premultiplied);
}
