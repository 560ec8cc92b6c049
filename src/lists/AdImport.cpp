/*
 * Turns a CSV spreadsheet into checked ads. ReadCsvFile and ReadCsv feed the bytes through libcsv
 * into a Reader, whose callbacks build a Sheet: header, non-blank rows and their spreadsheet row
 * numbers, or the first limit broken. MapHeaders then matches each header, folded, against a
 * Vocabulary. BuildRows fills one Models::Plug per row and collects every reason the row cannot be
 * used. Location names must be resolved into Checks::places before BuildRows, using LocationQuery,
 * SearchTerm and ChoosePlace; a query missing there makes its row report that the lookup is still
 * pending.
 */
#include "lists/AdImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QStringDecoder>
#include <csv.h>
#include <cstdlib>

#include "editor/EditorCore.h"
#include "i18n/Translater.h"
#include "lists/ListTables.h"

namespace AdImport {

namespace {

// libcsv grows a field's buffer through this: past the cap it refuses, and the
// parse stops with CSV_ENOMEM instead of following a field without end.
void* CappedRealloc(void* p, size_t size) {
    // The extra 1024 bytes let libcsv's buffer grow a little past MaxFieldBytes before the
    // refusal. The refusal makes csv_parse return short, which ReadCsv reports as FieldTooLong.
    if (size > size_t(MaxFieldBytes) + 1024) return nullptr;
    return std::realloc(p, size);
}

// Parser state shared by the two libcsv callbacks through the void* they receive. Once stop is
// set, both callbacks do nothing, so nothing after the first error reaches the sheet.
struct Reader {
    Sheet* sheet;
    QStringList current;
    QList<QByteArray> raw;    // the current record's fields
    int records = 0;          // records seen, the header included
    // Chosen once for the whole file in ReadCsv, so one invalid UTF-8 byte anywhere makes every
    // field decode as Latin-1.
    bool latin1 = false;
    bool stop = false;
    // The terminator that ended the previous record, or -1 before the first; EndRow uses it to
    // recognise the LF of a CR LF pair.
    int lastTerminator = -1;

    QString Decode(const QByteArray& b) const { return latin1 ? QString::fromLatin1(b) : QString::fromUtf8(b); }

