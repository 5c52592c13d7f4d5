// The three backgrounds, the history operations reached through the surface, and saving the
// drawing as an image file.
#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScreen>
#include <cerrno>
#include <thread>

#include "platform/FileErrors.h"
#include "platform/Monitors.h"
#include "platform/YnkError.h"
#include "settings/Settings.h"
#include "surface/PictureFile.h"
#include "surface/YnkImage.h"

namespace {

constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;

}  // namespace

bool TYnkImage::IsPictureFile(const QString& fn) {
  const QString ext = QFileInfo(fn).suffix().toLower();
  return ext == QLatin1String("png") || ext == QLatin1String("jpeg") ||
         ext == QLatin1String("jpg") || ext == QLatin1String("gif") || ext == QLatin1String("bmp");
}

void TYnkImage::Open(TYnkMode AYnkMode, const QString& fn, const std::function<void()>& AOpened) {
  // A decode in progress runs the event loop; an Open from there would rebuild the layers
  // under it.
  if (FOpening)
    throw EYnkError(QStringLiteral("A picture is still being opened. Try again once it is shown."));
  // A drag in progress belongs to the old background.
  FGesture.Cancel();
  const uint64_t seq = ++FOpenSeq;
  QString error;
  switch (AYnkMode) {
    case ymPict: {
      TPictLoaded loaded;
      // No name: nothing was asked for, so the whiteboard without a word.
      if (!fn.isEmpty()) {
        try {
          loaded = PictLoad(fn);
        } catch (const EYnkError& e) {
          // Fall back to the whiteboard first, so the surface stays whole, then report.
          error = e.Message();
        }
      }
      if (!loaded.Picture.isNull())
        FView.BackgroundSet(ymPict, loaded.Picture, std::move(loaded.Composition));
      else
        FView.BackgroundSet(ymWbrd, WbrdBuild());
      break;
    }
    case ymDesktop: {
      const QPointer<TYnkImage> self(this);
      MonitorCapture(FSetup->CaptureMonitor, [self, seq, AOpened](const QImage& ACapture) {
        TYnkImage* const image = self.data();
        if (image == nullptr || image->FOpenSeq != seq) return;
        image->FView.BackgroundSet(ymDesktop, ACapture);
        image->BackgroundShow();
        if (AOpened) AOpened();
      });
      return;
    }
    case ymWbrd:
    case ymNone:
      FView.BackgroundSet(ymWbrd, WbrdBuild());
      break;
  }
  BackgroundShow();
  if (AOpened) AOpened();
  if (!error.isEmpty()) throw EYnkError(error);
}

void TYnkImage::BackgroundShow() {
  FView.BitmapCenter();
  if (FView.YnkManager() != nullptr)
    FView.LayersUpdate();
  else
    FView.BitmapUpdate();
}

QImage TYnkImage::WbrdBuild() const {
  QSize size = ViewSize();
  if (size.isEmpty()) {
    // Built before the widget has an area: take the screen's size, which the window usually
    // gets; the board is fitted into whatever size comes.
    const QScreen* s = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    size = s != nullptr ? (QSizeF(s->geometry().size()) * s->devicePixelRatio()).toSize() : QSize();
    if (size.isEmpty()) size = QSize(1920, 1080);
  }
  const int W = size.width();
  const int H = size.height();
  QImage board(W, H, kFormat);
  board.fill(QColor::fromRgba(FSetup->WbrdBackColor));
  QPainter canvas(&board);
  canvas.setRenderHint(QPainter::Antialiasing);
  // The board is in device pixels; its rules are one interface unit thick, at intervals in
  // interface units.
  const double ratio = FView.PixelRatio();
  QPen pen(QColor::fromRgba(FSetup->WbrdLineColor));
  pen.setWidthF(ratio);
  pen.setStyle(Qt::SolidLine);
  canvas.setPen(pen);
  if (FSetup->WbrdHInterval > 0) {
    const double step = FSetup->WbrdHInterval * ratio;
    for (int k = 1; k * step <= H; ++k) {
      const double y = k * step;
      canvas.drawLine(QLineF(0, y, W, y));
    }
  }
  if (FSetup->WbrdVInterval > 0) {
    const double step = FSetup->WbrdVInterval * ratio;
    for (int k = 1; k * step <= W; ++k) {
      const double x = k * step;
      canvas.drawLine(QLineF(x, 0, x, H));
    }
  }
  canvas.end();
  return board;
}

