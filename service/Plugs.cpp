// Plugs (ads): records, optionals, photos, category forms, location search.
#include "Seed.h"
#include "Service.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <array>
#include <cstdio>
#include <unistd.h>
#include <QSqlQuery>

namespace svc {

namespace {

// Highest image slot number an upload may use; slots run from 1 to this value.
constexpr int kMaxImages = 20;
// The 8 MiB cap applies to the picture bytes left after any multipart framing is removed, not to
// the whole request body.
constexpr qint64 kMaxImageBytes = 8 * 1024 * 1024;

// Accepts text of at most maxLen UTF-16 units with no control character. Newline, carriage return
// and tab count as control characters here, so any line break fails.
bool singleLine(const QString& s, int maxLen) {
    if (s.size() > maxLen) return false;
    for (QChar c : s)
        if (c.category() == QChar::Other_Control) return false;
    return true;
}

// Uses the same length rule as singleLine, but lets newline, carriage return and tab through.
// Every other control character still fails the text.
bool multiLine(const QString& s, int maxLen) {
    if (s.size() > maxLen) return false;
    for (QChar c : s)
        if (c.category() == QChar::Other_Control && c != '\n' && c != '\r' && c != '\t') return false;
    return true;
}

// The whole units of a price as typed: "1.200" and "1 200 lei" are 1200, "12,50" is 12.
qint64 priceNumber(QString t) {
    // Spaces go first so "1 200" joins up. Then a trailing separator with one or two digits is
    // dropped as cents, so "12,50" becomes "12", while "1.200" has three digits after the dot and
    // stays whole.
    t.remove(QLatin1Char(' '));
    static const QRegularExpression cents(QStringLiteral(R"([.,]\d{1,2}$)"));
    t.remove(cents);
    QString digits;
    // Digits are gathered across dots and commas. The first other character after a digit ends the
    // number, so "1200lei" gives 1200. Letters before any digit are skipped, so "negociabil"
    // yields no digits at all.
    for (QChar c : t) {
        if (c.isDigit()) digits += c;
        else if (c != '.' && c != ',' && !digits.isEmpty()) break;
    }
    // At most 15 digits are kept so the conversion stays inside qint64. An empty digit string
    // converts to 0.
    return digits.left(15).toLongLong();
}

// Returns the number after the prefix when it is an integer from 1 to max, and 0 otherwise, so
// callers can test it as a boolean. With max 17, "CAT_5" gives 5, while "CAT_18" and "CAT_x" give
// 0.
int keyNumber(const QString& v, const QString& prefix, int max) {
    if (!v.startsWith(prefix)) return 0;
    bool ok = false;
    const int n = v.mid(prefix.size()).toInt(&ok);
    return ok && n >= 1 && n <= max ? n : 0;
}

// Holds the validated plug fields, ready to bind straight into an INSERT or UPDATE.
struct PlugInput {
    QVariantList values;  // in column order of kPlugColumns
};

// The INSERT in POST /api/plug uses this column list, and readPlugFields fills its values in
// exactly this order. The PUT statement names the same fields in the same order.
const char* const kPlugColumns =
    "name,description,price,contact,category,subcategory,www,wwwname,type,country,city,subcity,currency,postcode,price_type";

// Checks the 15 wire fields; returns an empty text when they are acceptable.
QString readPlugFields(Db& db, const Request& r, PlugInput& in) {
    // Fields are checked in order and the first failure's message is returned. in is written only
    // when every check passes.
    const QString name = r.field("name").trimmed();
    if (name.isEmpty()) return QStringLiteral("name is required");
    if (!singleLine(name, 200)) return QStringLiteral("name: at most 200 characters, one line");
    // Unlike the other text fields, description is not trimmed, so its leading and trailing
    // whitespace is kept.
    const QString desc = r.field("description");
    if (!multiLine(desc, 20000)) return QStringLiteral("description: at most 20000 characters");
    // The price is kept as typed ("1.200", "negociabil"); lists show its number.
    const QString price = r.field("price").trimmed();
    if (!singleLine(price, 20)) return QStringLiteral("price: at most 20 characters");
    const QString contact = r.field("contact").trimmed();
    if (!singleLine(contact, 200)) return QStringLiteral("contact: at most 200 characters");
    const QString cat = r.field("category").trimmed(), sub = r.field("subcategory").trimmed();
    // Category accepts CAT_1 through CAT_17 and subcategory accepts SUB_1 through SUB_50. Anything
    // else, an empty field included, is rejected.
    if (!keyNumber(cat, QStringLiteral("CAT_"), 17)) return QStringLiteral("category must be CAT_1 to CAT_17");
    if (!keyNumber(sub, QStringLiteral("SUB_"), 50)) return QStringLiteral("subcategory must be SUB_ and a number");
    const QString www = r.field("www").trimmed(), wwwname = r.field("wwwname").trimmed();
    if (!singleLine(www, 500) || !singleLine(wwwname, 500)) return QStringLiteral("web fields: at most 500 characters");
    QString type = r.field("type").trimmed();
    // An empty type, currency or price_type takes its default (sell, RON, "0"). Any other value
    // outside the listed set is rejected.
    if (type.isEmpty()) type = QStringLiteral("sell");
    if (type != QLatin1String("sell") && type != QLatin1String("buy") && type != QLatin1String("info"))
        return QStringLiteral("type must be sell, buy or info");
    bool ok1 = true, ok2 = true, ok3 = true;
    const QString cs = r.field("country").trimmed(), ci = r.field("city").trimmed(), su = r.field("subcity").trimmed();
    // An empty location field stands for 0, meaning no location. A non-numeric or negative id
    // fails the whole check.
    const qint64 country = cs.isEmpty() ? 0 : cs.toLongLong(&ok1);
    const qint64 city = ci.isEmpty() ? 0 : ci.toLongLong(&ok2);
    const qint64 subcity = su.isEmpty() ? 0 : su.toLongLong(&ok3);
    if (!ok1 || !ok2 || !ok3 || country < 0 || city < 0 || subcity < 0) return QStringLiteral("country, city and subcity are ids");
    if (country && !countryExists(db, int(country))) return QStringLiteral("unknown country");
    // The city is looked up together with the given country id, and the subcity together with the
    // given city id, so each non-zero id must sit under the level above it.
    if (city && db.scalar(QStringLiteral("SELECT COUNT(*) FROM cities WHERE id=? AND country_id=?"), {city, country}).toInt() == 0)
        return QStringLiteral("the city is not in that country");
    if (subcity && db.scalar(QStringLiteral("SELECT COUNT(*) FROM subcities WHERE id=? AND city_id=?"), {subcity, city}).toInt() == 0)
        return QStringLiteral("the locality is not in that city");
    QString currency = r.field("currency").trimmed();
    if (currency.isEmpty()) currency = QStringLiteral("RON");
    if (currency != QLatin1String("RON") && currency != QLatin1String("EUR") && currency != QLatin1String("USD"))
        return QStringLiteral("currency must be RON, EUR or USD");
    const QString postcode = r.field("postcode").trimmed();
    if (!singleLine(postcode, 20)) return QStringLiteral("postcode: at most 20 characters");
    QString pt = r.field("price_type").trimmed();
    if (pt.isEmpty()) pt = QStringLiteral("0");
    if (pt != QLatin1String("0") && pt != QLatin1String("1") && pt != QLatin1String("2"))
        return QStringLiteral("price_type must be 0, 1 or 2");
    // The fifteen values follow kPlugColumns order. Country, city and subcity go in as numbers and
    // the rest as strings.
    in.values = {name, desc, price, contact, cat, sub, www, wwwname, type, country, city, subcity, currency, postcode, pt};
    return {};
}

// Builds an {"id","name"} object for a location. An id of 0 skips the lookup and gives
// {"id":"0","name":""}. The table name is pasted into the SQL text, and every caller here passes a
// literal table name.
QJsonObject named(Db& db, const char* table, qint64 id) {
    const QString n = id ? db.scalar(QStringLiteral("SELECT name FROM %1 WHERE id=?").arg(QLatin1String(table)), {id}).toString()
                         : QString();
    return QJsonObject{{"id", QString::number(id)}, {"name", n}};
}

bool plugInUse(Db& db, qint64 plugId) {
    // A plug counts as in use while any of its postings still has state 0, the pending state that
    // the posting runner picks up.
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM postings WHERE plug_id=? AND state=0"), {plugId}).toInt() > 0;
}

// The picture of an upload: the raw body, or the first file part of a
// multipart body when the client framed it.
QByteArray uploadedBytes(const Request& r) {
    const int at = r.contentTypeRaw.indexOf("boundary=");
    // Without a multipart content type carrying a boundary, the body itself is taken as the
    // picture.
    if (r.contentType != "multipart/form-data" || at < 0) return r.body;
    // 9 is the length of "boundary=". The value runs up to the next ';', and surrounding double
    // quotes are stripped.
    QByteArray boundary = r.contentTypeRaw.mid(at + 9).split(';').value(0).trimmed();
    if (boundary.startsWith('"')) boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delim = "--" + boundary;
    qsizetype pos = r.body.indexOf(delim);
    while (pos >= 0) {
        // The two bytes skipped are the CRLF that ends the delimiter line. The part's headers end
        // at the first blank line after it.
        const qsizetype headStart = pos + delim.size() + 2;
        const qsizetype headEnd = r.body.indexOf("\r\n\r\n", headStart);
        if (headEnd < 0) break;
        // A part's content ends just before the CRLF that precedes the next delimiter, so that
        // CRLF is not taken into the picture.
        const qsizetype next = r.body.indexOf("\r\n" + delim, headEnd);
        if (next < 0) break;
        // Headers are compared in lower case, so "Content-Type: Image/png" and "FILENAME=" match
        // too.
        const QByteArray head = r.body.mid(headStart, headEnd - headStart).toLower();
        if (head.contains("filename=") || head.contains("content-type: image/"))
            return r.body.mid(headEnd + 4, next - headEnd - 4);
        // next points at the CRLF before the delimiter; adding 2 moves onto the delimiter itself
        // for the next round.
        pos = next + 2;
    }
    // When no part looks like a file, or the framing is incomplete, the whole body is returned and
    // left to the decoding check in storeImage.
    return r.body;
}

}  // namespace

int Service::imageCount(qint64 plugId) {
    // Counts image rows, not files on disk.
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM images WHERE plug_id=?"), {plugId}).toInt();
}

bool Service::storeImage(qint64 plugId, int n, const QByteArray& data, QString* why) {
    QImage img;
    // Any format QImage can decode passes this check. The decoded image is used only when the
    // bytes have to be re-encoded.
    if (data.isEmpty() || !img.loadFromData(data) || img.isNull()) {
        if (why) *why = QStringLiteral("the upload is not a JPEG or PNG picture");
        return false;
    }
    QByteArray jpeg = data;
    // 0xFF 0xD8 is the JPEG start-of-image marker. Any other format is re-encoded as JPEG at
    // quality 90, so every stored file is a JPEG.
    if (!data.startsWith("\xFF\xD8")) {  // keep JPEGs as sent, convert the rest
        jpeg.clear();
        QBuffer b(&jpeg);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "JPG", 90);
    }
    // The file and its row appear together: the picture is written aside,
    // its row inserted in a transaction, the file renamed into place, and
    // only then the row committed. A crash before the rename leaves a part
    // file and no row; between rename and commit a file whose row rolled
    // back; tidyImages() removes both at the next start.
    const QString finalPath = imagePath(plugId, n);
    // The random 64-bit hex suffix keeps two concurrent uploads to the same slot from sharing a
    // part file. The leading dot makes it a hidden file, which is what tidyImages looks for.
    const QString part = imagesDir() + QStringLiteral("/.part-%1_%2-%3")
                                           .arg(plugId).arg(n).arg(QRandomGenerator::global()->generate64(), 0, 16);
    {
        QFile f(part);
        // The write counts only when every byte is written, flushed and fsync'd, so the data is on
        // disk before the rename can make it visible.
        const bool written = f.open(QIODevice::WriteOnly) && f.write(jpeg) == jpeg.size() && f.flush() &&
                             ::fsync(f.handle()) == 0;
        f.close();
        if (!written) {
            QFile::remove(part);
            if (why) *why = QStringLiteral("the picture could not be stored");
            return false;
        }
    }
    Tx tx(db);
    // This decides the cleanup after a failed commit. If a row already existed, it still points at
    // finalPath, so the new file stays there and tidyImages later corrects the row's byte count.
    const bool hadRow = db.scalar(QStringLiteral("SELECT COUNT(*) FROM images WHERE plug_id=? AND n=?"), {plugId, n}).toInt() > 0;
    // INSERT OR REPLACE lets a second upload to the same slot overwrite the row. bytes records the
    // size of the stored JPEG, which tidyImages compares with the file.
    const bool stored =
        db.exec(QStringLiteral("INSERT OR REPLACE INTO images(plug_id,n,bytes) VALUES(?,?,?)"), {plugId, n, jpeg.size()})
            .isActive();
    // Both failures return before tx.commit(). The part file is removed, and finalPath is
    // untouched whenever the rename did not happen.
    if (!stored || std::rename(QFile::encodeName(part).constData(), QFile::encodeName(finalPath).constData()) != 0) {
        QFile::remove(part);
        if (why) *why = QStringLiteral("the picture could not be stored");
        return false;
    }
    if (!tx.commit()) {
        if (!hadRow) QFile::remove(finalPath);
        if (why) *why = QStringLiteral("the picture could not be stored");
        return false;
    }
    return true;
}

