// The spreadsheet import on any bytes: the CSV reader, the header mapping and
// the row checks, with places made up from the data so every location branch
// is reached. Every size limit must hold whatever the file says.
#include <QByteArray>
#include <QFile>

#include <cstdint>
#include <cstdlib>

#include "i18n/Translater.h"
#include "lists/AdImport.h"

using namespace AdImport;

namespace {
const Checks& Base() {
    static const Checks c = [] {
        Checks k;
        TTranslater en;
        en.Folder = QStringLiteral(ZT_RES_DIR "/translations/");
        en.LoadCatalogue(QStringLiteral("EN"));
        k.words.AddCatalogue(en.Components, en.Messages);
        const QMap<QString, QString> messages = en.Messages;
        k.text = [messages](const QString& key) { return messages.value(key); };
        QFile f(QStringLiteral(ZT_RES_DIR "/json/addp.res"));
        if (f.open(QIODevice::ReadOnly)) Validation::ParseDefinition(f.readAll(), &k.conditions);
        k.folder = QStringLiteral("/nonexistent-import-folder");
        return k;
    }();
    return c;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const Sheet sheet = ReadCsv(bytes);
    if (sheet.rows.size() > MaxRows || sheet.headers.size() > MaxColumns || sheet.rows.size() != sheet.numbers.size())
        std::abort();
    for (const QStringList& r : sheet.rows) {
        if (r.size() > MaxColumns) std::abort();
        for (const QString& cell : r)
            if (cell.size() > MaxFieldBytes) std::abort();
    }
    (void)ReadErrorText(sheet, Base().text);
    const Mapping map = MapHeaders(sheet.headers, Base().words);
    if (map.fieldOfColumn.size() != sheet.headers.size()) std::abort();
    Checks checks = Base();
    int k = 0;
    if (map.Has(Location))
        for (const QStringList& r : sheet.rows) {
            const QString q = LocationQuery(r.value(map.columnOf[Location]));
            if (q.isEmpty() || checks.places.contains(q)) continue;
            // The query's own words as the service's suggestions, some of them twice.
            const QList<QPair<QString, QString>> found = {{q, QStringLiteral("1,1,2")},
                                                         {q.section(QLatin1Char(','), 0, 0), QStringLiteral("1,3,4")}};
            checks.places.insert(q, ++k % 3 ? ChoosePlace(q, found) : Place{});
        }
    const QList<Row> rows = BuildRows(sheet, map, checks);
    if (rows.size() != sheet.rows.size()) std::abort();
    for (const Row& r : rows)
        if (r.photos.size() > MaxPhotos || (r.Ok() && (r.plug.category_id < 1 || r.plug.subcategory_id < 1))) std::abort();
    return 0;
}
