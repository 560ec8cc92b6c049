#pragma once
// The six list tables: their field sets and key indexes, the step that fills a
// table from a list answer, and the paging and count-label arithmetic.
#include <QString>
#include <QJsonArray>
#include <QVariantList>

#include "lists/ClientDataSet1.h"

struct TRESTResponse;

namespace ListFieldSets {
TFieldDefs Reports();
TFieldDefs FeederLists();
TFieldDefs Feeders();
TFieldDefs Websites();
TFieldDefs NewWebsites();
TFieldDefs Plugs();
// The field set of a table by its object name ("PlugsDS", ...); empty for an unknown name.
TFieldDefs ForTable(const QString& tableName);
} // namespace ListFieldSets

// Gives a table (known by its object name) its fields and key indexes, empty.
void SetupListTable(TClientDataSet1* ds);

// Rows shown per service page.
constexpr int ListPageSize = 50;
// Number of pages for a list total: ceil(total / 50); 0 for an empty list.
int ListPageCount(int total);

// Fills ds from a list answer: "total" (when total is given) and the rows of
// "data" mapped by the table's field set; then the table's key index becomes
// active. A failed answer (no answer, a status other than 200, a body that is
// not a JSON object, or a missing or non-numeric "total" where one is needed)
// changes nothing and returns false, so the rows held before stay.
bool FillListFromResponse(const TRESTResponse& response, TClientDataSet1* ds, int* total);

// Collects one page of a list answer for a whole-list fetch: appends its rows
// to rows and reads "total". False for a failed answer (as above).
bool AppendListPage(const TRESTResponse& response, QJsonArray* rows, int* total);
// Loads collected rows into ds (its field set by name) with its key index active.
void FillListFromRows(const QJsonArray& rows, TClientDataSet1* ds);

// The catalogue key of the count label's format for a page key ("" for none).
QString CountLabelKey(const QString& pageKey);

// Applies a format of the language files to arguments in order: %d, %s, %u
// and %x take the next argument, %n:d / %n:s the argument n (0-based), %% is
// a percent sign. Missing arguments give empty text.
QString FormatText(const QString& format, const QVariantList& args);