void Service::tidyImages() {
    QDir dir(imagesDir());
    // Part files start with a dot, so QDir::Hidden is needed for the listing to see them. Any left
    // over come from an interrupted storeImage.
    for (const QString& f : dir.entryList({QStringLiteral(".part-*")}, QDir::Files | QDir::Hidden)) dir.remove(f);
    QSet<QString> rows;
    QList<QPair<qint64, int>> missing;
    QList<std::array<qint64, 3>> resized;
    // Changes are gathered while this SELECT is read through, and written only afterwards in one
    // transaction.
    QSqlQuery q = db.exec(QStringLiteral("SELECT plug_id,n,bytes FROM images"));
    while (q.next()) {
        const qint64 plug = q.value(0).toLongLong();
        const int n = q.value(1).toInt();
        const QFileInfo fi(imagePath(plug, n));
        if (!fi.exists()) {
            missing.append({plug, n});
            continue;
        }
        // rows collects the file names that still have a row, for matching against the directory
        // listing below.
        rows.insert(fi.fileName());
        // On a size mismatch the picture is kept and its row is set to the file's real size.
        if (fi.size() != q.value(2).toLongLong()) resized.append({plug, n, fi.size()});
    }
    // Any .jpg in the images directory whose name matches no row's file is deleted.
    for (const QString& f : dir.entryList({QStringLiteral("*.jpg")}, QDir::Files))
        if (!rows.contains(f)) dir.remove(f);
    // With nothing to delete or resize, no transaction is opened.
    if (missing.isEmpty() && resized.isEmpty()) return;
    Tx tx(db);
    for (const auto& [plug, n] : missing) db.exec(QStringLiteral("DELETE FROM images WHERE plug_id=? AND n=?"), {plug, n});
    for (const auto& r : resized) db.exec(QStringLiteral("UPDATE images SET bytes=? WHERE plug_id=? AND n=?"), {r[2], r[0], r[1]});
    tx.commit();
}

