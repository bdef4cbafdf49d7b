/*
 * Holds the program's single set of windows in a file-local Forms value reached through forms(),
 * next to the list of class names the window constructors record as they run. create fills every
 * pointer in a fixed order and then prepares each window for keyboard use. destroy deletes them in
 * reverse order and resets all pointers to null.
 */
#include "Forms.h"

#include "app/AboutUnit.h"
#include "app/MainUnit.h"
#include "exam/NameUnit.h"
#include "exam/PictUnit1.h"
#include "exam/PictUnit2.h"
#include "exam/ProgressUnit.h"
#include "exam/TestUnit.h"
#include "grading/ScoreUnit.h"
#include "review/NoteUnit.h"
#include "review/ReviewUnit.h"
#include "sampler/Rep1Unit.h"
#include "sampler/SamplerUnit.h"
#include "settings/OptionsUnit.h"
#include "toolkit/Accel.h"

namespace {
// The one Forms value; its pointers are null before create and again after destroy.
Forms g_forms;
// Filled by recordCreation from the constructors, so after create it lists classes in the order
// their constructors ran.
QStringList g_order;
} // namespace

Forms& forms()
{
    return g_forms;
}

void Forms::recordCreation(const char* className)
{
    g_order << QString::fromLatin1(className);
}

QStringList Forms::creationOrder()
{
    return g_order;
}

void Forms::create()
{
    // Cleared first so a second create reports only its own windows.
    g_order.clear();
    Forms& f = g_forms;
    f.MainForm = new TMainForm;
    f.TestForm = new TTestForm;
    f.ProgressForm = new TProgressForm;
    f.ScoreForm = new TScoreForm;
    f.NameForm = new TNameForm;
    f.ReviewForm = new TReviewForm;
    f.NoteForm = new TNoteForm;
    f.OptionsForm = new TOptionsForm;
    // TDM is created in sequence but is not among the windows passed to Accel::prepareWindow
    // below.
    f.DM = new TDM;
    f.AboutForm = new TAboutForm;
    f.SamplerForm = new TSamplerForm;
    f.Pict1Form = new TPict1Form;
    f.Pict2Form = new TPict2Form;
    // Every window ready for keyboard users, the menu bars' titles giving way to shown controls.
    for (QWidget* window : std::initializer_list<QWidget*> { f.MainForm, f.TestForm,
             f.ProgressForm, f.ScoreForm, f.NameForm, f.ReviewForm, f.NoteForm, f.OptionsForm,
             f.AboutForm, f.SamplerForm, f.Pict1Form, f.Pict2Form })
        Accel::prepareWindow(window);
}

void Forms::destroy()
{
    Forms& f = g_forms;
    // Reverse of the creation order, so MainForm, created first, is deleted last.
    delete f.Pict2Form;
    delete f.Pict1Form;
    delete f.SamplerForm;
    delete f.AboutForm;
    delete f.DM;
    delete f.OptionsForm;
    delete f.NoteForm;
    delete f.ReviewForm;
    delete f.NameForm;
    delete f.ScoreForm;
    delete f.ProgressForm;
    delete f.TestForm;
    delete f.MainForm;
    // Resets every pointer to null, so forms() holds no dangling pointers after destroy.
    f = Forms();
}
