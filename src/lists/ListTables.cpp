/*
 * Defines the column set of each list table, keyed by the data set's object name, and fills tables
 * from JSON list answers shaped as {"total": ..., "data": [...]}. A page can be loaded straight
 * into a table, or pages can be gathered into one array and loaded at the end. The object name is
 * what ties a table to its columns and indexes: a data set with an unknown name gets no column set
 * and falls back to its own field definitions. It also holds page-count arithmetic, the
 * count-label message keys and a %-placeholder text formatter.
 */
#include "lists/ListTables.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "api/TRESTC.h"

using FT = TFieldType;

namespace ListFieldSets {

// Each entry is name, field type and size, with size 0 for boolean, integer, graphic and memo
// fields. Reports, FeederLists, Feeders and Plugs start with "checked" and end with "button".
TFieldDefs Reports() {
    return {{"checked", FT::ftBoolean, 0},  {"id", FT::ftInteger, 0},        {"name", FT::ftString, 200},
            {"startdate", FT::ftString, 100}, {"enddate", FT::ftString, 100}, {"total", FT::ftInteger, 0},
            {"totalsub", FT::ftInteger, 0},   {"errorsub", FT::ftInteger, 0}, {"button", FT::ftGraphic, 0}};
}

TFieldDefs FeederLists() {
    return {{"checked", FT::ftBoolean, 0}, {"id", FT::ftInteger, 0},   {"name", FT::ftString, 250},
            {"rank", FT::ftString, 50},    {"public", FT::ftString, 70}, {"button", FT::ftGraphic, 0}};
}

TFieldDefs Feeders() {
    return {{"checked", FT::ftBoolean, 0},  {"id", FT::ftInteger, 0},      {"name", FT::ftString, 100},
            {"type", FT::ftString, 100},    {"fuser", FT::ftString, 250},  {"fpass", FT::ftString, 250},
            {"atherror", FT::ftInteger, 0}, {"catrest", FT::ftWideString, 0}, {"button", FT::ftGraphic, 0}};
}

TFieldDefs Websites() {
    return {{"checked", FT::ftBoolean, 0},   {"type", FT::ftString, 250},   {"domain", FT::ftString, 250},
            {"auth", FT::ftString, 5},       {"pagerank", FT::ftInteger, 0}, {"alexarank", FT::ftString, 50},
            {"max_life", FT::ftInteger, 0},  {"max_images", FT::ftInteger, 0}};
}

TFieldDefs NewWebsites() {
    return {{"type", FT::ftString, 250},     {"domain", FT::ftString, 250},  {"auth", FT::ftString, 5},
            {"pagerank", FT::ftInteger, 0},  {"alexarank", FT::ftString, 50}, {"max_life", FT::ftInteger, 0},
            {"max_images", FT::ftInteger, 0}};
}

TFieldDefs Plugs() {
    return {{"checked", FT::ftBoolean, 0},      {"id", FT::ftInteger, 0},         {"name", FT::ftWideString, 100},
            {"description", FT::ftWideMemo, 0}, {"price", FT::ftInteger, 0},      {"currency", FT::ftString, 10},
            {"contact", FT::ftString, 15},      {"category", FT::ftString, 10},   {"subcategory", FT::ftString, 10},
            {"city", FT::ftInteger, 0},         {"www", FT::ftWideString, 0},     {"button", FT::ftGraphic, 0}};
}

// Unknown names return an empty set; the fill functions then fall back to the table's own field
// definitions.
TFieldDefs ForTable(const QString& name) {
    if (name == QLatin1String("ReportsDS")) return Reports();
    if (name == QLatin1String("FeedersListsDS")) return FeederLists();
    if (name == QLatin1String("FeedersDS")) return Feeders();
    if (name == QLatin1String("WebsitesDS")) return Websites();
    if (name == QLatin1String("NewWebsitesDS")) return NewWebsites();
    if (name == QLatin1String("PlugsDS")) return Plugs();
    return {};
}

} // namespace ListFieldSets

namespace {
// Tables whose answer carries a "total" and whose rows show the highest id first.
bool HasTotal(const QString& name) {
    return name == QLatin1String("PlugsDS") || name == QLatin1String("FeedersDS") ||
           name == QLatin1String("ReportsDS") || name == QLatin1String("FeedersListsDS");
}
// FeedersListsDS carries a total but gets no id index.
bool HasIdIndex(const QString& name) {
    return name == QLatin1String("PlugsDS") || name == QLatin1String("FeedersDS") || name == QLatin1String("ReportsDS");
}
void ActivateKeyIndex(TClientDataSet1* ds) {
    // Called after setup and after every load, so the id index is always active again once rows
    // have been replaced.
    if (HasIdIndex(ds->objectName())) ds->SetIndexName(QStringLiteral("id"));
}
} // namespace

void SetupListTable(TClientDataSet1* ds) {
    const QString name = ds->objectName();
    ds->SetFieldDefs(ListFieldSets::ForTable(name));
    // Only PlugsDS, FeedersDS and ReportsDS get the id index. The websites tables are indexed and
    // ordered by their own fields.
    if (HasIdIndex(name)) ds->AddIndex(QStringLiteral("id"), QStringLiteral("id"), true);
    if (name == QLatin1String("WebsitesDS")) {
        ds->AddIndex(QStringLiteral("domain"), QStringLiteral("domain"));
        ds->SetOrderField(QStringLiteral("type"));
    }
    if (name == QLatin1String("NewWebsitesDS")) {
        ds->AddIndex(QStringLiteral("type"), QStringLiteral("type"));
        ds->SetOrderField(QStringLiteral("type"));
    }
    ActivateKeyIndex(ds);
}

