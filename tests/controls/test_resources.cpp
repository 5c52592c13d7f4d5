// The pictures and cursors compiled into the program: every name the program asks for exists
// with the size its controls draw and with alpha, names that must stay missing are missing,
// cursor hot spots sit on the picture, the pen cursors keep their ink band inside the body,
// and the desktop icons match the compiled-in one.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cmath>

#include "platform/Services.h"
#include "platform/YnkError.h"
#include "resources/CursorSpots.h"

namespace {

// Toolbar base names with pictures; each exists as <N>D, <N>C and <N>H.
const char* const ToolbarBases[] = {
    "MTAR030",  "MTAR130",      "MTBRUSH30",    "MTCENTER30",   "MTCURSOR30",
    "MTDEF30",  "MTERASEALL30", "MTERASER30",   "MTLINE30",     "MTMARKER30",
    "MTMENU30", "MTNEXT30",     "MTORDER30",    "MTOVAL30",     "MTPEN30",
    "MTPENS30", "MTPICT30",     "MTPOINTER030", "MTPOINTER130", "MTPREF30",
    "MTRBOW30", "MTRECT30",     "MTREDO30",     "MTUNDO30",     "MTWBRD30"};

// Toolbar bases of commands that have no toolbar pictures: a toolbar button given one of them
// must fail loudly, so they must not exist.
const char* const MissingToolbarBases[] = {"MTOPEN30", "MTSAVE30",   "MTZOOM030", "MTZOOM130",
                                           "MTMOVE30", "MTSELECT30", "MTLASSO30", "MTSUB30",
                                           "MTROT030", "MTROT130",   "MTABOUT30", "MTSETUP30",
                                           "MTPLAY30", "MTTEMP30",   "MTCLOSE30"};

// Popup icons of the commands, the pen kinds and the pause state.
const char* const PopupIcons[] = {
    "MTPENS",   "MTPREF",   "MTNEXT",     "MTOPEN",   "MTSAVE",     "MTUNDO",     "MTREDO",
    "MTERASER", "MTZOOM0",  "MTZOOM1",    "MTMOVE",   "MTWBRD",     "MTSELECT",   "MTLASSO",
    "MTSUB",    "MTROT0",   "MTROT1",     "MTABOUT",  "MTSETUP",    "MTPLAY",     "MTTEMP",
    "MTMENU",   "MTCLOSE",  "MTERASEALL", "MTCENTER", "MTPOINTER0", "MTPOINTER1", "MTPICT",
    "MTPEN",    "MTAR0",    "MTAR1",      "MTLINE",   "MTRECT",     "MTOVAL",     "MTBRUSH",
    "MTORDER",  "MTMARKER", "MTPAUSE"};

QString PicturePath(const QString& AName) {
  return QStringLiteral(":/pictures/") + AName + QStringLiteral(".png");
}

QString CursorPath(std::string_view AName) {
  return QStringLiteral(":/cursors/") +
         QString::fromLatin1(AName.data(), static_cast<int>(AName.size())) + QStringLiteral(".png");
}

// The file as decoded, before any conversion: tells whether the PNG itself carries alpha.
QImage Raw(const QString& APath) {
  QImageReader reader(APath);
  return reader.read();
}

int Alpha(const QImage& AImage, int AX, int AY) {
  return qAlpha(AImage.pixel(AX, AY));
}

// Fraction of pixels that are not fully transparent.
double Coverage(const QImage& AImage) {
  int n = 0;
  for (int y = 0; y < AImage.height(); ++y)
    for (int x = 0; x < AImage.width(); ++x) n += Alpha(AImage, x, y) > 0 ? 1 : 0;
  return static_cast<double>(n) / (AImage.width() * AImage.height());
}

double Luminance(QRgb APixel) {
  return 0.299 * qRed(APixel) + 0.587 * qGreen(APixel) + 0.114 * qBlue(APixel);
}

TEST(Resources, ToolbarPicturesComeAsThreeDistinctStatesOfARoundedFace) {
  for (const char* base : ToolbarBases) {
    SCOPED_TRACE(base);
    QImage states[3];
    const char* suffix[3] = {"D", "C", "H"};
    for (int i = 0; i < 3; ++i) {
      const QString name = QString::fromLatin1(base) + QLatin1String(suffix[i]);
      ASSERT_NO_THROW(states[i] = LoadBitmapResource(name));
      EXPECT_EQ(states[i].size(), QSize(30, 30));
      EXPECT_TRUE(Raw(PicturePath(name)).hasAlphaChannel());
      // Transparent corners, solid face: a button that shows the desktop around it.
      EXPECT_EQ(Alpha(states[i], 0, 0), 0);
      EXPECT_EQ(Alpha(states[i], 29, 29), 0);
      EXPECT_GE(Alpha(states[i], 15, 4), 230);
    }
    EXPECT_NE(states[0], states[1]);
    EXPECT_NE(states[0], states[2]);
    EXPECT_NE(states[1], states[2]);
  }
}

TEST(Resources, PreviewFacesKeepTheDotAreaForThePreview) {
  // The plain face has nothing drawn where the colour dot, width and dash previews go.
  const QImage plain = LoadBitmapResource(QStringLiteral("MTDEF30D"));
  const QRgb middle = plain.pixel(15, 15);
  for (int y = 7; y <= 23; ++y)
    for (int x = 7; x <= 23; ++x) {
      if (std::hypot(x + 0.5 - 15, y + 0.5 - 15) > 8.5) continue;
      const QRgb px = plain.pixel(x, y);
      EXPECT_LE(std::abs(qRed(px) - qRed(middle)) + std::abs(qGreen(px) - qGreen(middle)) +
                    std::abs(qBlue(px) - qBlue(middle)),
                60)
          << "at " << x << "," << y;
    }
  // The rainbow face fills the dot with many hues.
  const QImage rainbow = LoadBitmapResource(QStringLiteral("MTRBOW30D"));
  QSet<int> hues;
  for (int a = 0; a < 360; a += 15) {
    const double r = 7.0, t = a * M_PI / 180;
    const QColor c = rainbow.pixelColor(qRound(15 + r * std::cos(t)), qRound(15 + r * std::sin(t)));
    if (c.hsvSaturation() > 100) hues.insert(c.hsvHue() / 30);
  }
  EXPECT_GE(hues.size(), 6);
}

TEST(Resources, PopupIconsAreMasksAboveTheCaption) {
  for (const char* name : PopupIcons) {
    SCOPED_TRACE(name);
    QImage icon;
    ASSERT_NO_THROW(icon = LoadBitmapResource(QString::fromLatin1(name)));
    EXPECT_EQ(icon.size(), QSize(60, 60));
    EXPECT_TRUE(Raw(PicturePath(QString::fromLatin1(name))).hasAlphaChannel());
    // The flat button redraws the alpha alone: a glyph, neither empty nor a solid block.
    const double coverage = Coverage(icon);
    EXPECT_GT(coverage, 0.02);
    EXPECT_LT(coverage, 0.5);
    // The caption is written along the bottom; the glyph stays clear of it.
    for (int y = 44; y < 60; ++y)
      for (int x = 0; x < 60; ++x) ASSERT_LE(Alpha(icon, x, y), 8) << "at " << x << "," << y;
  }
}

TEST(Resources, CheckMarksFitTheirButtonsAboveTheCaption) {
  const struct {
    const char* Name;
    int Size;
  } cases[] = {{"FBCHECKEDS", 60}, {"FBCHECKEDL", 90}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QImage check = LoadBitmapResource(QString::fromLatin1(c.Name));
    EXPECT_EQ(check.size(), QSize(c.Size, c.Size));
    EXPECT_TRUE(Raw(PicturePath(QString::fromLatin1(c.Name))).hasAlphaChannel());
    EXPECT_GT(Coverage(check), 0.02);
    EXPECT_LT(Coverage(check), 0.4);
    for (int y = c.Size * 44 / 60; y < c.Size; ++y)
      for (int x = 0; x < c.Size; ++x) ASSERT_LE(Alpha(check, x, y), 8);
  }
}

TEST(Resources, SplashSkinAndIcon) {
  const QImage splash = LoadBitmapResource(QStringLiteral("YNK3SPLASH"));
  const QImage skin = LoadBitmapResource(QStringLiteral("YNK3SKIN"));
  const QImage icon = LoadBitmapResource(QStringLiteral("YNK3ICON64"));
  EXPECT_EQ(splash.size(), QSize(512, 256));
  EXPECT_EQ(skin.size(), QSize(512, 256));
  EXPECT_EQ(icon.size(), QSize(64, 64));
  for (const char* name : {"YNK3SPLASH", "YNK3SKIN", "YNK3ICON64"})
    EXPECT_TRUE(Raw(PicturePath(QString::fromLatin1(name))).hasAlphaChannel()) << name;
  // Window backgrounds are opaque everywhere.
  for (const QImage* img : {&splash, &skin})
    for (int y = 0; y < 256; y += 5)
      for (int x = 0; x < 512; x += 5) ASSERT_EQ(Alpha(*img, x, y), 255);
  // The about box writes black and blue lines, centred, between its two bands: the skin is
  // light there.
  for (int y = 70; y < 210; y += 3)
    for (int x = 110; x < 402; x += 3)
      ASSERT_GT(Luminance(skin.pixel(x, y)), 200.0) << "at " << x << "," << y;
  // The icon is a tile: clear corners, solid middle.
  EXPECT_EQ(Alpha(icon, 0, 0), 0);
  EXPECT_EQ(Alpha(icon, 32, 32), 255);
}

TEST(Resources, CommandsWithoutToolbarPicturesStayWithout) {
  for (const char* base : MissingToolbarBases) {
    const QString name = QString::fromLatin1(base) + QStringLiteral("D");
    try {
      LoadBitmapResource(name);
      ADD_FAILURE() << "unexpected picture " << base;
    } catch (const EYnkError& e) {
      EXPECT_TRUE(e.Message().contains(name)) << e.what();
    }
  }
}

TEST(Resources, CursorsMatchTheHotSpotTable) {
  QSet<QString> names;
  for (const TCursorSpot& spot : CursorSpots) {
    SCOPED_TRACE(std::string(spot.Name));
    names.insert(QString::fromLatin1(spot.Name.data(), static_cast<int>(spot.Name.size())));
    const QImage cursor = Raw(CursorPath(spot.Name));
    ASSERT_FALSE(cursor.isNull());
    EXPECT_EQ(cursor.size(), QSize(CursorSize, CursorSize));
    EXPECT_TRUE(cursor.hasAlphaChannel());
    ASSERT_GE(spot.X, 0);
    ASSERT_LT(spot.X, CursorSize);
    ASSERT_GE(spot.Y, 0);
    ASSERT_LT(spot.Y, CursorSize);
    // The hot spot is on the drawing (its tip, or the middle of a centred arrow). The closed
    // hand shares the open hand's spot above its fist, so the view does not jump on a grab.
    if (spot.Name == "CRHAND1") continue;
    int best = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int x = spot.X + dx, y = spot.Y + dy;
        if (x >= 0 && y >= 0 && x < CursorSize && y < CursorSize)
          best = std::max(best, Alpha(cursor, x, y));
      }
    EXPECT_GE(best, 128);
  }
  // Exactly the cursors of the table are compiled in, at ratio 1 and drawn at 1.5 and 2.
  QSet<QString> files;
  for (const QString& file : QDir(QStringLiteral(":/cursors")).entryList(QDir::Files))
    files.insert(file.chopped(4));
  QSet<QString> expected;
  for (const QString& name : names)
    for (const char* suffix : {"", "@1.5x", "@2x"}) expected.insert(name + suffix);
  EXPECT_EQ(files, expected);
}

