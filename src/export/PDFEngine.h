#pragma once
// The PDF writer of the exports: one document with one table, over the
// library layer DebenuPDFLibraryDLL1311. An engine lives for one export.
#include <QString>
#include <QStringList>
#include <memory>

class DebenuPDFLibraryDLL1311;

class PDFEngine {
public:
    PDFEngine(const QString& fileName, const QString& pageSize, int origin);
    ~PDFEngine();

    // False when the library could not start (then nothing is drawn or saved).
    bool Available() const;
    QString LastError() const;

    int NewTable(int rowCount, int columnCount);
    void SetColumnWidths(int table, int columnCount);
    void FillHeaderRow(int table, const QStringList& headers);
    void FillRow(int table, const QStringList& texts, int record);
    void DrawTitle(double y, const QString& text, int alignment);
    void DrawTable(int table, double left, double top, double height);
    bool Save();
    // Prints every page of the document on the default printer.
    bool Print();

    int PageCount() const;
    QString FileName() const { return FileName_; }
    DebenuPDFLibraryDLL1311* Library() const { return Lib.get(); }

private:
    std::unique_ptr<DebenuPDFLibraryDLL1311> Lib;
    QString FileName_;
    int TableID = 0;
    int Id() const;
};
