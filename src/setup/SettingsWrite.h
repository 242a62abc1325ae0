#pragma once
#include <QString>

class TIniFile;

// Writes the changes an operator's act made to the settings, now. A write
// that fails is told in the error box with the file's path and the system's
// reason, so the operator is never left believing a choice was stored; the
// caller then keeps its state as it was. True when the file holds the
// changes.
bool StoreSettings(TIniFile &ini);

// The error box's text for a settings file that could not be written.
QString SettingsWriteMessage(const QString &fileName, const QString &reason);
