#pragma once
// Widget-free pieces of the ad editor: the category table, the photo strip's
// geometry and sizes, temporary photo names, reading a plug document and the
// location suggestions.
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

#include "models/Plug.h"

namespace Categories {

constexpr int Count = 17;

struct SubItem {
    QString key;  // interface text key, e.g. "CAT_2SUB_1"
    int tag;      // subcategory number sent as "SUB_" + tag
};

// The subcategories of category cat (1..17), in list order; empty for another number.
QList<SubItem> SubcategoriesOf(int cat);

// Interface text key of category cat, "CAT_" + cat.
QString CategoryKey(int cat);

} // namespace Categories

namespace Strip {

constexpr int ImageWidth = 114;
constexpr int ImageHeight = 106;
constexpr int Columns = 2;
constexpr int StripWidth = 275;
constexpr int MarginLeft = 10;
constexpr int MarginRight = 10;
constexpr int MarginTop = 5;
constexpr int RowStep = 130;
constexpr int FirstRowY = 25;
constexpr int MaxPhotoWidth = 2560;
constexpr int MaxPhotoHeight = 1920;
constexpr int JpegQuality = 70;

// X of the second column for a strip of this width.
int ColumnStep(int stripWidth = StripWidth);
// Top-left of photo slot n (1-based).
QPoint SlotPosition(int n, int stripWidth = StripWidth);
// Size a photo is stored at: shrunk to fit 2560 x 1920, proportions kept
// (the other side truncated); a photo that fits keeps its size.
QSize ShrinkSize(QSize photo);
// Size of a slot showing a picture of this size: a landscape picture keeps
// the slot's width, any other its height.
QSize SlotSizeFor(QSize picture, QSize slot = QSize(ImageWidth, ImageHeight));

// A new temporary photo name: a GUID as 8-4-4-4-12 upper-case hex digits.
QString NewTempName();
// The photo's file in this run's temporary folder: <folder>/<name>.jpg
QString TempPath(const QString& name);

} // namespace Strip

namespace PlugDoc {

// Text of a JSON value as the service's documents are read: a string as is,
// a number as its digits.
QString JsonText(const QJsonValue& v);

// Fills a plug from a plug document (the answer of a plug read).
void ReadPlugResponse(const QJsonObject& o, Models::Plug& plug);

} // namespace PlugDoc

namespace Locations {

struct Suggestion {
    QString display;    // "name" + "," + "city_name"
    QString tagString;  // country id + "," + city id + "," + subcity id
};

// The suggestions of a location search answer ("locations").
QList<Suggestion> Parse(const QJsonDocument& doc);
// Width of the suggestion list: 8 per character of the longest text, at least 200.
int ListWidth(const QList<Suggestion>& items);

} // namespace Locations
