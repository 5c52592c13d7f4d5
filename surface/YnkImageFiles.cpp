// The three backgrounds, the history operations reached through the surface, and saving the
// drawing as an image file.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QScreen>

#include "platform/Monitors.h"
#include "platform/YnkError.h"
#include "settings/Settings.h"
#include "surface/YnkImage.h"

namespace {

constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;

QString Shown(const QString& fn) {
  return QDir::toNativeSeparators(fn);
}

}  // namespace

bool TYnkImage::IsPictureFile(const QString& fn) {
  const QString ext = QFileInfo(fn).suffix().toLower();
  return ext == QLatin1String("png") || ext == QLatin1String("jpeg") ||
         ext == QLatin1String("jpg") || ext == QLatin1String("gif") || ext == QLatin1String("bmp");
}

void TYnkImage::Open(TYnkMode AYnkMode, const QString& fn) {
  // A drag in progress belongs to the old background.
  FGesture.Cancel();
  QString error;
  switch (AYnkMode) {
    case ymPict: {
      QImage picture;
      if (QFileInfo(fn).isFile() && IsPictureFile(fn)) {
        try {
          picture = PictLoad(fn);
        } catch (const EYnkError& e) {
          // Fall back to the whiteboard first, so the surface stays whole, then report.
          error = e.Message();
        }
      }
      if (!picture.isNull())
        FView.BackgroundSet(ymPict, picture);
      else
        FView.BackgroundSet(ymWbrd, WbrdBuild());
      break;
    }
    case ymDesktop:
      FView.BackgroundSet(ymDesktop, DesktopCapture());
      break;
    case ymWbrd:
    case ymNone:
      FView.BackgroundSet(ymWbrd, WbrdBuild());
      break;
  }
  FView.BitmapCenter();
  if (FView.YnkManager() != nullptr)
    FView.LayersUpdate();
  else
    FView.BitmapUpdate();
  if (!error.isEmpty()) throw EYnkError(error);
}

QImage TYnkImage::WbrdBuild() const {
  QSize size = ViewSize();
  if (size.isEmpty()) {
    // Built before the widget has an area: take the screen's size, which the window usually
    // gets; the board is fitted into whatever size comes.
    const QScreen* s = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    size = s != nullptr ? s->geometry().size() : QSize();
    if (size.isEmpty()) size = QSize(1920, 1080);
  }
  const int W = size.width();
  const int H = size.height();
  QImage board(W, H, kFormat);
  board.fill(QColor::fromRgba(FSetup->WbrdBackColor));
  QPainter canvas(&board);
  canvas.setRenderHint(QPainter::Antialiasing);
  QPen pen(QColor::fromRgba(FSetup->WbrdLineColor));
  pen.setWidthF(1.0);
  pen.setStyle(Qt::SolidLine);
  canvas.setPen(pen);
  if (FSetup->WbrdHInterval > 0) {
    for (int k = 1; k <= H / FSetup->WbrdHInterval; ++k) {
      const double y = static_cast<double>(k) * FSetup->WbrdHInterval;
      canvas.drawLine(QLineF(0, y, W, y));
    }
  }
  if (FSetup->WbrdVInterval > 0) {
    for (int k = 1; k <= W / FSetup->WbrdVInterval; ++k) {
      const double x = static_cast<double>(k) * FSetup->WbrdVInterval;
      canvas.drawLine(QLineF(x, 0, x, H));
    }
  }
  canvas.end();
  return board;
}

QImage TYnkImage::PictLoad(const QString& fn) {
  const auto tooLarge = [&fn](QSize size) {
    return EYnkError(
        QStringLiteral("The picture \"%1\" is too large to open (%2 x %3 pixels). Pictures of up "
                       "to %4 pixels (for example 4096 x 4096) and at most %5 pixels on a side "
                       "can be opened.")
            .arg(Shown(fn))
            .arg(size.width())
            .arg(size.height())
            .arg(PictMaxPixels)
            .arg(PictMaxSide));
  };
  const auto fits = [](QSize size) {
    return size.width() <= PictMaxSide && size.height() <= PictMaxSide &&
           static_cast<qint64>(size.width()) * size.height() <= PictMaxPixels;
  };

  QImageReader reader(fn);
  // Photos carry their orientation; show them upright.
  reader.setAutoTransform(true);
  // Check the size from the header before anything is decoded.
  const QSize declared = reader.size();
  if (declared.isValid() && !fits(declared)) throw tooLarge(declared);
  // Also bounds the decoder for formats that do not declare their size (8 bytes a pixel
  // allows 16-bit channels).
  reader.setAllocationLimit(static_cast<int>(PictMaxPixels * 8 / (qint64{1024} * 1024)) + 1);
  QImage image = reader.read();
  if (image.isNull())
    throw EYnkError(QStringLiteral("The picture \"%1\" cannot be opened: %2.")
                        .arg(Shown(fn), reader.errorString()));
  if (!fits(image.size())) throw tooLarge(image.size());
  return image.convertToFormat(kFormat);
}

QImage TYnkImage::DesktopCapture() const {
  QImage capture;
  MonitorCapture(FSetup->CaptureMonitor, capture);
  return capture;
}

void TYnkImage::EraseAll() {
  if (FView.YnkManager() == nullptr) return;
  FView.YnkManager()->Add(YnkEraseAll);
  FView.LayersUpdate();
  Q_EMIT HistoryChanged();
}

void TYnkImage::Undo() {
  TYnkManager* manager = FView.YnkManager();
  if (manager == nullptr || !manager->CanUndo()) return;
  manager->Undo();
  FView.LayersUpdate();
  Q_EMIT HistoryChanged();
}

void TYnkImage::Redo() {
  TYnkManager* manager = FView.YnkManager();
  if (manager == nullptr || !manager->CanRedo()) return;
  manager->Redo();
  FView.LayersUpdate();
  Q_EMIT HistoryChanged();
}

bool TYnkImage::CanUndo() const {
  return FView.YnkManager() != nullptr && FView.YnkManager()->CanUndo();
}

bool TYnkImage::CanRedo() const {
  return FView.YnkManager() != nullptr && FView.YnkManager()->CanRedo();
}

void TYnkImage::CaptureFile(const QString& fn) const {
  const QImage image = FView.ImageCompose();
  if (image.isNull())
    throw EYnkError(
        QStringLiteral("\"%1\" cannot be saved: there is no drawing to save yet.").arg(Shown(fn)));
  const QByteArray format = QFileInfo(fn).suffix().toLower().toLatin1();
  if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format))
    throw EYnkError(QStringLiteral("\"%1\" cannot be saved: there is no image encoder for the "
                                   "extension \"%2\". Use .png, .jpg or .bmp.")
                        .arg(Shown(fn), format.isEmpty() ? QStringLiteral("(none)")
                                                         : QStringLiteral(".") + format));

  // Written beside the target and renamed over it only when complete.
  QSaveFile file(fn);
  if (!file.open(QIODevice::WriteOnly))
    throw EYnkError(
        QStringLiteral("\"%1\" cannot be saved: %2.").arg(Shown(fn), file.errorString()));
  QImageWriter writer(&file, format);
  if (!writer.write(image)) {
    const QString reason = writer.errorString();
    file.cancelWriting();
    throw EYnkError(QStringLiteral("\"%1\" cannot be saved: %2.").arg(Shown(fn), reason));
  }
  if (!file.commit())
    throw EYnkError(
        QStringLiteral("\"%1\" cannot be saved: %2.").arg(Shown(fn), file.errorString()));
}
