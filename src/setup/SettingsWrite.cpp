#include "setup/SettingsWrite.h"
#include "app/Forms.h"
#include "platform/TIniFile.h"
#include "prompts/ErrorDlg.h"
#include "shared/Global.h"

QString SettingsWriteMessage(const QString &fileName, const QString &reason)
{
    return "The settings could not be saved to " + fileName + "\n" + reason;
}

bool StoreSettings(const std::function<void(TIniFile &ini)> &writes)
{
    QString fileName, reason;
    {
        TIniFile ini(IniFileName);
        writes(ini);
        if (ini.UpdateFile())
            return true;
        fileName = ini.FileName();
        reason = ini.ErrorString();
    }
    // Told once the file is closed: a settings object left open behind the
    // box would write its copy over whatever is stored while the box waits.
    if (fmError)
        fmError->ShowError(SettingsWriteMessage(fileName, reason));
    return false;
}
