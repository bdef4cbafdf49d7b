#pragma once

#include <QObject>

class Table;
struct SamplerView;

// The data module of the user question set: the table as the test sampler edits it, and the two
// reactions that keep the sampler's header, status bar, Save and Cancel, Edit and Delete, and the
// type and section controls in line with the table's state and current record.
class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(QObject* parent = nullptr);

    Table* dtUserSet;

public Q_SLOTS:
    void dsUserSetStateChange();
    void dsUserSetDataChange(const QString& field);

private:
    void show(const SamplerView& view);
};
