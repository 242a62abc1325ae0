#include "setup/Macros.h"
#include "platform/TIniFile.h"
#include "ui_TfmMacros.h"

TfmMacros::TfmMacros(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmMacros>())
{
    ui->setupUi(this);
}

TfmMacros::~TfmMacros() = default;

void TfmMacros::LoadMacros()
{
    QString prefix = MacroMode ? "Macro " : "Antenna ";
    TIniFile ini(IniFileName);
    for (int page = 0; page <= 14; ++page) {
        if (page == PagePresets)
            prefix = "Preset ";
        const QString section = "Macros-" + BandNames[page];
        for (int j = 1; j <= 8; ++j) {
            TMacro &m = MacroTable[page][j];
            const QString def = prefix + QString::number(j);
            m.Name = ini.ReadString(section, "Name" + QString::number(j), def);
            if (m.Name.isEmpty())
                m.Name = def;
            m.Controller1 = ini.ReadInteger(section, "Controller1-" + QString::number(j), 0);
            m.Controller2 = ini.ReadInteger(section, "Controller2-" + QString::number(j), 0);
            m.Address1 = ini.ReadInteger(section, "Address1-" + QString::number(j), 1);
            m.Address2 = ini.ReadInteger(section, "Address2-" + QString::number(j), 1);
        }
    }
}

void TfmMacros::SaveMacros()
{
    TIniFile ini(IniFileName);
    for (int page = 0; page <= 14; ++page) {
        const QString section = "Macros-" + BandNames[page];
        for (int j = 1; j <= 8; ++j) {
            const TMacro &m = MacroTable[page][j];
            const QString n = QString::number(j);
            ini.WriteString(section, "Name" + n, m.Name);
            ini.WriteInteger(section, "Controller1-" + n, m.Controller1);
            ini.WriteInteger(section, "Controller2-" + n, m.Controller2);
            ini.WriteInteger(section, "Address1-" + n, m.Address1);
            ini.WriteInteger(section, "Address2-" + n, m.Address2);
        }
    }
    // The current switch's antenna names are saved with the macros; a switch
    // without a row of names has nothing to save.
    if (AntennaNames.InRange(CurrentSwitch)) {
        const QString section = "Switch-" + QString::number(CurrentSwitch);
        for (int k = 1; k <= 8; ++k)
            ini.WriteString(section, "Antenna-" + QString::number(k), AntennaNames[CurrentSwitch][k]);
    }
}

TMacroNames TfmMacros::GetMacroNames(int page)
{
    TMacroNames names;
    if (page >= 0 && page <= 12)
        for (int j = 1; j <= 8; ++j)
            names[j] = MacroTable[page][j].Name;
    return names;
}