// Every picture and cursor is drawn again at 1.5 and 2 times its size (not enlarged: at 2 the
// toolbar's faces have edges one device pixel wide, which a blown-up picture would double).
TEST(Resources, PicturesAreDrawnAtTheHigherRatios) {
  int pictures = 0;
  for (const char* folder : {"pictures", "cursors"}) {
    const QDir dir(QStringLiteral(":/") + folder);
    for (const QString& file : dir.entryList(QDir::Files)) {
      if (file.contains(QLatin1Char('@'))) continue;
      SCOPED_TRACE(file.toStdString());
      const QImage plain = Raw(dir.filePath(file));
      ASSERT_FALSE(plain.isNull());
      for (const qreal ratio : {1.5, 2.0}) {
        const QString name = file.chopped(4) + QStringLiteral("@%1x.png").arg(ratio);
        const QImage scaled = Raw(dir.filePath(name));
        ASSERT_FALSE(scaled.isNull()) << name.toStdString();
        EXPECT_EQ(scaled.size(), (QSizeF(plain.size()) * ratio).toSize()) << name.toStdString();
        EXPECT_EQ(scaled.hasAlphaChannel(), plain.hasAlphaChannel());
        // The loader gives the picture for a ratio with that ratio and the logical size at 1.
        const QImage loaded =
            LoadScaledResource(QString::fromLatin1(folder), file.chopped(4), ratio);
        EXPECT_EQ(loaded.devicePixelRatio(), ratio);
        EXPECT_EQ(loaded.deviceIndependentSize(), QSizeF(plain.size()));
      }
      // Between the drawn ratios the next one above is reduced to the ratio.
      const QImage between = LoadScaledResource(QString::fromLatin1(folder), file.chopped(4), 1.25);
      EXPECT_EQ(between.size(), (QSizeF(plain.size()) * 1.25).toSize());
      ++pictures;
    }
  }
  EXPECT_GT(pictures, 100);
}