    void Field(const char* data, size_t len) {
        if (stop) return;
        // The check runs before the field is stored, so a record keeps at most MaxColumns fields.
        // errorRow is records + 1 because the record being read has not been counted yet.
        if (raw.size() >= MaxColumns) {
            sheet->error = ReadError::TooManyColumns;
            sheet->errorRow = records + 1;
            stop = true;
            return;
        }
        raw << QByteArray(data ? data : "", data ? qsizetype(len) : 0);
    }
    // Every line break outside quotes ends a record (CSV_REPALL_NL), so the
    // count is the spreadsheet's row number; the LF of a CR LF pair is not a
    // row of its own.
    void EndRow(int terminator) {
        if (stop) return;
        // For "a,b\r\n" the CR ends the record "a,b". The LF then arrives with no fields and
        // lastTerminator '\r', so it is skipped. A blank line "\r\n" still counts once, through
        // its CR.
        const bool pairEnd = raw.isEmpty() && terminator == '\n' && lastTerminator == '\r';
        lastTerminator = terminator;
        if (pairEnd) return;
        ++records;
        QStringList cells;
        bool any = false;
        cells.reserve(raw.size());
        for (const QByteArray& b : raw) {
            cells << Decode(b);
            // A row counts as text only if some cell holds more than whitespace; cells are kept
            // untrimmed.
            if (!cells.last().trimmed().isEmpty()) any = true;
        }
        raw.clear();
        if (sheet->headers.isEmpty()) {
            if (!any) return;   // blank lines before the header
            for (QString& h : cells) h = h.trimmed();
            sheet->headers = cells;
            return;
        }
        // Blank rows between data rows are dropped but keep their row numbers, so later rows keep
        // their true spreadsheet numbers.
        if (!any) return;
        // Checked before appending, so rows never exceeds MaxRows; row MaxRows + 1 with text stops
        // the read.
        if (sheet->rows.size() >= MaxRows) {
            sheet->error = ReadError::TooManyRows;
            stop = true;
            return;
        }
        sheet->rows << cells;
        sheet->numbers << records;
    }
};

void FieldCb(void* data, size_t len, void* self) { static_cast<Reader*>(self)->Field(static_cast<const char*>(data), len); }
void RowCb(int c, void* self) { static_cast<Reader*>(self)->EndRow(c); }

// The separator the header line (the first line with any text) uses most
// outside quotes.
char DetectSeparator(const QByteArray& b, qsizetype from) {
    // Only the first line with text is counted: blank lines before it are passed over. A tie,
    // including no separators at all, gives ','.
    int commas = 0, semicolons = 0;
    bool quoted = false, text = false;
    for (qsizetype i = from; i < b.size(); ++i) {
        const char c = b.at(i);
        // The quote toggles before the tests below, so a separator or line break inside quotes is
        // ignored. The quote itself counts as text.
        if (c == '"') quoted = !quoted;
        if (!quoted && (c == '\n' || c == '\r')) {
            if (text) break;
        } else if (!quoted && c == ',') ++commas;
        else if (!quoted && c == ';') ++semicolons;
        else if (c != ' ' && c != '\t') text = true;
    }
    return semicolons > commas ? ';' : ',';
}

// Without a text function the key itself is returned, so messages still come out as their keys.
QString Tr(const Checks& c, const char* key) { return c.text ? c.text(QLatin1String(key)) : QString::fromLatin1(key); }
QString Tr(const Checks& c, const char* key, const QVariantList& args) { return FormatText(Tr(c, key), args); }

bool SingleLine(const QString& s) { return !s.contains(QLatin1Char('\n')) && !s.contains(QLatin1Char('\r')); }

// "1200", "1.200", "1 200", "12,50", "1.200,50": digits with thousands groups and up to two decimals.
bool IsPrice(const QString& s) {
    // Groups must be exactly three digits after a one-to-three-digit lead. "1,2345" fails both
    // alternatives and is rejected.
    static const QRegularExpression re(QStringLiteral(R"(^(\d+|\d{1,3}([ .,]\d{3})+)([.,]\d{1,2})?$)"));
    return re.match(s).hasMatch();
}

// A currency written after the amount ("1200 EUR", "50 lei"), as the export writes prices.
QString SplitCurrency(QString* price) {
    // The amount must end in a digit and the currency be exactly three ASCII letters. "1200 EUR"
    // gives "EUR" and leaves price "1200"; "1200 euro" does not match and stays whole.
    static const QRegularExpression re(QStringLiteral(R"(^(.*\d)\s*([A-Za-z]{3})$)"));
    const auto m = re.match(*price);
    if (!m.hasMatch()) return {};
    *price = m.captured(1).trimmed();
    return m.captured(2);
}

QString NormalCurrency(const QString& c) {
    const QString u = c.trimmed().toUpper();
    if (u == QLatin1String("LEI")) return QStringLiteral("RON");
    return u;
}

// "7", "CAT_7" (prefix "CAT_") -> 7; 0 when it is not such a number.
int NumberOf(const QString& text, const QString& prefix) {
    QString t = text.trimmed();
    if (t.startsWith(prefix, Qt::CaseInsensitive)) t = t.mid(prefix.size());
    bool ok = false;
    const int n = t.toInt(&ok);
    // More than four characters after the prefix, or anything toInt rejects, gives 0. The caller
    // then falls back to a lookup by name.
    return ok && t.size() <= 4 ? n : 0;
}

bool IsIdTriple(const QString& s) {
    static const QRegularExpression re(QStringLiteral(R"(^\s*\d{1,9}\s*,\s*\d{1,9}\s*,\s*\d{1,9}\s*$)"));
    return re.match(s).hasMatch();
}

QStringList SplitPhotos(const QString& cell) {
    static const QRegularExpression sep(QStringLiteral(R"([;|\n])"));
    QStringList out;
    for (const QString& p : cell.split(sep)) {
        const QString t = p.trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------- reading

Sheet ReadCsv(const QByteArray& bytes) {
    Sheet sheet;
    if (bytes.size() > MaxFileBytes) {
        sheet.error = ReadError::TooBig;
        return sheet;
    }
    // The UTF-8 byte-order mark is skipped for separator detection, decoding and parsing alike.
    const qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    sheet.separator = DetectSeparator(bytes, start);
    Reader r{&sheet};
    {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // A stateless decode of the whole text is used only to learn whether it is valid UTF-8.
        const QString all = utf8.decode(QByteArrayView(bytes.constData() + start, bytes.size() - start));
        r.latin1 = utf8.hasError();
    }
    csv_parser p;
    if (csv_init(&p, CSV_REPALL_NL) != 0) {
        sheet.error = ReadError::Unreadable;
        return sheet;
    }
    csv_set_delim(&p, static_cast<unsigned char>(sheet.separator));
    csv_set_realloc_func(&p, CappedRealloc);
    constexpr qsizetype Chunk = 64 * 1024;
    // The text is fed in 64 KiB chunks so that an error stops the feed early. A short return from
    // csv_parse is reported as FieldTooLong unless a callback has already recorded its own error.
    for (qsizetype at = start; at < bytes.size() && !r.stop; at += Chunk) {
        const qsizetype n = std::min(Chunk, bytes.size() - at);
        if (csv_parse(&p, bytes.constData() + at, size_t(n), FieldCb, RowCb, &r) != size_t(n)) {
            if (!r.stop) {
                sheet.error = ReadError::FieldTooLong;
                sheet.errorRow = r.records + 1;
                r.stop = true;
            }
        }
    }
    // csv_fini delivers a last record that has no line break after it. It is skipped after an
    // error so that no partial record is added.
    if (!r.stop) csv_fini(&p, FieldCb, RowCb, &r);
    csv_free(&p);
    // A header with no data rows is as unusable as no header at all.
    if (sheet.error == ReadError::None && (sheet.headers.isEmpty() || sheet.rows.isEmpty()))
        sheet.error = ReadError::Empty;
    return sheet;
}

Sheet ReadCsvFile(const QString& path) {
    Sheet sheet;
    QFile f(path);
    const QFileInfo info(path);
    if (!info.isFile() || !f.open(QIODevice::ReadOnly)) {
        sheet.error = ReadError::Unreadable;
        return sheet;
    }
    if (f.size() > MaxFileBytes) {
        sheet.error = ReadError::TooBig;
        return sheet;
    }
    // A file still growing is read no further than the cap.
    const QByteArray bytes = f.read(MaxFileBytes + 1);
    return ReadCsv(bytes);
}

QString ReadErrorText(const Sheet& sheet, const std::function<QString(const QString&)>& text) {
    auto t = [&text](const char* key) { return text ? text(QLatin1String(key)) : QString::fromLatin1(key); };
    switch (sheet.error) {
    case ReadError::None: return {};
    case ReadError::Unreadable: return t("importerfile");
    // The cap is shown in whole mebibytes: 16 * 1024 * 1024 bytes gives 16.
    case ReadError::TooBig: return FormatText(t("importerbig"), {int(MaxFileBytes / (1024 * 1024))});
    case ReadError::Empty: return t("importerempty");
    case ReadError::TooManyRows: return FormatText(t("importerrows"), {MaxRows});
    case ReadError::TooManyColumns: return FormatText(t("importercols"), {sheet.errorRow, MaxColumns});
    case ReadError::FieldTooLong: return FormatText(t("importerfield"), {sheet.errorRow, MaxFieldBytes});
    }
    return {};
}

// ---------------------------------------------------------------- fields

QString FieldKey(int field) { return QStringLiteral("importf") + QString::number(field); }

QString Fold(const QString& text) {
    // Decomposition (NFD) splits an accented letter into its base letter and a non-spacing mark,
    // which the loop drops.
    const QString d = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(d.size());
    bool space = false;
    for (const QChar c : d) {
        if (c.category() == QChar::Mark_NonSpacing) continue;
        if (c.isLetterOrNumber()) {
            // A space goes in only before the next letter or digit and never at the start, so "
            // Zip-Code:" folds to "zip code" with no leading or trailing space.
            if (space && !out.isEmpty()) out += QLatin1Char(' ');
            space = false;
            out += c.toLower();
        } else {
            space = true;
        }
    }
    return out;
}

Vocabulary::Vocabulary() {
    const QList<QPair<int, const char*>> headerNames = {
        {Title, "title"}, {Title, "name"}, {Title, "ad title"}, {Description, "description"}, {Description, "desc"},
        {Description, "details"}, {Price, "price"}, {Price, "amount"}, {Currency, "currency"}, {PriceKind, "price kind"},
        {PriceKind, "price type"}, {PriceKind, "pricetype"}, {Type, "type"}, {Type, "ad type"}, {Category, "category"},
        {Category, "category id"}, {Category, "cat"}, {Subcategory, "subcategory"}, {Subcategory, "subcategory id"},
        {Subcategory, "sub category"}, {Location, "location"}, {Location, "city"}, {Location, "locality"},
        {Location, "subcity"}, {Location, "town"}, {Location, "place"}, {PostalCode, "postal code"},
        {PostalCode, "postcode"}, {PostalCode, "post code"}, {PostalCode, "zip"}, {PostalCode, "zip code"},
        {Contact, "contact"}, {Contact, "phone"}, {Contact, "telephone"}, {Www, "www"}, {Www, "web"}, {Www, "website"},
        {Www, "web address"}, {Www, "url"}, {WwwName, "wwwname"}, {WwwName, "web name"}, {WwwName, "web page name"},
        {Photos, "photos"}, {Photos, "photo"}, {Photos, "images"}, {Photos, "image"}, {Photos, "pictures"},
        {Photos, "picture"}, {Photos, "image files"}};
    // These built-in names are inserted first. AddCatalogue never replaces an existing key, so a
    // catalogue caption cannot reassign one of them.
    for (const auto& [f, n] : headerNames) headers.insert(Fold(QLatin1String(n)), f);
    for (const auto& [k, n] : QList<QPair<int, const char*>>{{0, "fixed"}, {0, "fixed price"}, {1, "negotiable"},
                                                             {2, "on request"}, {2, "price on request"}})
        priceKinds.insert(Fold(QLatin1String(n)), k);
    types.insert(QStringLiteral("sell"), QStringLiteral("sell"));
    types.insert(QStringLiteral("buy"), QStringLiteral("buy"));
    types.insert(QStringLiteral("info"), QStringLiteral("info"));
    types.insert(QStringLiteral("information"), QStringLiteral("info"));
}

void Vocabulary::AddCatalogue(const QMap<QString, QString>& components, const QMap<QString, QString>& messages) {
    // Only the first value for a folded key is kept, and empty keys (entries a catalogue lacks)
    // are skipped. In Shipped, English therefore wins over the languages added after it.
    auto add = [](auto& hash, const QString& text, const auto& value) {
        const QString key = Fold(text);
        if (!key.isEmpty() && !hash.contains(key)) hash.insert(key, value);
    };
    const QList<QPair<int, QStringList>> captions = {
        {Title, {"CEdit5.Title", "LinkGDS1Plugs.2"}}, {Description, {"LabelMemo2", "LinkGDS1Plugs.3"}},
        {Price, {"CEdit6.Title", "LinkGDS1Plugs.4"}}, {Contact, {"CEdit8.Title", "LinkGDS1Plugs.5"}},
        {Category, {"LinkGDS1Plugs.6"}},              {Location, {"Edit1.Title"}},
        {PostalCode, {"CEdit7.Title"}},               {Www, {"CEdit9.Title"}},
        {WwwName, {"CEdit10.Title"}}};
    // Each field's own mapping name is added before the editor captions, so it takes precedence on
    // a clash.
    for (int f = 0; f < FieldCount; ++f) add(headers, messages.value(FieldKey(f)), f);
    for (const auto& [f, keys] : captions)
        for (const QString& k : keys) add(headers, components.value(k), f);
    for (int cat = 1; cat <= Categories::Count; ++cat) {
        add(categories, messages.value(Categories::CategoryKey(cat)), cat);
        for (const Categories::SubItem& s : Categories::SubcategoriesOf(cat)) {
            const QString name = Fold(messages.value(s.key));
            if (name.isEmpty()) continue;
            // The key is prefixed with the category number, so the same subcategory name under two
            // categories resolves separately.
            const QString key = QString::number(cat) + QLatin1Char('|') + name;
            if (!subcategories.contains(key)) subcategories.insert(key, s.tag);
        }
    }
    // pricetype0 to pricetype2 map to price kinds 0 to 2, matching the built-in fixed, negotiable
    // and on-request names.
    for (int k = 0; k < 3; ++k) add(priceKinds, messages.value(QStringLiteral("pricetype") + QString::number(k)), k);
    add(types, components.value(QStringLiteral("RadioButton1")), QStringLiteral("sell"));
    add(types, components.value(QStringLiteral("RadioButton2")), QStringLiteral("buy"));
    add(types, components.value(QStringLiteral("RadioButton3")), QStringLiteral("info"));
}

Vocabulary Vocabulary::Shipped() {
    Vocabulary v;
    // A language whose catalogue fails to load is skipped; the remaining names are still gathered.
    for (const char* lang : {"EN", "RO", "DE", "FR"}) {
        TTranslater t;
        if (t.LoadCatalogue(QLatin1String(lang))) v.AddCatalogue(t.Components, t.Messages);
    }
    return v;
}

Mapping MapHeaders(const QStringList& headers, const Vocabulary& words) {
    Mapping m;
    for (int c = 0; c < headers.size(); ++c) {
        const int f = words.headers.value(Fold(headers.at(c)), NoField);
        // The first column for a field wins. With headers "Name" and "Title", column 0 takes Title
        // and column 1 gets NoField.
        if (f != NoField && m.columnOf[f] < 0) {
            m.columnOf[f] = c;
            m.fieldOfColumn << f;
        } else {
            m.fieldOfColumn << NoField;
        }
    }
    return m;
}

// ---------------------------------------------------------------- rows

QString LocationQuery(const QString& cell) {
    const QString t = cell.simplified();
    // Id triples are used directly by BuildRows and need no lookup, so they give an empty query.
    if (t.isEmpty() || IsIdTriple(t)) return {};
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    if (comma < 0) return t;
    const QString city = t.mid(comma + 1).trimmed();
    // Only the first comma splits the text: "Floresti ,  Cluj" gives "Floresti,Cluj". An empty
    // city part leaves just the locality.
    return t.left(comma).trimmed() + (city.isEmpty() ? QString() : QLatin1Char(',') + city);
}

QString SearchTerm(const QString& query) { return query.section(QLatin1Char(','), 0, 0); }

Place ChoosePlace(const QString& query, const QList<QPair<QString, QString>>& suggestions) {
    // The query splits at its first comma, while a suggestion's display below splits at its last.
    const QString locality = Fold(query.section(QLatin1Char(','), 0, 0));
    const QString city = Fold(query.section(QLatin1Char(','), 1));
    Place found;
    found.kind = Place::Unknown;
    for (const auto& [display, tag] : suggestions) {
        const qsizetype comma = display.lastIndexOf(QLatin1Char(','));
        const QString name = Fold(comma < 0 ? display : display.left(comma));
        const QString cityName = comma < 0 ? QString() : Fold(display.mid(comma + 1));
        // "Cluj" names the city "Cluj-Napoca": the start of its name, whole words.
        const bool cityMatches = city.isEmpty() || cityName == city || cityName.startsWith(city + QLatin1Char(' '));
        if (name != locality || !cityMatches) continue;
        // The same tag seen twice stays Found; a second, different tag makes the query Ambiguous
        // and ends the search at once.
        if (found.kind == Place::Found && found.tagString != tag) {
            found.kind = Place::Ambiguous;
            return found;
        }
        found.kind = Place::Found;
        found.tagString = tag;
        found.display = display;
    }
    return found;
}

QList<Row> BuildRows(const Sheet& sheet, const Mapping& map, const Checks& checks) {
    QList<Row> out;
    out.reserve(sheet.rows.size());
    const QDir folder(checks.folder);
    auto fieldName = [&checks](int f) { return Tr(checks, qPrintable(FieldKey(f))); };
    for (int i = 0; i < sheet.rows.size(); ++i) {
        const QStringList& cells = sheet.rows.at(i);
        // Cells are read by field through the mapping. An unmapped field, or a short row, gives an
        // empty string.
        auto cell = [&](int f) { return map.Has(f) ? cells.value(map.columnOf[f]).trimmed() : QString(); };
        Row row;
        // The fallback i + 2 assumes the header is row 1 and no rows are blank.
        row.number = sheet.numbers.value(i, i + 2);
        Models::Plug& p = row.plug;
        QStringList& why = row.reasons;

        p.name = cell(Title);
        p.description = cell(Description);
        p.contact = cell(Contact);
        p.postcode = cell(PostalCode);
        p.www = cell(Www);
        p.wwwname = cell(WwwName);

        // Price and currency ("1200 EUR" in one cell, as the export writes it).
        QString price = cell(Price);
        QString currency = cell(Currency);
        const QString written = SplitCurrency(&price);
        // A separate currency column overrides one written after the amount. A row with neither
        // becomes RON, and "lei" is normalised to RON.
        if (currency.isEmpty()) currency = written;
        p.price = price;
        if (!price.isEmpty() && !IsPrice(price)) why << Tr(checks, "importerprice", {price});
        p.currency = currency.isEmpty() ? QStringLiteral("RON") : NormalCurrency(currency);
        if (p.currency != QLatin1String("RON") && p.currency != QLatin1String("EUR") && p.currency != QLatin1String("USD"))
            why << Tr(checks, "importercur", {currency});

        const QString kind = cell(PriceKind);
        if (kind.isEmpty()) {
            p.price_type = QStringLiteral("0");
        } else if (kind == QLatin1String("0") || kind == QLatin1String("1") || kind == QLatin1String("2")) {
            p.price_type = kind;
        } else if (checks.words.priceKinds.contains(Fold(kind))) {
            p.price_type = QString::number(checks.words.priceKinds.value(Fold(kind)));
        } else {
            why << Tr(checks, "importerkind", {kind});
        }

        const QString type = cell(Type);
        if (type.isEmpty()) p.type = QStringLiteral("sell");
        else if (checks.words.types.contains(Fold(type))) p.type = checks.words.types.value(Fold(type));
        else why << Tr(checks, "importertype", {type});

        // The editor's own conditions on the text fields.
        for (const Validation::Condition& c : checks.conditions) {
            // Editor object names mapped to import fields; conditions on any other object are not
            // checked here.
            static const QHash<QString, int> objects = {
                {QStringLiteral("CEdit5"), Title},      {QStringLiteral("Memo2"), Description},
                {QStringLiteral("CEdit6"), Price},      {QStringLiteral("CEdit7"), PostalCode},
                {QStringLiteral("CEdit8"), Contact},    {QStringLiteral("CEdit9"), Www},
                {QStringLiteral("CEdit10"), WwwName}};
            const int f = objects.value(c.Object, NoField);
            if (f == NoField) continue;
            // Price is tested after the currency has been split off, so "1200 EUR" is checked as
            // "1200".
            const QString text = f == Price ? price : cell(f);
            const Validation::Failure failure = Validation::TestText(c, text);
            if (failure == Validation::Failure::None) continue;
            // A title starting with "$" is a message key, translated without the "$".
            const QString title = c.Title.startsWith(QLatin1Char('$')) ? Tr(checks, qPrintable(c.Title.mid(1))) : c.Title;
            why << Validation::FailureText(failure, c, title, checks.text);
        }
        // Description is absent from this list, so it may hold line breaks.
        for (int f : {Title, Price, Contact, PostalCode, Www, WwwName})
            if (!SingleLine(cell(f))) why << Tr(checks, "importerline", {fieldName(f)});

        // Category and subcategory, by number or by name in any language; one
        // cell may hold both as the export writes them ("Vehicles / Cars").
        QString catText = cell(Category);
        QString subText = cell(Subcategory);
        // Only when there is no separate subcategory cell: "Vehicles / Cars" splits at its first
        // '/' into category "Vehicles" and subcategory "Cars".
        if (subText.isEmpty() && catText.contains(QLatin1Char('/'))) {
            subText = catText.section(QLatin1Char('/'), 1).trimmed();
            catText = catText.section(QLatin1Char('/'), 0, 0).trimmed();
        }
        int cat = 0;
        if (catText.isEmpty()) {
            why << Tr(checks, "importermiss", {fieldName(Category)});
        } else {
            cat = NumberOf(catText, QStringLiteral("CAT_"));
            // A number outside 1 to Categories::Count is not trusted, and the text is looked up as
            // a name instead. "CAT_99" fails both ways and gives 0.
            if (cat < 1 || cat > Categories::Count) cat = checks.words.categories.value(Fold(catText), 0);
            if (cat == 0) why << Tr(checks, "importercat", {catText});
        }
        int sub = 0;
        // A subcategory is checked only when the category is known, since its numbers and names
        // depend on it.
        if (cat > 0) {
            const QList<Categories::SubItem> subs = Categories::SubcategoriesOf(cat);
            if (subText.isEmpty()) {
                why << Tr(checks, "importermiss", {fieldName(Subcategory)});
            } else {
                const int n = NumberOf(subText, QStringLiteral("SUB_"));
                // A number is accepted only if it is a tag of this category's subcategories;
                // otherwise the name is looked up under this category.
                for (const Categories::SubItem& s : subs)
                    if (s.tag == n) sub = n;
                if (sub == 0) sub = checks.words.subcategories.value(QString::number(cat) + QLatin1Char('|') + Fold(subText), 0);
                if (sub == 0) why << Tr(checks, "importersub", {subText});
            }
        }
        p.category_id = cat;
        // An unknown category or subcategory still gets written as "CAT_0" or "SUB_0", but the row
        // carries a reason and is not ready to send.
        p.category = QStringLiteral("CAT_") + QString::number(cat);
        p.subcategory_id = sub;
        p.subcategory = QStringLiteral("SUB_") + QString::number(sub);

        // Location: the service's ids, or a name looked up beforehand.
        QString loc = cell(Location);
        // The default location goes through the same id and name handling as a cell's own
        // location.
        if (loc.isEmpty()) loc = checks.defaultLocation.trimmed();
        QString tag;
        if (loc.isEmpty()) {
            why << Tr(checks, "importermiss", {fieldName(Location)});
        } else if (IsIdTriple(loc)) {
            tag = loc;
            // Spaces are removed: "12, 34, 56" becomes "12,34,56".
            tag.remove(QLatin1Char(' '));
        } else {
            row.locationQuery = LocationQuery(loc);
            // A query absent from places yields a default Place, whose kind is NotLookedUp, so the
            // row is told the lookup is pending.
            const Place place = checks.places.value(row.locationQuery);
            switch (place.kind) {
            case Place::Found: tag = place.tagString; break;
            case Place::Unknown: why << Tr(checks, "importerloc", {loc}); break;
            case Place::Ambiguous: why << Tr(checks, "importerlocamb", {loc}); break;
            case Place::NotLookedUp: why << Tr(checks, "importerlocwait", {loc}); break;
            }
        }
        // An empty tag splits into one empty string, so all three ids come out empty.
        const QStringList ids = tag.split(QLatin1Char(','));
        p.country_id = ids.value(0);
        p.city_id = ids.value(1);
        p.subcity_id = ids.value(2);

        // Photos: paths beside the file or absolute, each a JPEG or PNG picture.
        const QStringList photos = SplitPhotos(cell(Photos));
        // Only the first MaxPhotos paths are checked and kept. Any beyond that add one reason but
        // are not examined.
        if (photos.size() > MaxPhotos) why << Tr(checks, "importerphotos", {int(photos.size()), MaxPhotos});
        for (int k = 0; k < photos.size() && k < MaxPhotos; ++k) {
            // A relative path is resolved against checks.folder, and an absolute one is kept;
            // cleanPath removes "." and ".." parts.
            const QString path = QDir::cleanPath(folder.absoluteFilePath(photos.at(k)));
            const QFileInfo info(path);
            if (!info.isFile()) {
                why << Tr(checks, "importerphoto", {photos.at(k)});
                continue;
            }
            // The format is taken from the file's contents, not its extension, so a PNG named .jpg
            // passes but a renamed text file does not.
            const QByteArray format = QImageReader::imageFormat(path);
            if ((format != "jpeg" && format != "png") || !info.isReadable()) {
                why << Tr(checks, "importerphotobad", {photos.at(k)});
                continue;
            }
            row.photos << path;
        }
        p.image_files = row.photos;
        // Only photos that passed the checks are counted and sent.
        p.img_count = int(row.photos.size());
        out << row;
    }
    return out;
}

}  // namespace AdImport
