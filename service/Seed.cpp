/*
 * Fills the reference tables once per database (countries, cities, localities with search-folded
 * names, and the site catalogue) inside a single transaction, and serves category option forms as
 * compact JSON. City and locality ids are handed out by counting in list order, and seedDemo
 * relies on that numbering when it places its ads. seedDemo builds the demo account on top of
 * this: ads with generated JPEG photos, feeders, feeder lists and three reports made through the
 * posting runner, two run to the end and one left queued. It needs seedReference to have run and
 * Service::runner to exist, and Service::start calls it before runner->start.
 */
#include "Seed.h"

#include "Posting.h"
#include "Service.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QSqlQuery>

namespace svc {

const char* const kDemoUser = "demo";
const char* const kDemoPassword = "demo1234";

namespace {

// country holds the ids 1 to 4 inserted by seedReference. Each city's own name and coordinates go
// to cities, and each Place becomes a subcities row.
struct Place { const char* name; double lat, lng; };
struct City { int country; const char* name; double lat, lng; QList<Place> locs; };

// Localities with coordinates 0,0 are placed around their city.
const QList<City>& cities() {
    // Built once, on the first call. Positions matter: seedReference numbers localities by
    // counting through this list, so Florești becomes 2, Sector 1 becomes 7, the first Iași entry
    // 15 and the first Timișoara entry 19. These are the numbers seedDemo uses, and inserting or
    // reordering entries shifts them.
    static const QList<City> list = {
        {1, "Cluj-Napoca", 46.7712, 23.6236,
         {{"Cluj-Napoca", 46.7712, 23.6236}, {"Florești", 46.7471, 23.4906}, {"Apahida", 46.8086, 23.7411},
          {"Baciu", 46.7931, 23.5258}, {"Gilău", 46.7528, 23.3822}, {"Feleacu", 46.7106, 23.5956}}},
        {1, "București", 44.4268, 26.1025,
         {{"Sector 1", 44.4660, 26.0740}, {"Sector 2", 44.4520, 26.1330}, {"Sector 3", 44.4220, 26.1520},
          {"Sector 4", 44.3850, 26.1180}, {"Sector 5", 44.3900, 26.0700}, {"Sector 6", 44.4350, 26.0200},
          {"Voluntari", 44.4900, 26.1760}, {"Otopeni", 44.5500, 26.0700}}},
        {1, "Iași", 47.1585, 27.6014,
         {{"Iași", 47.1585, 27.6014}, {"Tomești", 47.1250, 27.7000}, {"Valea Lupului", 47.1800, 27.5000},
          {"Miroslava", 47.1450, 27.5200}}},
        {1, "Timișoara", 45.7489, 21.2087,
         {{"Timișoara", 45.7489, 21.2087}, {"Dumbrăvița", 45.7970, 21.2420}, {"Giroc", 45.6940, 21.2350},
          {"Ghiroda", 45.7630, 21.3000}, {"Moșnița Nouă", 45.7170, 21.3200}}},
        {1, "Brașov", 45.6427, 25.5887,
         {{"Brașov", 45.6427, 25.5887}, {"Săcele", 45.6200, 25.6900}, {"Ghimbav", 45.6640, 25.5060},
          {"Râșnov", 45.5900, 25.4600}, {"Cristian", 45.6240, 25.4800}}},
        {1, "Constanța", 44.1598, 28.6348,
         {{"Constanța", 44.1598, 28.6348}, {"Mangalia", 43.8170, 28.5830}, {"Năvodari", 44.3210, 28.6130},
          {"Eforie Nord", 44.0650, 28.6320}, {"Ovidiu", 44.2700, 28.5600}}},
        {1, "Sibiu", 45.7983, 24.1256,
         {{"Sibiu", 45.7983, 24.1256}, {"Cisnădie", 45.7130, 24.1510}, {"Șelimbăr", 45.7650, 24.2100},
          {"Tălmaciu", 45.6660, 24.2610}}},
        {1, "Oradea", 47.0722, 21.9211,
         {{"Oradea", 47.0722, 21.9211}, {"Sânmartin", 47.0100, 21.9700}, {"Băile Felix", 46.9950, 21.9850}}},
        {1, "Craiova", 44.3302, 23.7949,
         {{"Craiova", 44.3302, 23.7949}, {"Ișalnița", 44.3950, 23.7300}, {"Podari", 44.2450, 23.7900}}},
        {1, "Galați", 45.4353, 28.0080, {{"Galați", 45.4353, 28.0080}, {"Tecuci", 45.8500, 27.4300}}},
        {1, "Ploiești", 44.9365, 26.0130,
         {{"Ploiești", 44.9365, 26.0130}, {"Câmpina", 45.1260, 25.7340}, {"Bușteni", 45.4150, 25.5370}}},
        {1, "Suceava", 47.6514, 26.2556,
         {{"Suceava", 47.6514, 26.2556}, {"Rădăuți", 47.8420, 25.9190}, {"Fălticeni", 47.4600, 26.3000}}},
        {1, "Târgu Mureș", 46.5386, 24.5575,
         {{"Târgu Mureș", 46.5386, 24.5575}, {"Sângeorgiu de Mureș", 46.5700, 24.6000}}},
        {1, "Pitești", 44.8565, 24.8692,
         {{"Pitești", 44.8565, 24.8692}, {"Mioveni", 44.9550, 24.9400}, {"Ștefănești", 44.8700, 24.9500}}},
        {1, "Arad", 46.1866, 21.3123, {{"Arad", 46.1866, 21.3123}, {"Vladimirescu", 46.1650, 21.4000}}},
        {1, "Bacău", 46.5671, 26.9146, {{"Bacău", 46.5671, 26.9146}, {"Onești", 46.2500, 26.7700}}},
        {2, "Berlin", 52.5200, 13.4050,
         {{"Mitte", 52.5200, 13.4050}, {"Kreuzberg", 52.4980, 13.4030}, {"Prenzlauer Berg", 52.5390, 13.4240},
          {"Charlottenburg", 52.5160, 13.3040}}},
        {2, "München", 48.1351, 11.5820,
         {{"Altstadt", 48.1370, 11.5750}, {"Schwabing", 48.1650, 11.5860}, {"Pasing", 48.1500, 11.4600}}},
        {2, "Köln", 50.9375, 6.9603, {{"Innenstadt", 50.9375, 6.9603}, {"Ehrenfeld", 50.9500, 6.9200}}},
        {3, "Paris", 48.8566, 2.3522,
         {{"Le Marais", 48.8590, 2.3620}, {"Montmartre", 48.8867, 2.3431}, {"Quartier Latin", 48.8500, 2.3450}}},
        {3, "Lyon", 45.7640, 4.8357, {{"Presqu'île", 45.7600, 4.8350}, {"Croix-Rousse", 45.7760, 4.8300}}},
        {3, "Marseille", 43.2965, 5.3698, {{"Le Panier", 43.2990, 5.3680}, {"Vieux-Port", 43.2950, 5.3740}}},
        {4, "Chișinău", 47.0105, 28.8638,
         {{"Centru", 47.0105, 28.8638}, {"Botanica", 46.9850, 28.8600}, {"Ciocana", 47.0300, 28.8900},
          {"Buiucani", 47.0300, 28.8000}, {"Rîșcani", 47.0500, 28.8600}}},
    };
    return list;
}

// Each entry becomes one websites row. auth is either "1" or empty, and seedDemo's public feeder
// list selects feeders whose site has an empty auth. alexa is kept as text.
struct Site { int country; const char* type; const char* domain; const char* auth; int pr; const char* alexa; int life, imgs; };
const QList<Site> sites = {
    {1, "olx_ro", "olx.ro", "1", 7, "312", 30, 8},
    {1, "publi24_ro", "publi24.ro", "", 5, "2841", 60, 10},
    {1, "lajumate_ro", "lajumate.ro", "", 5, "3620", 30, 8},
    {1, "anuntul_ro", "anuntul.ro", "1", 5, "9120", 30, 6},
    {1, "autovit_ro", "autovit.ro", "1", 6, "5210", 30, 20},
    {1, "imobiliare_ro", "imobiliare.ro", "1", 6, "4400", 60, 20},
    {1, "storia_ro", "storia.ro", "1", 5, "7100", 30, 20},
    {1, "tocmai_ro", "tocmai.ro", "", 4, "35200", 90, 5},
    {1, "okazii_ro", "okazii.ro", "1", 6, "6600", 30, 10},
    {1, "anunturigratuite_ro", "anunturigratuite.ro", "", 3, "151000", 90, 4},
    {1, "bizoo_ro", "bizoo.ro", "", 4, "88200", 60, 5},
    {1, "piata-az_ro", "piata-az.ro", "", 4, "41000", 60, 6},
    {2, "kleinanzeigen_de", "kleinanzeigen.de", "1", 7, "180", 60, 10},
    {2, "markt_de", "markt.de", "", 5, "6100", 30, 6},
    {2, "quoka_de", "quoka.de", "", 5, "9900", 30, 5},
    {2, "dhd24_com", "dhd24.com", "1", 4, "52000", 30, 5},
    {3, "leboncoin_fr", "leboncoin.fr", "1", 7, "150", 60, 10},
    {3, "paruvendu_fr", "paruvendu.fr", "", 5, "8800", 30, 6},
    {3, "vivastreet_fr", "vivastreet.fr", "", 5, "12000", 30, 5},
    {4, "999_md", "999.md", "1", 6, "2100", 30, 10},
    {4, "makler_md", "makler.md", "", 4, "30000", 30, 6},
};

}  // namespace

QString foldName(const QString& s) {
    // NFD decomposition splits accented letters into a base letter plus combining marks. Dropping
    // the non-spacing marks and lowering the rest turns "Florești" into "floresti" and "Gilău"
    // into "gilau".
    const QString d = s.normalized(QString::NormalizationForm_D);
    QString out;
    // The decomposed length is an upper bound on the output length.
    out.reserve(d.size());
    for (QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing) out += c.toLower();
    return out;
}

bool countryExists(Db& db, int countryId) {
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM countries WHERE id=?"), {countryId}).toInt() > 0;
}

QString countryName(Db& db, int countryId) {
    return db.scalar(QStringLiteral("SELECT name FROM countries WHERE id=?"), {countryId}).toString();
}

void seedReference(Db& db) {
    // A non-empty countries table means seeding already ran, so every later start skips it. All
    // inserts go through one transaction that is committed at the end.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM countries")).toInt() > 0) return;
    Tx tx(db);
    // Country ids are fixed to 1-4 because City::country and Site::country refer to them.
    const QList<std::tuple<int, QString, QString>> countries = {
        {1, "Romania", "RO"}, {2, "Deutschland", "DE"}, {3, "France", "FR"}, {4, "Moldova", "MD"}};
    for (const auto& [id, name, code] : countries)
        db.exec(QStringLiteral("INSERT INTO countries(id,name,code) VALUES(?,?,?)"), {id, name, code});
    // Ids come from counters rather than from the database, so the numbering depends only on the
    // order of cities().
    int cityId = 0, subId = 0;
    for (const City& c : cities()) {
        ++cityId;
        db.exec(QStringLiteral("INSERT INTO cities(id,country_id,name,lat,lng) VALUES(?,?,?,?,?)"),
                {cityId, c.country, QString::fromUtf8(c.name), c.lat, c.lng});
        for (const Place& p : c.locs) {
            ++subId;
            const QString n = QString::fromUtf8(p.name);
            // The folded form is stored next to the name so place search can match input typed
            // without diacritics.
            db.exec(QStringLiteral("INSERT INTO subcities(id,city_id,name,folded,lat,lng) VALUES(?,?,?,?,?,?)"),
                    {subId, cityId, n, foldName(n), p.lat, p.lng});
        }
    }
    for (const Site& s : sites)
        db.exec(QStringLiteral("INSERT INTO websites(country_id,type,domain,auth,pagerank,alexarank,max_life,max_images)"
                               " VALUES(?,?,?,?,?,?,?,?)"),
                {s.country, s.type, s.domain, s.auth, s.pr, s.alexa, s.life, s.imgs});
    tx.commit();
}

namespace {
// edit() yields {"type":"edit","name":…}. select() yields a select field whose values are {name:
// code, value: label} pairs, with the labels decoded from UTF-8.
QJsonObject edit(const char* name) { return {{"type", "edit"}, {"name", name}}; }
QJsonObject select(const char* name, std::initializer_list<std::pair<const char*, const char*>> values) {
    QJsonArray a;
    for (const auto& [code, text] : values) a.append(QJsonObject{{"name", code}, {"value", QString::fromUtf8(text)}});
    return {{"type", "select"}, {"name", name}, {"values", a}};
}
}  // namespace

// Only keys of the form CAT_n with n from 1 to 17 yield a form. "CAT_2" gives fuel, year, km and
// gearbox, while "CAT_18", "CAT_x" or "SUB_1" give an empty QByteArray. Numbers in range without a
// case, such as 4 or 12, give {"form":[]}.
QByteArray optionalsForm(const QString& key) {
    if (!key.startsWith(QLatin1String("CAT_"))) return {};
    bool ok = false;
    const int cat = key.mid(4).toInt(&ok);
    if (!ok || cat < 1 || cat > 17) return {};
    // The common condition select is shared by several categories. Real estate builds its own
    // state select with different labels instead.
    const auto state = select("state", {{"new", "Nou"}, {"used", "Folosit"}, {"broken", "Defect"}});
    QJsonArray form;
    switch (cat) {
    case 1:  // real estate
        form = {edit("rooms"), edit("surface"), edit("floor"),
                select("partitioning", {{"detached", "Decomandat"}, {"semidetached", "Semidecomandat"},
                                        {"open", "Nedecomandat"}}),
                select("state", {{"new", "Construcție nouă"}, {"used", "Construcție veche"}})};
        break;
    case 2:  // vehicles
        form = {select("fuel", {{"petrol", "Benzină"}, {"diesel", "Motorină"}, {"lpg", "GPL"},
                                {"hybrid", "Hibrid"}, {"electric", "Electric"}}),
                edit("year"), edit("km"), select("gearbox", {{"manual", "Manuală"}, {"automatic", "Automată"}})};
        break;
    case 3:  // jobs
        form = {select("jobtype", {{"fulltime", "Normă întreagă"}, {"parttime", "Part-time"}, {"project", "Proiect"}}),
                edit("salary")};
        break;
    case 5: form = {state, edit("brand"), select("warranty", {{"yes", "Da"}, {"no", "Nu"}})}; break;  // electronics
    case 6:  // fashion
        form = {edit("size"), state, select("gender", {{"women", "Femei"}, {"men", "Bărbați"}, {"kids", "Copii"}})};
        break;
    case 7: form = {state}; break;                    // home and garden
    case 8: form = {state, edit("brand")}; break;     // sports and leisure
    case 9: form = {edit("breed"), edit("age")}; break;  // animals
    case 10: form = {state}; break;                   // kids
    case 11: form = {edit("author"), state}; break;   // books, music and films
    default: break;  // categories without optional fields
    }
    return QJsonDocument(QJsonObject{{"form", form}}).toJson(QJsonDocument::Compact);
}

// Paints a diagonal gradient from hue to hue + 40, both wrapped at 360 (hue 350 runs to 30). It
// adds six concentric ellipse outlines in translucent white, then the caption, centred and
// word-wrapped inside a 20-pixel margin.
QByteArray demoPhoto(const QString& caption, int hue, int w, int h) {
    // No initial fill is needed because the gradient covers the whole rectangle.
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor::fromHsv(hue % 360, 120, 235));
    g.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 200, 120));
    p.fillRect(img.rect(), g);
    p.setPen(QPen(QColor(255, 255, 255, 90), 3));
    // Radii grow by 50 and 35 per ring. On the default 800x600 image the largest ring, 310 by 215,
    // stays inside.
    for (int i = 0; i < 6; ++i) p.drawEllipse(QPoint(w / 2, h / 2), 60 + i * 50, 40 + i * 35);
    QFont f(QStringLiteral("DejaVu Sans"));
    // Text height scales with the image: an image 600 pixels high gets 50-pixel type.
    f.setPixelSize(h / 12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(img.rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap, caption);
    // Painting must end before the image is encoded.
    p.end();
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    // The image is encoded as JPEG at quality 85 into memory. If encoding fails, the returned
    // array is empty.
    img.save(&buf, "JPG", 85);
    return out;
}