// A toolbar face at 2 is drawn at 2, not the picture at 1 enlarged.
TEST(Resources, ToolbarFaceAtTwoIsNotEnlarged) {
  const QImage plain = Raw(PicturePath(QStringLiteral("MTPEN30D")));
  const QImage twice = Raw(QStringLiteral(":/pictures/MTPEN30D@2x.png"));
  ASSERT_EQ(twice.size(), plain.size() * 2);
  // An enlarged picture repeats each pixel twice; one drawn at 2 has rows that differ from
  // their neighbour where the glyph's edges run.
  int differing = 0;
  for (int y = 0; y + 1 < twice.height(); y += 2)
    for (int x = 0; x < twice.width(); ++x)
      if (twice.pixel(x, y) != twice.pixel(x, y + 1)) ++differing;
  EXPECT_GT(differing, 40);
}

TEST(Resources, PenCursorInkBandIsOpaqueAndEnclosedByTheBody) {
  for (const char* name : {"CRPEN", "CRMARKER", "CRRBPEN", "CRRBMARKER"}) {
    SCOPED_TRACE(name);
    const QImage cursor = Raw(CursorPath(name)).convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> colors;
    for (const TTintRun& run : PenTintBand)
      for (int x = run.X0; x <= run.X1; ++x) {
        EXPECT_EQ(Alpha(cursor, x, run.Y), 255) << "band pixel " << x << "," << run.Y;
        colors.insert(cursor.pixel(x, run.Y));
        // A tinted copy must not paint into the clear area around the pen.
        for (const QPoint d : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)})
          EXPECT_GE(Alpha(cursor, x + d.x(), run.Y + d.y()), 200)
              << "next to band pixel " << x << "," << run.Y;
      }
    if (QByteArray(name).startsWith("CRRB"))
      EXPECT_GE(colors.size(), 5);
    else
      EXPECT_EQ(colors.size(), 1);
  }
}

