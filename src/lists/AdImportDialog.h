#pragma once
// The import dialog (PanelImport, Tag 31), opened from the plug list's menu:
// choose a CSV file, see which column fills which ad field and which rows
// cannot be imported and why, then create the good rows' ads one after
// another with a progress bar and a Stop button. The rows table then says
// which row became which ad, or why it did not.
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

#include "lists/AdImport.h"
#include "lists/AdImportRun.h"

class TForm1;
class TPanel;
class TLabel;
class TButton;
class TEdit;
class QProgressBar;
class QTableWidget;

class TAdImportDialog : public QObject {
    Q_OBJECT
public:
    static constexpr int DialogTag = 31;

    explicit TAdImportDialog(TForm1* form);

    void Open();
    // Reads a file into the preview (what choosing it does).
    void Load(const QString& path);
    void ChooseClick();
    void StartClick();
    void StopClick();

    // Replaces the file chooser (tests): returns the chosen path or "".
    std::function<QString()> ChooseFileHook;

    const QList<AdImport::Row>& Rows() const { return RowsRead; }
    TAdImportRun* Run = nullptr;

    TPanel* PanelImport = nullptr;
    TLabel* LabelImportTitle = nullptr;
    TButton* ButtonImportChoose = nullptr;
    TLabel* LabelImportFile = nullptr;
    TEdit* EditImportLocation = nullptr;
    QTableWidget* GridImportMapping = nullptr;
    TLabel* LabelImportCounts = nullptr;
    QTableWidget* GridImportRows = nullptr;
    QProgressBar* ProgressImport = nullptr;
    TButton* ButtonImportStop = nullptr;
    TButton* ButtonImportStart = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void Retranslate();
    void ShowMapping();
    void CheckRows();
    void Validate(const QHash<QString, AdImport::Place>& places);
    void OnRowFinished(int index, const TAdImportRun::Outcome& outcome);
    void OnFinished(bool stopped);
    void SetResult(int tableRow, const QString& text, bool bad);
    void UpdateButtons();
    QString Text(const QString& key) const;

    TForm1* Form;
    QString Path;
    AdImport::Sheet SheetRead;
    AdImport::Mapping Map;
    QList<AdImport::Row> RowsRead;
    QList<int> Importing;   // index into RowsRead of each row sent to the run
    QSet<int> Attempted;    // rows sent to the service (by RowsRead index)
    QSet<int> Created;      // of those, the ones that became ads with all their photos
    bool LookingUp = false;
    QString CheckedLocation;   // the place for rows without one that the rows were checked with
    bool VocabularyReady = false;
    AdImport::Vocabulary Words;
    QList<Validation::Condition> Conditions;
};