// If the account cannot be created, nothing else is seeded and only a warning is logged.
void seedDemo(Service& s) {
    Db& db = s.db;
    QString why;
    const qint64 uid = s.createUser(QString::fromLatin1(kDemoUser), QStringLiteral("demo@zantiro.local"),
                                    QString::fromLatin1(kDemoPassword), &why);
    if (uid <= 0) {
        qWarning("demo account not created: %s", qPrintable(why));
        return;
    }
    // The account's defaults and credits are set in one update after creation.
    db.exec(QStringLiteral("UPDATE users SET type='STANDARD',credits='25',initialized='1',dfcountry='1',"
                           "dfuser='demo.anunturi@example.com',dfpass='demo-site-pass',dfphone='0722 000 111',"
                           "dfwww='https://demo.example.com',sleep=10 WHERE id=?"),
            {uid});
    // subcity is a locality id from seedReference's counting. optionals uses the 'key'=>'value',
    // notation with keys from optionalsForm, and photos is how many images to generate.
    struct DemoPlug { const char* name; const char* desc; const char* price; const char* cat; const char* sub;
                      const char* type; int subcity; const char* optionals; int photos; };
    const QList<DemoPlug> plugs = {
        {"Apartament 2 camere Florești", "Apartament decomandat, renovat, aproape de centru. Loc de parcare inclus.",
         "65000", "CAT_1", "SUB_1", "sell", 2, "'rooms'=>'2','surface'=>'54','partitioning'=>'detached',", 3},
        {"Dacia Logan 2015, 1.5 dCi", "Mașină întreținută, revizii la zi, un singur proprietar.", "4200", "CAT_2",
         "SUB_2", "sell", 1, "'fuel'=>'diesel','year'=>'2015','km'=>'148000','gearbox'=>'manual',", 2},
        {"Laptop ThinkPad T480", "i5, 16 GB RAM, SSD 512 GB, baterie nouă. Factură și garanție.", "1900", "CAT_5",
         "SUB_2", "sell", 7, "'state'=>'used','brand'=>'Lenovo','warranty'=>'yes',", 2},
        {"Cumpăr bicicletă copii 20\"", "Caut bicicletă pentru copii 7-9 ani, stare bună.", "300", "CAT_8", "SUB_1",
         "buy", 15, "'state'=>'used',", 1},
        {"Meditații matematică", "Profesor cu experiență oferă meditații pentru Evaluarea Națională și BAC.", "80",
         "CAT_4", "SUB_1", "info", 19, "", 0},
    };
    int hue = 10;
    for (const DemoPlug& d : plugs) {
        // Looks up the locality's city and country so the plug row carries a consistent triple:
        // columns 0, 1 and 2 feed subcity, city and country.
        QSqlQuery q = db.exec(QStringLiteral("SELECT s.id,s.city_id,c.country_id FROM subcities s JOIN cities c ON "
                                             "c.id=s.city_id WHERE s.id=?"),
                              {d.subcity});
        q.next();
        const qint64 pid = db.insert(
            QStringLiteral("INSERT INTO plugs(user_id,name,description,price,contact,category,subcategory,www,wwwname,"
                           "type,country,city,subcity,currency,postcode,price_type,optionals,created,updated) "
                           "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {uid, QString::fromUtf8(d.name), QString::fromUtf8(d.desc), d.price, "0722 000 111", d.cat, d.sub,
             "https://demo.example.com", "Demo", d.type, q.value(2), q.value(1), q.value(0),
             QString::fromLatin1(d.cat) == QLatin1String("CAT_1") ? "EUR" : "RON", "400000", "0",
             QString::fromUtf8(d.optionals), nowText(), nowText()});
        // Photos are numbered from 1, with captions like "name\n2/3". The hue moves by 25 per
        // photo and 70 per ad, so the first ad's three photos use hues 35, 60 and 85 and the next
        // ad starts from 80.
        for (int n = 1; n <= d.photos; ++n) {
            s.storeImage(pid, n, demoPhoto(QStringLiteral("%1\n%2/%3").arg(QString::fromUtf8(d.name)).arg(n).arg(d.photos),
                                           hue + n * 25), nullptr);
        }
        hue += 70;
    }
    QString dummy;
    // The automatic feeders are added first, and the message this call reports is discarded.
    s.autoAddFeeders(uid, 1, &dummy);
    // Three more feeders are inserted directly. The third one gets a wrong password and atherror
    // 1.
    const auto addFeeder = [&](const char* type, const char* name, const char* user, const char* pass, int err) {
        return db.insert(QStringLiteral("INSERT INTO feeders(user_id,type,name,fuser,fpass,atherror) VALUES(?,?,?,?,?,?)"),
                         {uid, type, name, user, pass, err});
    };
    const qint64 olx = addFeeder("olx_ro", "olx.ro", "demo.olx@example.com", "olx-pass", 0);
    const qint64 imob = addFeeder("imobiliare_ro", "imobiliare.ro", "demo.imob@example.com", "imob-pass", 0);
    const qint64 autov = addFeeder("autovit_ro", "autovit.ro", "demo.auto@example.com", "wrong-pass", 1);
    // Creates a list row and one item per feeder id. INSERT OR IGNORE lets the seed go on past an
    // item the table refuses.
    const auto addList = [&](const char* name, const char* rank, const char* pub, QList<qint64> feeders) {
        const qint64 lid = db.insert(QStringLiteral("INSERT INTO feeder_lists(user_id,name,rank,public) VALUES(?,?,?,?)"),
                                     {uid, QString::fromUtf8(name), rank, pub});
        for (qint64 f : feeders)
            db.exec(QStringLiteral("INSERT OR IGNORE INTO feeder_list_items(list_id,feeder_id) VALUES(?,?)"), {lid, f});
    };
    addList("Imobiliare", "1", "0", {olx, imob});
    addList("Auto", "2", "0", {olx, autov});
    // The public list gathers every demo feeder, automatic or direct, whose catalogue site has an
    // empty auth field.
    QList<qint64> free;
    QSqlQuery fq = db.exec(QStringLiteral("SELECT f.id FROM feeders f JOIN websites w ON w.type=f.type WHERE f.user_id=? "
                                          "AND w.auth=''"),
                           {uid});
    while (fq.next()) free << fq.value(0).toLongLong();
    addList("Site-uri gratuite", "3", "1", free);

    // One finished report to read at once, and a small job that runs after start.
    const QList<qint64> allPlugs = s.runner->userPlugs(uid);
    const auto done = s.runner->submit(uid, {allPlugs.value(0)}, {olx, imob, autov},
                                       QStringLiteral("Raport demo: apartament"), {}, {});
    s.runner->runToEnd(done.reportId);
    const auto all = s.runner->submit(uid, allPlugs, s.runner->userFeeders(uid),
                                      QStringLiteral("Raport demo: toate anunțurile"), {}, {});
    s.runner->runToEnd(all.reportId);
    // Left queued: it runs at the daemon's speed once the service is up.
    s.runner->submit(uid, allPlugs, s.runner->userFeeders(uid), QStringLiteral("Raport demo: în lucru"), {}, {});
}

}  // namespace svc
