#include "platform/Services.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QUrl>

#include "platform/YnkError.h"

QString ConfigBaseDir() {
  const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
  // Relative values are invalid by the XDG rules and are ignored.
  if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
  return QDir::homePath() + QStringLiteral("/.config");
}

QImage LoadBitmapResource(const QString& AName) {
  const QString path = QStringLiteral(":/pictures/") + AName + QStringLiteral(".png");
  if (!QFile::exists(path))
    throw EYnkError(QStringLiteral("The picture resource \"%1\" is missing.").arg(AName));
  QImage img(path);
  if (img.isNull())
    throw EYnkError(QStringLiteral("The picture resource \"%1\" cannot be decoded.").arg(AName));
  return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool OpenUrl(const QString& AUrl) {
  return QDesktopServices::openUrl(QUrl(AUrl));
}

QString VersionText() {
  return QStringLiteral(YNK_VERSION_TEXT);
}
