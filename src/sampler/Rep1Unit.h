#pragma once

#include <QObject>

class Table;

// The data module of the user question set, as the test sampler edits it.
class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(QObject* parent = nullptr);
    Table* dtUserSet;
};
