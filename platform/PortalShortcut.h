// Internal to platform/ (and the tests' portal backend, which answers the other side): one
// shortcut of the GlobalShortcuts portal interface, (sa{sv}) on the bus.
#pragma once

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace YnkPortal {

struct TShortcut {
  QString Id;
  QVariantMap Properties;
};
using TShortcutList = QList<TShortcut>;

inline QDBusArgument& operator<<(QDBusArgument& AArg, const TShortcut& AShortcut) {
  AArg.beginStructure();
  AArg << AShortcut.Id << AShortcut.Properties;
  AArg.endStructure();
  return AArg;
}

inline const QDBusArgument& operator>>(const QDBusArgument& AArg, TShortcut& AShortcut) {
  AArg.beginStructure();
  AArg >> AShortcut.Id >> AShortcut.Properties;
  AArg.endStructure();
  return AArg;
}

}  // namespace YnkPortal

Q_DECLARE_METATYPE(YnkPortal::TShortcut)
Q_DECLARE_METATYPE(YnkPortal::TShortcutList)

namespace YnkPortal {

// Registers TShortcut and TShortcutList with QtDBus (once).
inline void TypesRegister() {
  static const bool done = [] {
    qDBusRegisterMetaType<TShortcut>();
    qDBusRegisterMetaType<TShortcutList>();
    return true;
  }();
  (void)done;
}

}  // namespace YnkPortal