TEST(Resources, DesktopIconsAreTheCompiledInIconAtEverySize) {
  const QImage icon64 = LoadBitmapResource(QStringLiteral("YNK3ICON64"));
  for (int n : {16, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(n);
    const QString path = QStringLiteral(YNK_ICON_THEME_DIR "/%1x%1/apps/ynkora-desktop.png").arg(n);
    const QImage icon = Raw(path);
    ASSERT_FALSE(icon.isNull()) << path.toStdString();
    EXPECT_EQ(icon.size(), QSize(n, n));
    EXPECT_TRUE(icon.hasAlphaChannel());
    EXPECT_EQ(Alpha(icon, 0, 0), 0);
    EXPECT_EQ(Alpha(icon, n / 2, n / 2), 255);
    if (n == 64) {
      EXPECT_EQ(icon.convertToFormat(QImage::Format_ARGB32_Premultiplied), icon64);
    }
  }
}

TEST(Resources, DesktopSvgIsTheGeneratorsDrawing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString out = dir.filePath(QStringLiteral("icon.svg"));
  QProcess gen;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
  gen.setProcessEnvironment(env);
  gen.start(QStringLiteral(YNK_ARTGEN_PATH), {QStringLiteral("--svg"), out});
  ASSERT_TRUE(gen.waitForFinished(60000));
  ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();

  QFile generated(out), stored(QStringLiteral(YNK_DESKTOP_SVG));
  ASSERT_TRUE(generated.open(QIODevice::ReadOnly));
  ASSERT_TRUE(stored.open(QIODevice::ReadOnly)) << YNK_DESKTOP_SVG;
  const QByteArray svg = stored.readAll();
  EXPECT_EQ(svg, generated.readAll())
      << "resources/icons/ynkora-desktop.svg is out of date: build the target ynk_art_svg";

  QXmlStreamReader xml(svg);
  ASSERT_TRUE(xml.readNextStartElement());
  EXPECT_EQ(xml.name(), QLatin1String("svg"));
  EXPECT_EQ(xml.attributes().value(QLatin1String("viewBox")), QLatin1String("0 0 256 256"));
  int paths = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == QLatin1String("path")) ++paths;
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_GE(paths, 3);
}

}  // namespace