QStringList Service::dropPlugImages(qint64 plugId) {
    // Deletes the plug's image rows and returns their paths without touching the files. Callers
    // run this inside their transaction and pass the list to removeFiles only after the commit
    // succeeds, so a failed commit leaves the files in place.
    QStringList files;
    QSqlQuery q = db.exec(QStringLiteral("SELECT n FROM images WHERE plug_id=?"), {plugId});
    while (q.next()) files << imagePath(plugId, q.value(0).toInt());
    db.exec(QStringLiteral("DELETE FROM images WHERE plug_id=?"), {plugId});
    return files;
}

void Service::removeFiles(const QStringList& files) {
    // The result of each removal is ignored.
    for (const QString& f : files) QFile::remove(f);
}

void Service::addPlugRoutes() {
    // A ToUser argument hands the whole request to transferPlugs instead of listing.
    http.route("GET", QStringLiteral("/api/plugs"), Auth::Token, [this](Request& r) {
        if (r.has("ToUser")) return transferPlugs(r);
        const int page = pageArg(r);
        const QString like = likeArg(r.field("search").trimmed());
        // The count and the page share this WHERE clause and its bound values, so total matches
        // the rows being paged. search is matched with LIKE against name or description, with
        // backslash as the escape character.
        const QString where = QStringLiteral(" FROM plugs WHERE user_id=? AND (name LIKE ? ESCAPE '\\' OR description LIKE ? ESCAPE '\\')");
        const int total = db.scalar(QStringLiteral("SELECT COUNT(*)") + where, {r.userId, like, like}).toInt();
        // Rows come newest id first. Page p skips (p - 1) * kPageSize rows, so page 1 starts at
        // offset 0. The last column counts the plug's images.
        QSqlQuery q = db.exec(QStringLiteral("SELECT id,name,description,price,currency,contact,category,subcategory,city,www,"
                                             "created,(SELECT COUNT(*) FROM images i WHERE i.plug_id=plugs.id)") +
                                  where + QStringLiteral(" ORDER BY id DESC LIMIT ? OFFSET ?"),
                              {r.userId, like, like, kPageSize, (page - 1) * kPageSize});
        QJsonArray rows;
        while (q.next())
            rows.append(QJsonObject{{"id", q.value(0).toLongLong()}, {"name", q.value(1).toString()},
                                    {"description", q.value(2).toString()},
                                    {"price", priceNumber(q.value(3).toString())},
                                    {"currency", q.value(4).toString()}, {"contact", q.value(5).toString()},
                                    {"category", q.value(6).toString()}, {"subcategory", q.value(7).toString()},
                                    {"city", q.value(8).toLongLong()}, {"www", q.value(9).toString()},
                                    {"created", q.value(10).toString()}, {"img_count", q.value(11).toInt()}});
        return Reply::json(listAnswer(total, rows, page));
    });

    http.route("GET", QStringLiteral("/api/plug/([^/]+)"), Auth::Token, [this](Request& r) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT id,name,description,price,contact,www,wwwname,type,currency,postcode,"
                                             "optionals,price_type,category,subcategory,country,city,subcity FROM plugs "
                                             "WHERE id=? AND user_id=?"),
                              {r.idArg(0), r.userId});
        // An unknown id and another user's plug both give 404.
        if (!q.next()) return Reply::error(404, QStringLiteral("plug not found"));
        const qint64 id = q.value(0).toLongLong();
        // The location ids in columns 14 to 16 become {"id","name"} objects through named; an id
        // of 0 gives an empty name.
        QJsonObject o{{"id", id}, {"img_count", imageCount(id)},
                      {"country", named(db, "countries", q.value(14).toLongLong())},
                      {"city", named(db, "cities", q.value(15).toLongLong())},
                      {"subcity", named(db, "subcities", q.value(16).toLongLong())}};
        const char* text[] = {"name", "description", "price", "contact", "www", "wwwname", "type", "currency",
                              "postcode", "optionals", "price_type", "category", "subcategory"};
        // text[i] names column i + 1, because column 0 is the id. All 13 values are returned as
        // strings.
        for (int i = 0; i < 13; ++i) o.insert(QLatin1String(text[i]), q.value(i + 1).toString());
        return Reply::json(o);
    });

    http.route("POST", QStringLiteral("/api/plug"), Auth::Token, [this](Request& r) {
        PlugInput in;
        const QString bad = readPlugFields(db, r, in);
        // Validation failures answer 422 with the first failing field's message.
        if (!bad.isEmpty()) return Reply::error(422, bad);
        QVariantList args{r.userId};
        args << in.values << nowText() << nowText();
        // There are 18 placeholders: user_id, the 15 kPlugColumns values, then created and
        // updated, both set to the current time.
        const qint64 id = db.insert(QStringLiteral("INSERT INTO plugs(user_id,%1,created,updated) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,"
                                                   "?,?,?,?,?)").arg(QLatin1String(kPlugColumns)),
                                    args);
        if (id <= 0) return Reply::error(500, QStringLiteral("the plug could not be stored"));
        // The new id is sent as a string, with status 201.
        return Reply::json(QJsonObject{{"id", QString::number(id)}}, 201);
    });

    http.route("PUT", QStringLiteral("/api/plug/([^/]+)"), Auth::Token, [this](Request& r) {
        const qint64 id = r.idArg(0);
        // Ownership is checked before validation, so a foreign or unknown id gives 404 even when
        // the fields are invalid too.
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM plugs WHERE id=? AND user_id=?"), {id, r.userId}).toInt() == 0)
            return Reply::error(404, QStringLiteral("plug not found"));
        PlugInput in;
        const QString bad = readPlugFields(db, r, in);
        if (!bad.isEmpty()) return Reply::error(422, bad);
        QVariantList args = in.values;
        args << nowText() << id << r.userId;
        // The row update and the optional image drop share one transaction. Image files are
        // deleted only after it commits.
        Tx tx(db);
        db.exec(QStringLiteral("UPDATE plugs SET name=?,description=?,price=?,contact=?,category=?,subcategory=?,www=?,"
                               "wwwname=?,type=?,country=?,city=?,subcity=?,currency=?,postcode=?,price_type=?,updated=? "
                               "WHERE id=? AND user_id=?"),
                args);
        // The editor re-uploads every photo after an update.
        QStringList gone;
        // Only the exact text "true" clears the images.
        if (r.field("clear_images") == QLatin1String("true")) gone = dropPlugImages(id);
        if (!tx.commit()) return Reply::error(500, QStringLiteral("the plug could not be stored"));
        removeFiles(gone);
        return Reply::json(QJsonObject{{"id", QString::number(id)}});
    });

    http.route("PUT", QStringLiteral("/api/plug/([^/]+)/optionals"), Auth::Token, [this](Request& r) {
        const qint64 id = r.idArg(0);
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM plugs WHERE id=? AND user_id=?"), {id, r.userId}).toInt() == 0)
            return Reply::error(404, QStringLiteral("plug not found"));
        const QString text = r.field("optionals");
        // The field must be present. An empty value is accepted and stored, and up to 10000
        // characters with line breaks are allowed.
        if (!r.has("optionals") || !multiLine(text, 10000)) return Reply::error(422, QStringLiteral("optionals missing or too long"));
        db.exec(QStringLiteral("UPDATE plugs SET optionals=? WHERE id=?"), {text, id});
        return Reply::json(QJsonObject{{"id", QString::number(id)}, {"optionals", text}}, 201);
    });

    http.route("POST", QStringLiteral("/api/plug/([^/]+)/imagebody/([^/]*)"), Auth::Token, [this](Request& r) {
        const qint64 id = r.idArg(0);
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM plugs WHERE id=? AND user_id=?"), {id, r.userId}).toInt() == 0)
            return Reply::error(404, QStringLiteral("plug not found"));
        const qint64 n = r.idArg(1);
        // The second path part is the slot number, and anything outside 1 to kMaxImages answers
        // 422.
        if (n < 1 || n > kMaxImages) return Reply::error(422, QStringLiteral("image number must be 1 to %1").arg(kMaxImages));
        const QByteArray data = uploadedBytes(r);
        // The cap is tested on the extracted picture, so multipart headers and other parts do not
        // count against the 8 MB.
        if (data.size() > kMaxImageBytes) return Reply::error(413, QStringLiteral("a picture may have at most 8 MB"));
        QString why;
        // Decoding and storing failures both answer 422 with the message from storeImage.
        if (!storeImage(id, int(n), data, &why)) return Reply::error(422, why);
        // img_count is read after the store, so replacing a slot that already had a picture leaves
        // the count unchanged.
        return Reply::json(QJsonObject{{"id", QString::number(id)}, {"n", n}, {"img_count", imageCount(id)}}, 201);
    }, Lane::Heavy);

    http.route("DELETE", QStringLiteral("/api/plug/([^/]+)"), Auth::Token, [this](Request& r) {
        const qint64 id = r.idArg(0);
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM plugs WHERE id=? AND user_id=?"), {id, r.userId}).toInt() == 0)
            return Reply::error(404, QStringLiteral("plug not found"));
        // A plug with a pending (state 0) posting answers 409, and nothing is deleted.
        if (plugInUse(db, id)) return Reply::error(409, QStringLiteral("the plug is waiting to be posted"));
        Tx tx(db);
        // The image rows and the plug row go in one transaction. The files follow only after the
        // commit.
        const QStringList gone = dropPlugImages(id);
        db.exec(QStringLiteral("DELETE FROM plugs WHERE id=? AND user_id=?"), {id, r.userId});
        if (!tx.commit()) return Reply::error(500, QStringLiteral("the plug could not be deleted"));
        removeFiles(gone);
        return Reply::noContent();
    });

    http.route("DELETE", QStringLiteral("/api/plugs"), Auth::Token, [this](Request& r) {
        QList<qint64> ids;
        // Plugs with pending postings are skipped rather than failing the whole request. The ids
        // are read before the transaction starts.
        QSqlQuery q = db.exec(QStringLiteral("SELECT id FROM plugs WHERE user_id=? AND id NOT IN (SELECT plug_id FROM postings "
                                             "WHERE state=0)"),
                              {r.userId});
        while (q.next()) ids << q.value(0).toLongLong();
        Tx tx(db);
        QStringList gone;
        for (qint64 id : ids) {
            gone += dropPlugImages(id);
            db.exec(QStringLiteral("DELETE FROM plugs WHERE id=?"), {id});
        }
        if (!tx.commit()) return Reply::error(500, QStringLiteral("the plugs could not be deleted"));
        removeFiles(gone);
        // The number of deleted plugs is returned as a string; it is "0" when the caller has none
        // that can be deleted.
        return Reply::json(QJsonObject{{"DeletedPlugs", QString::number(ids.size())}});
    });

    http.route("GET", QStringLiteral("/api/plug/optionals/form/([^/]+)"), Auth::Token, [](Request& r) {
        // The category key from the path goes to optionalsForm unchanged. An empty result answers
        // 404; otherwise the bytes are sent as JSON as they are.
        const QByteArray form = optionalsForm(r.args.value(0));
        if (form.isEmpty()) return Reply::error(404, QStringLiteral("unknown category"));
        return Reply::bytes(form, "application/json");
    });

    http.route("GET", QStringLiteral("/api/plug/location/country/([^/]+)/cities/subcities/search"), Auth::Token,
               [this](Request& r) {
        const qint64 country = r.idArg(0);
        if (!countryExists(db, int(country))) return Reply::error(404, QStringLiteral("unknown country"));
        // The term is folded with foldName to match the folded column. An empty term, or one
        // longer than 100 characters, gives an empty locations list rather than an error.
        const QString term = foldName(r.field("subcityterm").trimmed());
        QJsonArray out;
        if (!term.isEmpty() && term.size() <= 100) {
            // instr is 1-based, so pre is 1 only when a folded name starts with the term. Such
            // prefix matches sort before names that merely contain it, then by name, with at most
            // 25 rows.
            QSqlQuery q = db.exec(QStringLiteral("SELECT s.id,s.name,c.id,c.name,c.country_id, (instr(s.folded,?)=1) AS pre "
                                                 "FROM subcities s JOIN cities c ON c.id=s.city_id WHERE c.country_id=? AND "
                                                 "instr(s.folded,?)>0 ORDER BY pre DESC, s.name LIMIT 25"),
                                  {term, country, term});
            while (q.next())
                out.append(QJsonObject{{"id", q.value(0).toString()}, {"name", q.value(1).toString()},
                                       {"id_city", q.value(2).toString()}, {"city_name", q.value(3).toString()},
                                       {"country_id", q.value(4).toString()}});
        }
        return Reply::json(QJsonObject{{"locations", out}});
    });

    http.route("GET", QStringLiteral("/site/art_images-(\\d+)_(\\d+)\\.jpg"), Auth::None, [this](Request& r) {
        // Pictures are served without a token. The row must exist before the file is read, so a
        // file left without a row is never sent.
        const qint64 id = r.idArg(0), n = r.idArg(1);
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM images WHERE plug_id=? AND n=?"), {id, n}).toInt() == 0)
            return Reply::error(404, QStringLiteral("no such picture"));
        QFile f(imagePath(id, int(n)));
        if (!f.open(QIODevice::ReadOnly)) return Reply::error(404, QStringLiteral("no such picture"));
        return Reply::bytes(f.readAll(), "image/jpeg");
    });
}

}  // namespace svc
