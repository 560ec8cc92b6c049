/*
 * Holds stateless helpers for the editor: the category and subcategory keys, the slot geometry of
 * the photo strip, the reading of an ad document returned by the service, and the parsing and
 * width of location suggestions. Each function works only on its arguments and the namespace
 * constants.
 */
#include "editor/EditorCore.h"

#include "config/Paths.h"

#include "photo/PhotoIntake.h"

#include <QJsonArray>
#include <QUuid>

namespace Categories {

QList<SubItem> SubcategoriesOf(int cat) {
    // `seq(n)` builds the keys CAT_<cat>SUB_1 to CAT_<cat>SUB_n, each with its own position as its
    // number; category 3, for example, gives CAT_3SUB_1..3 numbered 1..3.
    auto seq = [cat](int n) {
        QList<SubItem> l;
        for (int i = 1; i <= n; ++i)
            l.append({QStringLiteral("CAT_%1SUB_%2").arg(cat).arg(i), i});
        return l;
    };
    switch (cat) {
    case 1: return seq(7);
    case 2: {
        // the only category whose numbers differ from its keys' order
        static const int tags[] = {2, 1, 6, 7, 8, 3, 9, 4, 10, 5};
        QList<SubItem> l;
        // The key at position i+1 takes `tags[i]`: CAT_2SUB_3, for example, gets the number 6.
        for (int i = 0; i < 10; ++i) l.append({QStringLiteral("CAT_2SUB_%1").arg(i + 1), tags[i]});
        return l;
    }
    case 3: return seq(3);
    case 5: return seq(5);
    case 9: return seq(3);
    default: break;
    }
    // Any other category from 1 to `Count` has a single subcategory, CAT_<cat>SUB_1 numbered 1.
    // Numbers outside that range have none.
    if (cat >= 1 && cat <= Count) return seq(1);
    return {};
}

QString CategoryKey(int cat) { return QStringLiteral("CAT_") + QString::number(cat); }

} // namespace Categories

namespace Strip {

int ColumnStep(int stripWidth) {
    const int usable = stripWidth - MarginLeft - MarginRight;
    // The width left over after the images is shared among the `Columns - 1` gaps, and the step is
    // one image plus one gap. `Columns` must be greater than 1.
    return ImageWidth + (usable - Columns * ImageWidth) / (Columns - 1);
}

QPoint SlotPosition(int n, int stripWidth) {
    // `n` counts from 1: slot 1 is in column 0 of row 0.
    const int c = (n - 1) % Columns;
    const int r = (n - 1) / Columns;
    // Columns after the first are placed at c times the step, measured from 0, not from the
    // margin.
    const int x = c == 0 ? MarginLeft : c * ColumnStep(stripWidth);
    return QPoint(x, r * RowStep + FirstRowY);
}

QSize ShrinkSize(QSize p) {
    // The strip stores what the photo intake makes: one fitting rule for both.
    return PhotoIntake::FitSize(p, QSize(MaxPhotoWidth, MaxPhotoHeight));
}

QSize SlotSizeFor(QSize pic, QSize slot) {
    if (pic.width() <= 0 || pic.height() <= 0) return slot;
    // The longer side fills the slot. A 400x300 photo in a 100x100 slot becomes 100x75. Portrait
    // and square photos take the full height instead. The product is taken in 64 bits, and each
    // side is at least 1.
    if (pic.width() > pic.height())
        return QSize(slot.width(), qMax(1, int(qint64(slot.width()) * pic.height() / pic.width())));
    return QSize(qMax(1, int(qint64(slot.height()) * pic.width() / pic.height())), slot.height());
}

QString NewTempName() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

QString TempPath(const QString& name) { return Paths::TempFile(name); }

} // namespace Strip

namespace PlugDoc {

QString JsonText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Whole numbers below 9e15 print without a fraction, so 42.0 becomes "42". Other numbers
        // get 17 significant digits, so the text reads back as the same double. Null, arrays,
        // objects and missing keys give empty text.
        return (d == qint64(d) && qAbs(d) < 9e15) ? QString::number(qint64(d)) : QString::number(d, 'g', 17);
    }
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

void ReadPlugResponse(const QJsonObject& o, Models::Plug& p) {
    auto t = [&o](const char* k) { return JsonText(o.value(QLatin1String(k))); };
    p.id = t("id").toInt();
    p.name = t("name");
    p.description = t("description");
    p.price = t("price");
    p.contact = t("contact");
    p.www = t("www");
    p.wwwname = t("wwwname");
    p.type = t("type");
    p.currency = t("currency");
    p.postcode = t("postcode");
    p.optionals = t("optionals");
    p.price_type = t("price_type");
    p.img_count = t("img_count").toInt();
    p.category = t("category");
    // `mid(4)` drops the first four characters, and a remainder that is not a number gives 0. An
    // empty key leaves the id as it was.
    if (!p.category.isEmpty()) p.category_id = p.category.mid(4).toInt();
    p.subcategory = t("subcategory");
    if (!p.subcategory.isEmpty()) p.subcategory_id = p.subcategory.mid(4).toInt();
    // A document without one of the place objects leaves those fields empty.
    auto place = [&o](const char* k, QString& name, QString& id) {
        const QJsonObject po = o.value(QLatin1String(k)).toObject();
        name = JsonText(po.value(QStringLiteral("name")));
        id = JsonText(po.value(QStringLiteral("id")));
    };
    place("country", p.country_name, p.country_id);
    place("city", p.city_name, p.city_id);
    place("subcity", p.subcity_name, p.subcity_id);
}

} // namespace PlugDoc

namespace Locations {

QList<Suggestion> Parse(const QJsonDocument& doc) {
    QList<Suggestion> out;
    if (!doc.isObject()) return out;
    // A document that is not an object, or has no "locations" array, gives no suggestions.
    for (const QJsonValue& v : doc.object().value(QStringLiteral("locations")).toArray()) {
        const QJsonObject o = v.toObject();
        auto t = [&o](const char* k) { return PlugDoc::JsonText(o.value(QLatin1String(k))); };
        // The text shown is "name,city_name"; the value is "country_id,id_city,id".
        out.append({t("name") + QLatin1Char(',') + t("city_name"),
                    t("country_id") + QLatin1Char(',') + t("id_city") + QLatin1Char(',') + t("id")});
    }
    return out;
}

int ListWidth(const QList<Suggestion>& items) {
    int w = 200;
    // Each character counts as 8 pixels, and the width is at least 200: a 30-character line gives
    // 240.
    for (const auto& s : items) w = qMax(w, 8 * int(s.display.size()));
    return w;
}

} // namespace Locations