TYnkImage::TPictLoaded TYnkImage::PictLoad(const QString& fn) {
  if (const auto problem = FileOpenProblem(fn)) throw FileError(TFileAction::Open, fn, *problem);
  if (!IsPictureFile(fn)) {
    QFile file(fn);
    const QString format =
        file.open(QIODevice::ReadOnly) ? UnreadablePictureFormat(file.read(64)) : QString();
    if (format.isEmpty()) throw FileError(TFileAction::Open, fn, TFileCause::NotPicture);
    throw FileError(TFileAction::Open, fn, TFileCause::UnreadableFormat, format);
  }
  // Every outcome replaces the background: let the old layers go before the new picture
  // arrives, so two image-sized sets are never held at once.
  FView.BackgroundSet(ymWbrd, QImage());
  // Process-wide; set here, on the GUI thread, before any decode starts. It bounds formats
  // that do not declare their size (8 bytes a pixel allows 16-bit channels).
  QImageReader::setAllocationLimit(static_cast<int>(PictMaxPixels * 8 / (qint64{1024} * 1024)) + 1);

  // Decoding a large picture takes seconds: a worker decodes while the window keeps painting
  // and its timers run. User input waits until the picture is there, so no command starts
  // on a half-built surface.
  TPictDecoded decoded;
  QImage composition;
  {
    const QScopedValueRollback opening(FOpening, true);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    const auto cursorBack = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    QEventLoop loop;
    std::thread worker([&decoded, &composition, &loop, fn] {
      try {
        decoded = PictDecode(fn);
        // The composition starts as the picture; written here, its pages are not faulted in
        // on the GUI thread (about 0.2 s for 4096 x 4096).
        if (!decoded.Image.isNull()) composition = decoded.Image.copy();
      } catch (const std::bad_alloc&) {
        decoded = {QImage(), TPictFailure{TFileCause::Other,
                                          QStringLiteral("there is not enough memory for it")}};
      } catch (const std::exception& e) {
        decoded = {QImage(), TPictFailure{TFileCause::Other, QString::fromLocal8Bit(e.what())}};
      }
      // Queued: a quit before exec() would be lost.
      QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
  }
  if (decoded.Failure)
    throw FileError(TFileAction::Open, fn, decoded.Failure->Cause, decoded.Failure->Detail);
  return {std::move(decoded.Image), std::move(composition)};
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
  const auto failed = [&fn](TFileCause ACause, const QString& ADetail = {}) {
    return FileError(TFileAction::Save, fn, ACause, ADetail);
  };
  // The errno kept at the failing call says more than Qt's text ("Unknown error").
  const auto diskFailed = [&fn, &failed](int AErrno, const QString& AQtText) {
    if (const auto cause = FileSaveProblem(fn, AErrno)) return failed(*cause);
    return failed(TFileCause::Other, AQtText);
  };
  const QImage image = FView.ImageCompose();
  if (image.isNull())
    throw failed(TFileCause::Other, QStringLiteral("there is no drawing to save yet"));
  const QByteArray format = QFileInfo(fn).suffix().toLower().toLatin1();
  if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format))
    throw failed(TFileCause::NoEncoder,
                 format.isEmpty() ? QString() : QStringLiteral(".") + QString::fromLatin1(format));
  if (QFileInfo(fn).isDir()) throw failed(TFileCause::Folder);

  // Encoded in memory first: the encoder's faults and the disk's then come apart.
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image)) throw failed(TFileCause::Other, writer.errorString());
  }
  // Written beside the target and renamed over it only when complete. Unbuffered, so the
  // write that fails is the one checked here, with its errno.
  QSaveFile file(fn);
  errno = 0;
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    throw diskFailed(errno, file.errorString());
  errno = 0;
  if (file.write(bytes) != bytes.size()) {
    const int error = errno;
    const QString text = file.errorString();
    file.cancelWriting();
    throw diskFailed(error, text);
  }
  errno = 0;
  if (!file.commit()) throw diskFailed(errno, file.errorString());
}
