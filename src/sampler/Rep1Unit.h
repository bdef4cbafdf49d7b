#pragma once

#include <QObject>

class DataLink;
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
    // The data source of the user set: its changes of state and of the current record.
    DataLink* dsUserSet;

public Q_SLOTS:
    void dsUserSetStateChange();
    void dsUserSetDataChange();

private:
    void show(const SamplerView& view);
};
