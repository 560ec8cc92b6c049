#pragma once
// Turns the list on screen (a grid link over its table) into the table the
// exporters write: grid columns 1 to n-1 (column 0 is the check-box column),
// their header texts and widths, and the field values of every row in the
// order the grid shows them.
#include "export/ExportTable.h"

class TLinkGridToDataSource;

// The action column is left out (it holds no data), and so are secret columns
// (passwords) unless withSecrets is set. Prices carry their currency.
ExportTable ExportTableFromLink(const TLinkGridToDataSource* link, const QString& title, bool withSecrets = false);
