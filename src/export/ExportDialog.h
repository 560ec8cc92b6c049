#pragma once
// The export dialog (PanelExport, Tag 1): writes the list on screen (plugs,
// feeders or reports) to .pdf, .xlsx or .csv in an export folder, and after a
// PDF optionally shows the file in the file manager and prints it.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "export/ExportTable.h"

class TForm1;
class TPanel;
class TLabel;
class TComboBox;
class TCheckBox;
class TSpeedButton;
class TButton;
class QPrinter;

class TExportDialog : public QObject {
    Q_OBJECT
public:
    explicit TExportDialog(TForm1* form);
    ~TExportDialog() override;

    // Opens the dialog for the current list page, in the folder last chosen for
    // that list or else its default folder (ExportFiles::FolderFor).
    void Open();

    void Button39Click();       // export
    void SpeedButton20Click();  // choose the folder
    void SpeedButton19Click();  // printer set-up

    // The folder exports go to (SpeedButton20's TagString).
    QString Folder() const;
    void SetFolder(const QString& folder);

    // The writers as the dialog runs them, with their messages and follow-ups.
    ExportResult ExportToExcel(const ExportTable& table, const QString& baseName, const QString& folder, bool option);
    ExportResult ExportToPdf(const ExportTable& table, const QString& baseName, const QString& folder, bool option);
    ExportResult ExportToText(const ExportTable& table, const QString& baseName, const QString& folder, bool option);

    // The printer the set-up dialog configures and prints go to.
    QPrinter* Printer();

    // The list of a page key as the exporters see it; false for a page that
    // has no exportable list. Tests may replace it.
    std::function<bool(const QString& pageKey, ExportTable* table)> TableSource;
    // Folder chooser (caption, start folder) -> chosen folder or "" when cancelled.
    std::function<QString(const QString&, const QString&)> ChooseFolderHook;
    // Replaces the modal printer set-up dialog (tests).
    std::function<void()> PrinterSetupHook;
    // Shows a saved file in the desktop's file manager. Tests replace it.
    static std::function<void(const QString& path)> ShowInFileManagerHook;
    // Opens a saved file in its default program. Tests replace it.
    static std::function<void(const QString& path)> OpenFileHook;

    ExportResult LastResult;   // of the last export

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    bool ListTable(const QString& pageKey, ExportTable* table);
    void ShowSaveError(const ExportResult& result);
    void AfterSave(const ExportResult& result);
    void ShowSaved(const ExportResult& result);
    QString ExportTitle() const;

    TForm1* Form;
    TPanel* PanelExport = nullptr;
    TComboBox* ComboBox20 = nullptr;
    TCheckBox* CheckBox21 = nullptr;
    TCheckBox* CheckBox23 = nullptr;
    TCheckBox* CheckBox24 = nullptr;
    TCheckBox* CheckBoxSecrets = nullptr;
    TSpeedButton* SpeedButton20 = nullptr;
    TLabel* FolderLabel = nullptr;
    std::unique_ptr<QPrinter> PrinterSetup;
};

// Shows a file selected in the file manager (freedesktop FileManager1 over
// D-Bus), or opens its folder when no file manager answers.
void ShowInFileManager(const QString& path);
