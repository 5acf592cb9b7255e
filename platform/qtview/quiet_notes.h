#pragma once
// Qt's notes that say nothing is wrong (the offscreen platform cannot raise a window or pass
// on its size hints; no runtime folder is set, so Qt makes one) are kept from the user of a
// program; all else passes to the handler that was there.

#include <QString>
#include <QtGlobal>

namespace qtview {

inline QtMessageHandler& PassedOnNotes() {
  static QtMessageHandler handler = nullptr;
  return handler;
}

inline void QuietStartupNotes(QtMsgType type, const QMessageLogContext& context,
                              const QString& text) {
  if (type == QtWarningMsg &&
      (text.startsWith(QLatin1String("This plugin does not support ")) ||
       text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))) {
    return;
  }
  if (PassedOnNotes() != nullptr) PassedOnNotes()(type, context, text);
}

// Installs the filter for the whole process, before the application object is made.
inline void QuietenStartupNotes() { PassedOnNotes() = qInstallMessageHandler(QuietStartupNotes); }

}  // namespace qtview
