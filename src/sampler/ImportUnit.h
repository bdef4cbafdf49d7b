#pragma once

#include "interchange/Interchange.h"

#include <QDialog>

class QAbstractTableModel;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QTreeWidget;
class Table;

// Where question files come from and go to: the file dialogs, or a script in tests.
class QuestionFileDialogs {
public:
    virtual ~QuestionFileDialogs() = default;
    // The file to import, and the format its type filter names (Unknown: recognise it from the
    // content); an empty path when the user cancelled.
    virtual QString chooseImportFile(QWidget* parent, Interchange::Format* format) = 0;
    // The file to write, and the format chosen for it; an empty path when the user cancelled.
    virtual QString chooseExportFile(QWidget* parent, Interchange::Format* format) = 0;

    static QuestionFileDialogs& current();
    static void install(QuestionFileDialogs* dialogs); // nullptr brings the file dialogs back
};

// The preview of a question file before it is imported: every item found with what it will
// become, every problem with its line and item, and the section for items that name none. Import
// writes the good items into the user set in one transaction, with a progress bar; Cancel (also
// while writing) leaves the user set as it was.
class TImportForm : public QDialog {
    Q_OBJECT
public:
    explicit TImportForm(QWidget* parent = nullptr);
    ~TImportForm() override;

    // Reads the file as the given format (Unknown: recognised from the content), with the
    // progress bar running; false when Cancel stopped the reading.
    bool LoadFile(const QString& path, Interchange::Format format);
    // The open user set that Import writes into.
    void SetUserSet(Table* table) { m_userSet = table; }
    // The section (1 to 6) for items that name none.
    void SetDefaultSection(int section);
    int DefaultSection() const;
    const Interchange::ReadResult& Result() const { return m_result; }
    // Items Import has written (0 until it has).
    int WrittenCount() const { return m_written; }

    // The whole command: a file chosen, read and previewed, and its items imported into the open
    // user set. True when items were written; the first of them is then the current record.
    static bool ImportQuestions(QWidget* parent, Table* userSet, int defaultSection);
    // The whole user set written into a file of a format the user chooses.
    static void ExportQuestionSet(QWidget* parent, Table* userSet);

    QLabel* FileLabel;
    QLabel* SummaryLabel;
    QTableView* ItemList;
    QTreeWidget* ProblemList;
    QLabel* SectionLabel;
    QComboBox* SectionBox;
    QProgressBar* ProgressBar1;
    QPushButton* ImportBtn;
    QPushButton* CancelBtn;

public Q_SLOTS:
    void ImportBtnClick();
    void CancelBtnClick();
    void reject() override;

private:
    void ShowResult();
    void ShowProblem(const QModelIndex& index);
    bool KeepGoing(); // lets the window answer while working; false once Cancel was pressed

    Interchange::ReadResult m_result;
    QString m_path;
    QAbstractTableModel* m_model;
    Table* m_userSet = nullptr;
    int m_written = 0;
    bool m_busy = false;
    bool m_cancelRequested = false;
};
