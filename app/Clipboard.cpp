// The copy of the drawing to the clipboard.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>

#include "app/FrmMain.h"
#include "platform/YnkError.h"

void TFrmMain::CopyToClipboard() {
  // The image is the one the save command writes, made by the same code: a PNG file in a
  // private folder, whose bytes go to the clipboard as they are.
  const QTemporaryDir dir;
  if (!dir.isValid())
    throw EYnkError(QStringLiteral("The drawing cannot be copied to the clipboard: %1.")
                        .arg(dir.errorString()));
  const QString file = dir.filePath(QStringLiteral("drawing.png"));
  QByteArray png;
  try {
    YnkImage->CaptureFile(file);
  } catch (const EYnkError& e) {
    throw EYnkError(
        QStringLiteral("The drawing cannot be copied to the clipboard: %1").arg(e.Message()));
  }
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly) || (png = in.readAll()).isEmpty())
    throw EYnkError(
        QStringLiteral("The drawing cannot be copied to the clipboard: %1.").arg(in.errorString()));
  auto* mime = new QMimeData;
  mime->setData(QStringLiteral("image/png"), png);
  // Programs that ask for another image type get a conversion of the same picture.
  mime->setImageData(QImage::fromData(png, "PNG"));
  // The clipboard owns the data and offers it for as long as the program holds the selection.
  QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}
