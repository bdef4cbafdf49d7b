// The test window: its options, changed through the options dialog.
#include "exam/TestUnit.h"

#include "app/Forms.h"
#include "settings/OptionsUnit.h"
#include "settings/SettingsStore.h"
#include "toolkit/SpinEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabWidget>

#include <algorithm>

void TTestForm::Preferences1Click()
{
    TOptionsForm* o = forms().OptionsForm;
    if (!o)
        return;
    SettingsStore store(settingsFile());
    o->PageControl1->setCurrentIndex(0);
    o->setFontControls(QText, ScrollBox1, ExpText);
    o->SpinEdit1->setValue(std::clamp(Settings.DefaultTime, 1, 9000));
    o->Edit1->setText(Settings.CalcPath);
    // Each change of choice runs the group's handler, which sets its pending value.
    o->LearnBtnGroup->setItemIndex(Settings.ShowLearnBtn ? 0 : 1);
    o->TimerGroup->setItemIndex(Settings.TimerOn ? 0 : 1);
    o->CalcBtnGroup->setItemIndex(Settings.ShowCalcBtn ? 0 : 1);
    if (o->exec() != QDialog::Accepted)
        return;
    // The fonts are the live ones, changed or not; the rest the OK button has just applied.
    Settings.QuestionFont = Options::liveFontSetting(QText, Settings.QuestionFont);
    Settings.AnswersFont = Options::liveFontSetting(ScrollBox1, Settings.AnswersFont);
    Settings.ExplanationFont = Options::liveFontSetting(ExpText, Settings.ExplanationFont);
    store.save(Settings);
}
