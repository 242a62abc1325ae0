#include "setup/SettingsWrite.h"
#include "app/Forms.h"
#include "platform/TIniFile.h"
#include "prompts/ErrorDlg.h"

QString SettingsWriteMessage(const QString &fileName, const QString &reason)
{
    return "The settings could not be saved to " + fileName + "\n" + reason;
}

bool StoreSettings(TIniFile &ini)
{
    if (ini.UpdateFile())
        return true;
    if (fmError)
        fmError->ShowError(SettingsWriteMessage(ini.FileName(), ini.ErrorString()));
    return false;
}