int ListPageCount(int total) {
    if (total <= 0) return 0;
    // Ceiling division: with a page size of 25, totals 1..25 give 1 page and 26 gives 2. A zero or
    // negative total gives 0.
    return (total + ListPageSize - 1) / ListPageSize;
}

bool FillListFromResponse(const TRESTResponse& response, TClientDataSet1* ds, int* total) {
    if (response.StatusCode != 200) return false;
    const QJsonDocument doc = response.JSONValue();
    if (!doc.isObject()) return false;
    const QJsonObject o = doc.object();
    int newTotal = 0;
    // A total is required when a pointer is passed or the table is one of the four counted lists.
    // Missing, fractional, negative or non-numeric totals fail the whole fill and leave the table
    // untouched. For example, 40 and "  40 " are accepted, while 12.5 and -1 are rejected.
    if (total || HasTotal(ds->objectName())) {
        const QJsonValue t = o.value(QStringLiteral("total"));
        bool ok = false;
        if (t.isDouble()) {
            const double d = t.toDouble();
            ok = d == qint64(d) && d >= 0 && d <= 2147483647.0;
            newTotal = int(d);
        } else if (t.isString()) {
            newTotal = t.toString().trimmed().toInt(&ok);
        }
        if (!ok) return false;
    }
    TFieldDefs defs = ListFieldSets::ForTable(ds->objectName());
    if (defs.isEmpty()) defs = ds->FieldDefs();
    // A missing or non-array "data" becomes an empty array, so the table is emptied rather than
    // refused.
    ds->LoadFromJson(o.value(QStringLiteral("data")).toArray(), defs);
    ActivateKeyIndex(ds);
    // The total is written only after the rows have loaded.
    if (total) *total = newTotal;
    return true;
}

bool AppendListPage(const TRESTResponse& response, QJsonArray* rows, int* total) {
    if (response.StatusCode != 200) return false;
    const QJsonDocument doc = response.JSONValue();
    if (!doc.isObject()) return false;
    const QJsonObject o = doc.object();
    const QJsonValue t = o.value(QStringLiteral("total"));
    bool ok = false;
    int n = 0;
    if (t.isDouble()) {
        const double d = t.toDouble();
        ok = d == qint64(d) && d >= 0 && d <= 2147483647.0;
        n = int(d);
    } else if (t.isString()) {
        n = t.toString().trimmed().toInt(&ok);
    }
    const QJsonValue data = o.value(QStringLiteral("data"));
    // Unlike FillListFromResponse, a total and an array "data" are always required. Rows are
    // appended only after both checks pass, so a failed page adds nothing.
    if (!ok || !data.isArray()) return false;
    for (const QJsonValue& v : data.toArray()) rows->append(v);
    if (total) *total = n;
    return true;
}

void FillListFromRows(const QJsonArray& rows, TClientDataSet1* ds) {
    TFieldDefs defs = ListFieldSets::ForTable(ds->objectName());
    if (defs.isEmpty()) defs = ds->FieldDefs();
    ds->LoadFromJson(rows, defs);
    ActivateKeyIndex(ds);
}

QString CountLabelKey(const QString& pageKey) {
    if (pageKey == QLatin1String("flist")) return QStringLiteral("WSITESHOWC");
    if (pageKey == QLatin1String("plist")) return QStringLiteral("PLUGSHOWC");
    if (pageKey == QLatin1String("rlist")) return QStringLiteral("RAPORTSHOWC");
    // Page keys other than the three lists get an empty key.
    return {};
}

// Fills %-placeholders from args in order. "%%" gives "%". An "n:" prefix picks the argument, and
// later placeholders continue from n+1. Width and precision are skipped and ignored, and missing
// arguments become empty. For example, "%1:s and %s" with {"a","b"} gives "b and ".
QString FormatText(const QString& format, const QVariantList& args) {
    QString out;
    out.reserve(format.size() + 16);
    int next = 0;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // A lone '%' at the end of the text is copied as it is.
        if (c != QLatin1Char('%') || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        if (format.at(i + 1) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        // %[index:][-][width][.prec]type
        int j = i + 1;
        int index = -1;
        int k = j;
        while (k < format.size() && format.at(k).isDigit()) ++k;
        // An index needs at least one digit followed by ':'. In "%3d" the scan stops at 'd', so 3
        // is skipped as a width instead.
        if (k < format.size() && k > j && format.at(k) == QLatin1Char(':')) {
            index = format.mid(j, k - j).toInt();
            j = k + 1;
        }
        while (j < format.size() && (format.at(j).isDigit() || format.at(j) == QLatin1Char('-') ||
                                     format.at(j) == QLatin1Char('.')))
            ++j;
        if (j >= format.size()) {
            // An unfinished placeholder such as a trailing "%5" is copied as it stands, and
            // formatting stops.
            out += format.mid(i);
            break;
        }
        const QChar type = format.at(j).toLower();
        // Type letters are matched case-insensitively, so "%D" works like "%d".
        if (QStringLiteral("dsuxfgne").contains(type)) {
            const int a = index >= 0 ? index : next;
            next = a + 1;
            out += a < args.size() ? args.at(a).toString() : QString();
            i = j;
        } else {
            // For an unknown type only the '%' is copied; the following characters then go through
            // as plain text, e.g. "%z" stays "%z".
            out += c;
        }
    }
    return out;
}
