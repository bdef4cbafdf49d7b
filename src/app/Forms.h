#pragma once

#include <QStringList>

class TMainForm;
class TTestForm;
class TProgressForm;
class TScoreForm;
class TNameForm;
class TReviewForm;
class TNoteForm;
class TOptionsForm;
class TDM;
class TAboutForm;
class TSamplerForm;
class TPict1Form;
class TPict2Form;

// The program's windows: one of each, created once at start-up in a fixed order and kept for the
// whole run.
struct Forms {
    TMainForm* MainForm = nullptr;
    TTestForm* TestForm = nullptr;
    TProgressForm* ProgressForm = nullptr;
    TScoreForm* ScoreForm = nullptr;
    TNameForm* NameForm = nullptr;
    TReviewForm* ReviewForm = nullptr;
    TNoteForm* NoteForm = nullptr;
    TOptionsForm* OptionsForm = nullptr;
    TDM* DM = nullptr;
    TAboutForm* AboutForm = nullptr;
    TSamplerForm* SamplerForm = nullptr;
    TPict1Form* Pict1Form = nullptr;
    TPict2Form* Pict2Form = nullptr;

    // Creates all windows in their order; the names of the classes as they were created.
    static void create();
    static void destroy();
    static QStringList creationOrder();
    static void recordCreation(const char* className);
};

Forms& forms();
