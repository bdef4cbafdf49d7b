#pragma once

#include <QMainWindow>

// The test sampler: the editor of the user question set.
class TSamplerForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TSamplerForm(QWidget* parent = nullptr);

    // Hides the main window and shows the sampler modally on its first page.
    void Open();

protected:
    void closeEvent(QCloseEvent* event) override;
};
