#pragma once
#include <QString>
#include <functional>

class TIniFile;

// Makes the writes of one operator's act on the settings file and closes
// it. A write that fails is told in the error box with the file's path and
// the system's reason, so the operator is never left believing a choice was
// stored; the caller then keeps its state as it was. True when the file
// holds the writes.
bool StoreSettings(const std::function<void(TIniFile &ini)> &writes);

// The error box's text for a settings file that could not be written.
QString SettingsWriteMessage(const QString &fileName, const QString &reason);
