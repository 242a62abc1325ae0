#pragma once
#include "platform/TForm.h"
#include "shared/Global.h"
#include <memory>

namespace Ui {
class TfmMacros;
}

class TfmMacros : public TForm
{
    Q_OBJECT
public:
    explicit TfmMacros(QWidget *parent = nullptr);
    ~TfmMacros() override;
    // Reads every macro page from the settings into MacroTable. Touches only
    // the settings file and shared state, so it may run before the window exists.
    static void LoadMacros();
    static void SaveMacros();
    static TMacroNames GetMacroNames(int page);

    std::unique_ptr<Ui::TfmMacros> ui;
};
