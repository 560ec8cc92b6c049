#pragma once
// Bringing ads in from a spreadsheet saved as CSV: reading the file (libcsv),
// matching its header names to ad fields, and checking every row the way the
// editor checks an ad before it is saved. Widget-free; the import dialog and
// the import run (AdImportRun.h) use it.
//
// A file comes from anywhere: every size is checked before anything grows
// with it (file size, rows, columns, field length).
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

#include "editor/ValidationRules.h"
#include "models/Plug.h"

namespace AdImport {

constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;
constexpr int MaxRows = 5000;           // ad rows below the header
constexpr int MaxColumns = 64;
constexpr int MaxFieldBytes = 100000;   // one cell (a description may have 20,000 letters)
constexpr int MaxPhotos = 20;           // as many as the editor lets an ad have
constexpr int MaxLocations = 500;       // different locations looked up for one file

// ---------------------------------------------------------------- reading

enum class ReadError { None, Unreadable, TooBig, Empty, TooManyRows, TooManyColumns, FieldTooLong };

struct Sheet {
    QStringList headers;
    QList<QStringList> rows;
    QList<int> numbers;        // the spreadsheet row of rows[i] (the header is row 1)
    char separator = ',';
    ReadError error = ReadError::None;
    int errorRow = 0;          // spreadsheet row of a TooManyColumns / FieldTooLong
};

// Reads CSV text: an optional UTF-8 byte-order mark, "," or ";" between fields
// (whichever the header line has more of outside quotes), quoted fields that
// may hold separators, quotes ("") and line breaks. Text that is not valid
// UTF-8 is read as Latin-1. Rows with no text at all are skipped; missing
// cells are empty.
Sheet ReadCsv(const QByteArray& bytes);
// The file's size is checked before a byte is read.
Sheet ReadCsvFile(const QString& path);

// ---------------------------------------------------------------- fields

enum Field {
    NoField = -1,
    Title, Description, Price, Currency, PriceKind, Type, Category, Subcategory, Location, PostalCode, Contact, Www,
    WwwName, Photos,
    FieldCount
};

// Catalogue key of a field's name as shown in the mapping ("importf" + number).
QString FieldKey(int field);

// Lower case, accents dropped (ș ş → s, ä → a, é → e), every run of other
// characters one space, trimmed: "Preț (RON)" and "pret ron" fold alike.
QString Fold(const QString& text);

// The names the program knows for headers, categories, price kinds and ad
// types: English and internal names built in, plus the captions of every
// catalogue added (the four interface languages).
struct Vocabulary {
    QHash<QString, int> headers;        // folded header -> field
    QHash<QString, int> categories;     // folded name -> category number
    QHash<QString, int> subcategories;  // category number + "|" + folded name -> subcategory number
    QHash<QString, int> priceKinds;     // folded name -> 0..2
    QHash<QString, QString> types;      // folded name -> sell, buy, info

    Vocabulary();   // the built-in names
    // components / messages: a catalogue's two maps (TTranslater).
    void AddCatalogue(const QMap<QString, QString>& components, const QMap<QString, QString>& messages);
    // The built-in names and the four shipped languages' catalogues.
    static Vocabulary Shipped();
};

// fieldOfColumn[c] is the field column c fills (NoField when none: an unknown
// header, or a second column for a field already taken by an earlier one).
struct Mapping {
    QList<int> fieldOfColumn;
    int columnOf[FieldCount];
    Mapping() { std::fill(std::begin(columnOf), std::end(columnOf), -1); }
    bool Has(int field) const { return field >= 0 && field < FieldCount && columnOf[field] >= 0; }
};

Mapping MapHeaders(const QStringList& headers, const Vocabulary& words);

// ---------------------------------------------------------------- rows

// A location as looked up: the service's ids ("country,city,locality") and
// its name, or why it cannot be used.
struct Place {
    enum Kind { Unknown, Found, Ambiguous, NotLookedUp };
    Kind kind = NotLookedUp;
    QString tagString;
    QString display;
};

// The text a row's location is looked up by ("" when the row gives ids or
// nothing): "locality" or "locality,city", spaces tidied; and the search term
// sent for it (the locality). Names compare folded (Fold).
QString LocationQuery(const QString& cell);
QString SearchTerm(const QString& query);
// Picks the place a query names among the search's suggestions (display
// "locality,city", tag "country,city,locality"): the locality's name must
// match, and the city's too when the query names one after a comma (its
// first words are enough: "Cluj" for "Cluj-Napoca").
Place ChoosePlace(const QString& query, const QList<QPair<QString, QString>>& suggestions);

struct Row {
    int number = 0;            // spreadsheet row
    Models::Plug plug;         // ready to send when reasons is empty
    QStringList photos;        // absolute paths, in photo order
    QString locationQuery;     // looked up by name ("" for ids)
    QStringList reasons;       // why the row cannot be imported, in the person's language
    bool Ok() const { return reasons.isEmpty(); }
};

struct Checks {
    // Texts of the person's language, by message key (without "$").
    std::function<QString(const QString& key)> text;
    // The editor's field conditions (json/addp.res).
    QList<Validation::Condition> conditions;
    QString folder;                       // relative photo paths start here
    QHash<QString, Place> places;         // by LocationQuery
    QString defaultLocation;              // for rows that give none (looked up like theirs)
    Vocabulary words;
};

// Reads and checks every row of a sheet.
QList<Row> BuildRows(const Sheet& sheet, const Mapping& map, const Checks& checks);

// The message of a file that cannot be read, in the person's language.
QString ReadErrorText(const Sheet& sheet, const std::function<QString(const QString&)>& text);

}  // namespace AdImport
