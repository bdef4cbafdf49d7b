#pragma once

#include "exam/PictUnit1.h"

// Exhibit 2: a resizable window sized to its picture, centred on the screen the first time.
class TPict2Form : public ExhibitForm {
    Q_OBJECT
public:
    explicit TPict2Form(QWidget* parent = nullptr);
};
