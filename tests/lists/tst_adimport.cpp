// Reading a spreadsheet's CSV, matching its headers to ad fields and checking
// its rows, without the window.
#include <QtTest>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "config/Paths.h"
#include "export/ExcelExport.h"
#include "i18n/Translater.h"
#include "lists/AdImport.h"

// The plug requests read the site address from the program's globals.
QString SiteBaseUrl;

using namespace AdImport;

// Each test reads CSV bytes with ReadCsv, maps the headers with MapHeaders and checks rows with
// BuildRows, all against the shared Checks that initTestCase fills once.
class TestAdImport : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // English catalogue; its message texts are the reasons the row tests compare against.
    TTranslater en;
    // Shared by every test: message lookup, field conditions, vocabulary, known places and the
    // picture folder.
    Checks checks;

private slots:
    void initTestCase() {
        // No Folder is set here, so the catalogue is found through TTranslater's default folder.
        QVERIFY(en.LoadCatalogue(QStringLiteral("EN")));
        // Captures this, so reason texts always come from the en loaded above.
        checks.text = [this](const QString& k) { return en.MessageText(k); };
        QFile f(Paths::Resource(QStringLiteral("json/addp.res")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The field conditions must load without error, or every row check after would rest on
        // missing rules.
        QCOMPARE(Validation::ParseDefinition(f.readAll(), &checks.conditions), Validation::LoadResult::Ok);
        checks.folder = dir.path();
        checks.words = Vocabulary::Shipped();
        // Places stand in for the lookup service. "Florești" and "Florești,Cluj" both resolve to
        // tag "1,1,2", "Nowhere" is unknown and "Valea" is ambiguous. Any query not in this map,
        // such as "Elsewhere", counts as not looked up.
        checks.places.insert(QStringLiteral("Florești"), {Place::Found, QStringLiteral("1,1,2"), QStringLiteral("Florești,Cluj")});
        checks.places.insert(QStringLiteral("Florești,Cluj"), {Place::Found, QStringLiteral("1,1,2"), QStringLiteral("Florești,Cluj")});
        checks.places.insert(QStringLiteral("Nowhere"), {Place::Unknown, {}, {}});
        checks.places.insert(QStringLiteral("Valea"), {Place::Ambiguous, {}, {}});
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        QDir().mkpath(dir.filePath(QStringLiteral("pics")));
        // One real picture in a subfolder and one at the top level, so relative paths are tested
        // at both depths.
        QVERIFY(img.save(dir.filePath(QStringLiteral("pics/a.jpg")), "JPEG"));
        QVERIFY(img.save(dir.filePath(QStringLiteral("b.png")), "PNG"));
        // Has a picture's extension but holds text, for the "not a readable JPEG or PNG" row.
        QFile bad(dir.filePath(QStringLiteral("notes.jpg")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture at all");
    }

    void reading_data() {
        QTest::addColumn<QByteArray>("csv");
        // The expected ReadError as an int.
        QTest::addColumn<int>("error");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QStringList>("lastRow");
        QTest::addColumn<int>("rowCount");
        // The number of the source record the last row came from, with the header as 1. A quoted
        // line break does not start a new record, so in the quoted row Desk is record 3 although
        // it sits on the fourth physical line.
        QTest::addColumn<int>("lastNumber");
        QTest::newRow("mark, commas, CRLF") << QByteArray("\xEF\xBB\xBFTitle,Price\r\nBike,10\r\nDesk,20\r\n") << 0
                                           << QStringList{"Title", "Price"} << QStringList{"Desk", "20"} << 2 << 3;
        // The header's separator decides the split: with semicolons, the commas inside cells stay
        // part of the text.
        QTest::newRow("semicolons with commas in cells")
            << QByteArray("Title;Price;Description\nBike;1,50;Red, fast\n") << 0
            << QStringList{"Title", "Price", "Description"} << QStringList{"Bike", "1,50", "Red, fast"} << 1 << 2;
        QTest::newRow("quoted line breaks and quotes")
            << QByteArray("Title,Description\n\"Bike \"\"Pro\"\"\",\"line one\nline two; x\"\nDesk,plain\n") << 0
            << QStringList{"Title", "Description"} << QStringList{"Desk", "plain"} << 2 << 3;
        // Blank lines and the all-empty ",," row yield no rows but still count toward numbers:
        // Bike is record 5 and Desk record 7.
        QTest::newRow("blank lines skipped, short rows")
            << QByteArray("\n\nTitle,Price,Contact\n\nBike\n,,\nDesk,5\n") << 0 << QStringList{"Title", "Price", "Contact"}
            << QStringList{"Desk", "5"} << 2 << 7;
        // The header has no separator, so "Bike; red" stays a single cell.
        QTest::newRow("one column, semicolons in a cell") << QByteArray("\nTitle\nBike; red\n") << 0 << QStringList{"Title"}
                                                         << QStringList{"Bike; red"} << 1 << 3;
        // These bytes are not valid UTF-8, and the test expects them read as the matching Latin-1
        // characters.
        QTest::newRow("Latin-1") << QByteArray("Titlu;Pre\xFE\nBicicl\xE3;10\n") << 0 << QStringList{"Titlu", "Pre\u00FE"}
                                 << QStringList{"Bicicl\u00E3", "10"} << 1 << 2;
        QTest::newRow("header only") << QByteArray("Title,Price\n") << int(ReadError::Empty) << QStringList{"Title", "Price"}
                                     << QStringList{} << 0 << 0;
        QTest::newRow("nothing") << QByteArray("") << int(ReadError::Empty) << QStringList{} << QStringList{} << 0 << 0;
        // MaxColumns commas make MaxColumns+1 fields, one more than allowed.
        QTest::newRow("too many columns") << QByteArray("a\n") + QByteArray(MaxColumns, ',') + "\n" << int(ReadError::TooManyColumns)
                                          << QStringList{"a"} << QStringList{} << 0 << 0;
        // An opening quote that is never closed, followed by more than MaxFieldBytes bytes.
        QTest::newRow("a field without end") << "Title\n\"" + QByteArray(MaxFieldBytes + 5000, 'x') << int(ReadError::FieldTooLong)
                                             << QStringList{"Title"} << QStringList{} << 0 << 0;
        QByteArray many("Title\n");
        for (int i = 0; i <= MaxRows; ++i) many += "x\n";
        // MaxRows+1 data rows follow the header. Only the first MaxRows are kept, so the last kept
        // row is record MaxRows+1.
        QTest::newRow("too many rows") << many << int(ReadError::TooManyRows) << QStringList{"Title"} << QStringList{"x"}
                                       << MaxRows << MaxRows + 1;
        // One byte over MaxFileBytes is refused before any header is read.
        QTest::newRow("too big") << QByteArray(MaxFileBytes + 1, 'a') << int(ReadError::TooBig) << QStringList{}
                                 << QStringList{} << 0 << 0;
    }
    void reading() {
        QFETCH(QByteArray, csv);
        QFETCH(int, error);
        QFETCH(QStringList, headers);
        QFETCH(QStringList, lastRow);
        QFETCH(int, rowCount);
        QFETCH(int, lastNumber);
        const Sheet s = ReadCsv(csv);
        QCOMPARE(int(s.error), error);
        QCOMPARE(s.headers, headers);
        // These two errors are checked only for the headers read so far; their rows are not
        // compared.
        if (error == int(ReadError::TooManyColumns) || error == int(ReadError::FieldTooLong)) return;
        QCOMPARE(int(s.rows.size()), rowCount);
        if (rowCount == 0) return;
        QStringList last = s.rows.last();
        while (last.size() > lastRow.size() && last.last().isEmpty()) last.removeLast();
        QCOMPARE(last, lastRow);
        QCOMPARE(s.numbers.last(), lastNumber);
        // Only this row checks the first record: doubled quotes become one quote, and the quoted
        // line break and semicolon stay in the cell.
        if (QByteArray(QTest::currentDataTag()) == "quoted line breaks and quotes") {
            QCOMPARE(s.rows.first().value(0), QStringLiteral("Bike \"Pro\""));
            QCOMPARE(s.rows.first().value(1), QStringLiteral("line one\nline two; x"));
        }
    }

    // Headers as people write them, as the export writes them, and in the four languages.
    void mapping() {
        // Mixed cases and languages: "DESCRIPTION", "Währung", "Localité" and "zip code" must
        // still map. "ID" and "Colour" must not, and the second "title" must not either.
        const QStringList headers = {"ID",      "Titlu",       "DESCRIPTION", "Preț",        "Währung",   "Type de prix",
                                     "Ad type", "Categorie",   "Subcategory", "Localité",    "zip code",  "Kontakt",
                                     "Website", "Web page name", "Fotografii", "Colour",     "title"};
        const QList<int> expected = {NoField, Title,    Description, Price,   Currency, PriceKind, Type,    Category,    Subcategory,
                                     Location, PostalCode, Contact,  Www,     WwwName,  Photos,    NoField, NoField};
        const Mapping m = MapHeaders(headers, checks.words);
        QCOMPARE(m.fieldOfColumn, expected);
        // Both "Titlu" and "title" name the title; only column 1 is used for it, and column 16
        // maps to nothing.
        QCOMPARE(m.columnOf[Title], 1);   // the first column for a field wins
        // What the plug list's export writes, in every interface language, comes back.
        for (const char* lang : {"EN", "RO", "DE", "FR"}) {
            TTranslater t;
            QVERIFY(t.LoadCatalogue(QLatin1String(lang)));
            QStringList exported{"ID"};
            // Components LinkGDS1Plugs.2 to .6 are the column headers the plug list export writes
            // in each language.
            for (int c = 2; c <= 6; ++c) exported << t.Components.value(QStringLiteral("LinkGDS1Plugs.%1").arg(c));
            const Mapping e = MapHeaders(exported, checks.words);
            QCOMPARE(e.fieldOfColumn, (QList<int>{NoField, Title, Description, Price, Contact, Category}));
        }
    }

    // The plug list as its "TEXT" export writes it comes back field for field;
    // only the location, which the list does not carry, is asked for.
    void exportComesBack() {
        ExportTable t;
        t.headers << QStringLiteral("ID");
        for (int c = 2; c <= 6; ++c) t.headers << en.Components.value(QStringLiteral("LinkGDS1Plugs.%1").arg(c));
        // The cells hold a doubled quote, a comma, a semicolon and a line break, so CsvText has to
        // quote them and ReadCsv has to undo it.
        t.rows << QList<QVariant>{12, QStringLiteral("City bike \"Pro\""), QStringLiteral("Fast, light;\nserviced"),
                                  QStringLiteral("1200 EUR"), QStringLiteral("0722 000 000"), QStringLiteral("Vehicles / Cars")};
        const Sheet s = ReadCsv(CsvText(t));
        QCOMPARE(int(s.error), int(ReadError::None));
        const QList<Row> rows = BuildRows(s, MapHeaders(s.headers, checks.words), checks);
        QCOMPARE(rows.size(), 1);
        const Row& r = rows.first();
        // Every field the export carries passes; Location is the only reason, because the list
        // does not carry it.
        QCOMPARE(r.reasons, QStringList{QStringLiteral("Missing: Location.")});
        QCOMPARE(r.plug.name, QStringLiteral("City bike \"Pro\""));
        QCOMPARE(r.plug.description, QStringLiteral("Fast, light;\nserviced"));
        // The single "1200 EUR" cell is split into a price and a currency.
        QCOMPARE(r.plug.price + ' ' + r.plug.currency, QStringLiteral("1200 EUR"));
        QCOMPARE(r.plug.contact, QStringLiteral("0722 000 000"));
        // The category cell "Vehicles / Cars" yields both the category and the subcategory.
        QCOMPARE(r.plug.category_id, 2);
        QCOMPARE(r.plug.subcategory_id, 2);
    }

    void places() {
        const QList<QPair<QString, QString>> found = {{"Florești,Cluj", "1,1,2"}, {"Florești,Suceava", "1,9,40"},
                                                     {"Floreștii Noi,Cluj", "1,1,7"}};
        // Spaces around each comma-separated part are removed.
        QCOMPARE(LocationQuery(QStringLiteral(" Florești ,  Cluj ")), QStringLiteral("Florești,Cluj"));
        // A cell of three numbers gives an empty query, so no lookup is made for it.
        QCOMPARE(LocationQuery(QStringLiteral("1, 1, 2")), QString());
        // Only the part before the first comma is searched for.
        QCOMPARE(SearchTerm(QStringLiteral("Florești,Cluj")), QStringLiteral("Florești"));
        // Case and diacritics are ignored, and "cluj" matches the "Cluj-Napoca" suggestion.
        QCOMPARE(ChoosePlace(QStringLiteral("FLORESTI,cluj"), {{"Florești,Cluj-Napoca", "1,1,2"}}).tagString, QStringLiteral("1,1,2"));
        // A cut-off county, "Clu", does not match.
        QCOMPARE(ChoosePlace(QStringLiteral("Florești,Clu"), {{"Florești,Cluj-Napoca", "1,1,2"}}).kind, Place::Unknown);
        QCOMPARE(ChoosePlace(QStringLiteral("floresti,cluj"), found).tagString, QStringLiteral("1,1,2"));
        // Two suggestions named Florești fit "floresti" alone, so it is ambiguous.
        QCOMPARE(ChoosePlace(QStringLiteral("floresti"), found).kind, Place::Ambiguous);
        QCOMPARE(ChoosePlace(QStringLiteral("floresti,brasov"), found).kind, Place::Unknown);
        // "florestii noi" fits only one suggestion, so that place is chosen.
        QCOMPARE(ChoosePlace(QStringLiteral("florestii noi"), found).tagString, QStringLiteral("1,1,7"));
    }

    // One table of rows: each either becomes the ad it describes or says why not.
    void rows_data() {
        QTest::addColumn<QString>("line");
        // Expected text contained in the joined reasons.
        QTest::addColumn<QString>("reason");   // "" when the row is good
        const QString ok;
        const QString desc = QStringLiteral("Works well, serviced last spring.");
        // Builds one semicolon line in the column order of the header in rows(); postal code and
        // contact are the same in every row.
        auto row = [&](QString title, QString price, QString cur, QString kind, QString type, QString cat, QString sub,
                       QString loc, QString photos, QString d = QString()) {
            // Only a null d gets the default text. An explicit "" is empty but not null, so it
            // keeps the description empty.
            if (d.isNull()) d = desc;
            return QStringList{title, d, price, cur, kind, type, cat, sub, loc, QStringLiteral("400000"),
                               QStringLiteral("0722 000 000"), photos}.join(QLatin1Char(';'));
        };
        QTest::newRow("names in English") << row("City bike", "1.200", "EUR", "Negotiable", "Sell", "Vehicles", "Cars", "Florești, Cluj", "pics/a.jpg|b.png") << ok;
        // Lower-case currency and type, a price kind given by number, category codes, and a
        // location given directly as its three-number tag.
        QTest::newRow("numbers and codes") << row("City bike", "1200", "eur", "1", "buy", "CAT_5", "SUB_2", "1,1,2", "") << ok;
        QTest::newRow("Romanian names, price with its currency") << row("Bicicletă", "1 200 EUR", "", "Negociabil", "Vând", "Auto, moto și ambarcațiuni", "Autoturisme", "Florești", "") << ok;
        // The category cell alone, written as the export writes it, sets the subcategory too;
        // empty price, currency, kind and type are accepted.
        QTest::newRow("export's category cell") << row("City bike", "", "", "", "", "Vehicles / Cars", "", "Florești", "") << ok;
        QTest::newRow("title too short") << row("Bike", "10", "", "", "", "2", "1", "Florești", "") << "The title must have at least 5";
        QTest::newRow("description missing") << row("City bike", "10", "", "", "", "2", "1", "Florești", "", "") << "The description must have at least 10";
        QTest::newRow("price not a number") << row("City bike", "ten", "", "", "", "2", "1", "Florești", "") << "The price is not a number: ten";
        QTest::newRow("unknown currency") << row("City bike", "10", "GBP", "", "", "2", "1", "Florești", "") << "Unknown currency: GBP";
        QTest::newRow("unknown price kind") << row("City bike", "10", "", "cheap", "", "2", "1", "Florești", "") << "Unknown price kind: cheap";
        QTest::newRow("unknown type") << row("City bike", "10", "", "", "swap", "2", "1", "Florești", "") << "Unknown ad type: swap";
        QTest::newRow("category missing") << row("City bike", "10", "", "", "", "", "1", "Florești", "") << "Missing: Category.";
        QTest::newRow("unknown category") << row("City bike", "10", "", "", "", "Spaceships", "1", "Florești", "") << "Unknown category: Spaceships";
        // Category numbers above the range are refused like unknown names.
        QTest::newRow("category number out of range") << row("City bike", "10", "", "", "", "18", "1", "Florești", "") << "Unknown category: 18";
        QTest::newRow("subcategory of another category") << row("City bike", "10", "", "", "", "Vehicles", "Phones", "Florești", "") << "Unknown subcategory: Phones";
        QTest::newRow("location missing") << row("City bike", "10", "", "", "", "2", "1", "", "") << "Missing: Location.";
        QTest::newRow("unknown location") << row("City bike", "10", "", "", "", "2", "1", "Nowhere", "") << "Unknown location: Nowhere";
        QTest::newRow("ambiguous location") << row("City bike", "10", "", "", "", "2", "1", "Valea", "") << "names several places";
        // "Elsewhere" is not in checks.places, so it was never looked up.
        QTest::newRow("location not looked up") << row("City bike", "10", "", "", "", "2", "1", "Elsewhere", "") << "could not be looked up";
        QTest::newRow("photo missing") << row("City bike", "10", "", "", "", "2", "1", "Florești", "pics/none.jpg") << "Photo not found: pics/none.jpg";
        QTest::newRow("photo not a picture") << row("City bike", "10", "", "", "", "2", "1", "Florești", "notes.jpg") << "not a readable JPEG or PNG";
        QStringList many;
        for (int i = 0; i <= MaxPhotos; ++i) many << QStringLiteral("b.png");
        // MaxPhotos+1 entries, that is 21, quoted so the semicolons between them do not split the
        // cell.
        QTest::newRow("too many photos") << row("City bike", "10", "", "", "", "2", "1", "Florești", many.join(QLatin1Char(';')).prepend('"').append('"')) << "Too many photos: 21 (at most 20)";
        // The quoted line break reaches the title cell, and the row check refuses it.
        QTest::newRow("title on two lines") << row("\"City\nbike\"", "10", "", "", "", "2", "1", "Florești", "") << "Title must be on one line.";
    }
    void rows() {
        QFETCH(QString, line);
        QFETCH(QString, reason);
        const QByteArray csv = "Title;Description;Price;Currency;Price kind;Type;Category;Subcategory;Location;Postal code;Contact;Photos\n" +
                               line.toUtf8() + "\n";
        const Sheet s = ReadCsv(csv);
        QCOMPARE(int(s.error), int(ReadError::None));
        const QList<Row> rows = BuildRows(s, MapHeaders(s.headers, checks.words), checks);
        QCOMPARE(rows.size(), 1);
        const Row& r = rows.first();
        // The header is record 1, so the single data row is number 2.
        QCOMPARE(r.number, 2);
        if (reason.isEmpty()) {
            QVERIFY2(r.Ok(), qPrintable(r.reasons.join(QLatin1Char('|'))));
            // Each good row resolves to the place tag "1,1,2", whether it gave a name from
            // checks.places or the tag itself.
            QCOMPARE(r.plug.country_id + ',' + r.plug.city_id + ',' + r.plug.subcity_id, QStringLiteral("1,1,2"));
            QVERIFY(r.plug.category_id > 0 && r.plug.subcategory_id > 0);
            // Even rows with an empty currency cell end up with one of these three.
            QVERIFY(QStringList({"RON", "EUR", "USD"}).contains(r.plug.currency));
        } else {
            QVERIFY2(r.reasons.join(QLatin1Char('|')).contains(reason), qPrintable(r.reasons.join(QLatin1Char('|'))));
        }
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        if (tag == QLatin1String("names in English")) {
            // The price is kept as written, thousands dot included.
            QCOMPARE(r.plug.price, QStringLiteral("1.200"));
            QCOMPARE(r.plug.currency, QStringLiteral("EUR"));
            // "Negotiable" becomes "1", and "Sell" becomes lower-case "sell".
            QCOMPARE(r.plug.price_type, QStringLiteral("1"));
            QCOMPARE(r.plug.type, QStringLiteral("sell"));
            QCOMPARE(r.plug.category_id, 2);
            QCOMPARE(r.plug.subcategory_id, 2);   // "Cars" goes on the wire as SUB_2
            QCOMPARE(r.photos, (QStringList{dir.filePath(QStringLiteral("pics/a.jpg")), dir.filePath(QStringLiteral("b.png"))}));
        } else if (tag == QLatin1String("numbers and codes")) {
            QCOMPARE(r.plug.category_id, 5);
            QCOMPARE(r.plug.subcategory_id, 2);
            QCOMPARE(r.plug.type, QStringLiteral("buy"));
        } else if (tag == QLatin1String("Romanian names, price with its currency")) {
            // The currency is cut off the price cell, leaving "1 200".
            QCOMPARE(r.plug.price, QStringLiteral("1 200"));
            QCOMPARE(r.plug.currency, QStringLiteral("EUR"));
            QCOMPARE(r.plug.price_type, QStringLiteral("1"));
            QCOMPARE(r.plug.category_id, 2);
        }
    }
};

// Builds the test application and runs every slot of TestAdImport.
QTEST_MAIN(TestAdImport)
#include "tst_adimport.moc"
