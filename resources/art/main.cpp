// ynk_artgen: draws every picture and cursor of the program and writes them as PNG files with
// a Qt resource collection, so the pictures live in the repository as code, not as binaries.
//
//   ynk_artgen --out DIR      pictures/, cursors/, icons/hicolor/, ynk_art.qrc under DIR
//   ynk_artgen --svg FILE     the scalable application icon
//   ynk_artgen --sheets DIR   contact sheets for review
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTextStream>
#include <array>
#include <cstdio>
#include <exception>

#include "ArtKit.h"
#include "Brand.h"
#include "Buttons.h"
#include "Cursors.h"
#include "Sheets.h"

namespace {

// The ratios that pictures and cursors are drawn at besides 1, as "<NAME>@<ratio>x.png". The
// program takes the first one at or above its screen's ratio and reduces it when it is above.
constexpr std::array<qreal, 2> ExtraScales{1.5, 2.0};

art::TImageSet DrawAll() {
  art::TImageSet images;
  art::AddToolbarPictures(images);
  art::AddPopupIcons(images);
  art::AddCursors(images);
  art::AddBrandPictures(images);
  for (const qreal scale : ExtraScales) {
    art::ArtScaleSet(scale);
    art::TImageSet scaled;
    art::AddToolbarPictures(scaled);
    art::AddPopupIcons(scaled);
    art::AddCursors(scaled);
    art::AddBrandPictures(scaled);
    const QString suffix = QStringLiteral("@%1x.png").arg(scale);
    for (auto& [path, image] : scaled) {
      // The desktop icons come in sizes of their own.
      if (path.startsWith(QLatin1String("icons/"))) continue;
      images[path.chopped(4) + suffix] = std::move(image);
    }
  }
  art::ArtScaleSet(1.0);
  return images;
}

bool WriteFile(const QString& APath, const QByteArray& AData) {
  QDir().mkpath(QFileInfo(APath).absolutePath());
  QSaveFile file(APath);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(AData);
  return file.commit();
}

// The SVG lives in the source tree: leave its time stamp alone when nothing changed.
bool WriteIfChanged(const QString& APath, const QByteArray& AData) {
  QFile old(APath);
  if (old.open(QIODevice::ReadOnly) && old.readAll() == AData) return true;
  return WriteFile(APath, AData);
}

QByteArray PngBytes(const QImage& AImage) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Straight alpha in the file; readers premultiply as they need.
  AImage.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
  return bytes;
}

bool WriteAll(const art::TImageSet& AImages, const QString& AOut) {
  bool ok = true;
  QString qrc;
  QTextStream s(&qrc);
  s << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
  for (const auto& [path, image] : AImages) {
    ok = WriteFile(QDir(AOut).filePath(path), PngBytes(image)) && ok;
    // The desktop icons are installed files, not compiled-in resources.
    if (!path.startsWith(QLatin1String("icons/"))) s << "  <file>" << path << "</file>\n";
  }
  s << "</qresource>\n</RCC>\n";
  ok = WriteFile(QDir(AOut).filePath("ynk_art.qrc"), qrc.toUtf8()) && ok;
  return ok;
}

// The build runs the tool without a session; Qt's note about the missing runtime folder is
// noise there. Everything else goes through.
void MessageFilter(QtMsgType AType, const QMessageLogContext&, const QString& AText) {
  if (AType == QtWarningMsg && AText.startsWith(QLatin1String("QStandardPaths:"))) return;
  std::fprintf(stderr, "%s\n", qPrintable(AText));
}

int Usage() {
  std::fputs("usage: ynk_artgen --out DIR | --svg FILE | --sheets DIR\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Text needs a GUI application; no display is needed to draw into images.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(MessageFilter);
  QGuiApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 3) return Usage();
  const QString& mode = args[1];
  const QString& target = args[2];
  try {
    if (mode == QLatin1String("--svg")) {
      if (!WriteIfChanged(target, art::AppIconSvg().toUtf8())) {
        std::fprintf(stderr, "ynk_artgen: cannot write %s\n", qPrintable(target));
        return 1;
      }
      return 0;
    }
    const art::TImageSet images = DrawAll();
    if (mode == QLatin1String("--out")) {
      if (!WriteAll(images, target)) {
        std::fprintf(stderr, "ynk_artgen: cannot write the pictures into %s\n", qPrintable(target));
        return 1;
      }
      return 0;
    }
    if (mode == QLatin1String("--sheets")) {
      if (!art::WriteContactSheets(images, target)) {
        std::fprintf(stderr, "ynk_artgen: cannot write the sheets into %s\n", qPrintable(target));
        return 1;
      }
      return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ynk_artgen: %s\n", e.what());
    return 1;
  }
  return Usage();
}
