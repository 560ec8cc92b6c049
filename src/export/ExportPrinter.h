#pragma once
// Prints laid-out export pages through Qt's print support: each page scaled
// to the printer's printable area, every page of the document.
#include <QList>
#include <QString>

#include "export/PdfPage.h"

class QPainter;
class QPrinter;

bool PrintPages(QPrinter* printer, const QList<PdfPage>& pages, const QString& jobTitle);

// Draws one page with its top-left corner at the painter's origin, 1 unit = 1 point.
void PaintPage(QPainter& painter, const PdfPage& page, double unitsPerPoint);
