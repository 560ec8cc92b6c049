// Offline stand-ins for the description tools: a small dictionary
// translation answering in the translation service's nested-array form,
// and a Hunspell-based spell check with sessions and suggestions.
#include "Seed.h"
#include "Service.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <hunspell/hunspell.h>
#include <memory>

namespace svc {

namespace {

// ro | en | de | fr; the first entry of a word wins when it repeats.
const char* const kDictionary[][4] = {
    {"apartament", "apartment", "Wohnung", "appartement"}, {"cameră", "room", "Zimmer", "chambre"},
    {"camere", "rooms", "Zimmer", "chambres"}, {"casă", "house", "Haus", "maison"}, {"casa", "house", "Haus", "maison"},
    {"vând", "selling", "verkaufe", "vends"}, {"cumpăr", "buying", "kaufe", "achète"},
    {"închiriez", "renting", "vermiete", "loue"}, {"mașină", "car", "Auto", "voiture"}, {"mașina", "car", "Auto", "voiture"},
    {"mașini", "cars", "Autos", "voitures"}, {"nou", "new", "neu", "neuf"}, {"nouă", "new", "neue", "neuve"},
    {"folosit", "used", "gebraucht", "d'occasion"}, {"bună", "good", "gute", "bonne"}, {"bun", "good", "gut", "bon"},
    {"stare", "condition", "Zustand", "état"}, {"preț", "price", "Preis", "prix"}, {"negociabil", "negotiable", "verhandelbar", "négociable"},
    {"ieftin", "cheap", "günstig", "bon marché"}, {"mare", "large", "groß", "grand"}, {"mic", "small", "klein", "petit"},
    {"mică", "small", "kleine", "petite"}, {"centru", "centre", "Zentrum", "centre"}, {"aproape", "near", "nahe", "près"},
    {"și", "and", "und", "et"}, {"cu", "with", "mit", "avec"}, {"fără", "without", "ohne", "sans"},
    {"pentru", "for", "für", "pour"}, {"parcare", "parking", "Parkplatz", "parking"}, {"grădină", "garden", "Garten", "jardin"},
    {"balcon", "balcony", "Balkon", "balcon"}, {"etaj", "floor", "Etage", "étage"}, {"bucătărie", "kitchen", "Küche", "cuisine"},
    {"baie", "bathroom", "Bad", "salle de bains"}, {"renovat", "renovated", "renoviert", "rénové"},
    {"mobilat", "furnished", "möbliert", "meublé"}, {"telefon", "phone", "Telefon", "téléphone"},
    {"bicicletă", "bicycle", "Fahrrad", "vélo"}, {"copii", "children", "Kinder", "enfants"}, {"an", "year", "Jahr", "an"},
    {"ani", "years", "Jahre", "ans"}, {"motor", "engine", "Motor", "moteur"}, {"garanție", "warranty", "Garantie", "garantie"},
    {"factură", "invoice", "Rechnung", "facture"}, {"livrare", "delivery", "Lieferung", "livraison"},
    {"gratuit", "free", "kostenlos", "gratuit"}, {"urgent", "urgent", "dringend", "urgent"},
    {"proprietar", "owner", "Eigentümer", "propriétaire"}, {"vânzare", "sale", "Verkauf", "vente"},
    {"ofer", "offer", "biete", "offre"}, {"caut", "seeking", "suche", "cherche"}, {"zonă", "area", "Gegend", "quartier"},
    {"zona", "area", "Gegend", "quartier"}, {"liniștită", "quiet", "ruhige", "calme"}, {"luminos", "bright", "hell", "lumineux"},
    {"încălzire", "heating", "Heizung", "chauffage"}, {"teren", "land", "Grundstück", "terrain"},
    {"metri", "metres", "Meter", "mètres"}, {"salut", "hello", "hallo", "bonjour"}, {"lume", "world", "Welt", "monde"},
    {"mulțumesc", "thanks", "danke", "merci"}, {"da", "yes", "ja", "oui"}, {"nu", "no", "nein", "non"},
    {"este", "is", "ist", "est"}, {"sunt", "are", "sind", "sont"}, {"foarte", "very", "sehr", "très"},
    {"frumos", "beautiful", "schön", "beau"}, {"frumoasă", "beautiful", "schöne", "belle"}, {"sau", "or", "oder", "ou"},
    {"oraș", "city", "Stadt", "ville"}, {"stație", "stop", "Haltestelle", "arrêt"}, {"autobuz", "bus", "Bus", "bus"},
    {"școală", "school", "Schule", "école"}, {"magazin", "shop", "Geschäft", "magasin"}, {"contact", "contact", "Kontakt", "contact"},
    {"sunați", "call", "anrufen", "appelez"}, {"ofertă", "offer", "Angebot", "offre"}, {"vând", "sell", "verkaufe", "vends"},
    {"cartier", "neighbourhood", "Viertel", "quartier"}, {"ușă", "door", "Tür", "porte"}, {"fereastră", "window", "Fenster", "fenêtre"},
    {"câine", "dog", "Hund", "chien"}, {"pisică", "cat", "Katze", "chat"}, {"carte", "book", "Buch", "livre"},
    {"masă", "table", "Tisch", "table"}, {"scaun", "chair", "Stuhl", "chaise"}, {"pat", "bed", "Bett", "lit"},
    {"haine", "clothes", "Kleidung", "vêtements"}, {"pantofi", "shoes", "Schuhe", "chaussures"}, {"lucru", "work", "Arbeit", "travail"},
    {"meditații", "tutoring", "Nachhilfe", "cours particuliers"}, {"profesor", "teacher", "Lehrer", "professeur"},
    {"experiență", "experience", "Erfahrung", "expérience"}, {"matematică", "mathematics", "Mathematik", "mathématiques"},
    {"aproape", "close", "nahe", "près"}, {"astăzi", "today", "heute", "aujourd'hui"}, {"mâine", "tomorrow", "morgen", "demain"},
};
// The index of a code here is the column of kDictionary and the language id used throughout. For
// example, "de" is 2.
const QStringList kLangs = {"ro", "en", "de", "fr"};

struct Dict {
    // One table per column maps a word run through foldName to the row that holds it, so a word
    // can be looked up from any language.
    QHash<QString, int> index[4];  // folded word -> entry, per language
    Dict() {
        const int n = int(sizeof(kDictionary) / sizeof(kDictionary[0]));
        for (int e = 0; e < n; ++e)
            for (int l = 0; l < 4; ++l) {
                const QString k = foldName(QString::fromUtf8(kDictionary[e][l]));
                // Repeated words keep their first row. For example, "vând" keeps the row with
                // "selling", not the later row with "sell", and the English "new" keeps the row of
                // "nou".
                if (!index[l].contains(k)) index[l].insert(k, e);
            }
    }
};
// The function-local static builds the tables once, on first use, under the language's guarantee
// of one-time initialization.
const Dict& dict() {
    static const Dict d;
    return d;
}

// JSON string with commas escaped, so that the answer's nested-array form
// can be squeezed by clients that collapse ",," runs without harming text.
QByteArray jsonString(const QString& s) {
    QByteArray q = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    q = q.mid(1, q.size() - 2);
    q.replace(',', "\\u002c");
    return q;
}

int detect(const QStringList& words) {
    // Each word adds one hit to every language whose table holds its folded form. For example,
    // "centru" counts for ro, while "centre" counts for both en and fr.
    int hits[4] = {0, 0, 0, 0};
    for (const QString& w : words)
        for (int l = 0; l < 4; ++l) hits[l] += dict().index[l].contains(foldName(w)) ? 1 : 0;
    int best = 0;
    // The strict > keeps the earlier language on ties, so text with no known word, or an even
    // split, is taken as ro.
    for (int l = 1; l < 4; ++l)
        if (hits[l] > hits[best]) best = l;
    return best;
}

QString translateSegment(const QString& seg, int from, int to) {
    static const QRegularExpression word(QStringLiteral(R"([\p{L}']+)"));
    // An unknown target (-1) or the same language returns the segment untouched.
    if (from == to || to < 0) return seg;
    QString out;
    qsizetype last = 0;
    for (auto it = word.globalMatch(seg); it.hasNext();) {
        const auto m = it.next();
        // The text between words, such as spaces, digits and punctuation, is copied through
        // unchanged.
        out += seg.mid(last, m.capturedStart() - last);
        const QString w = m.captured();
        const int e = dict().index[from].value(foldName(w), -1);
        if (e < 0) {
            out += w;
        } else {
            QString t = QString::fromUtf8(kDictionary[e][to]);
            // Case is carried over: "CASA" gives "HOUSE" and "Casa" gives "House". A one-letter
            // word such as "A" only has its first letter raised, because it is too short to count
            // as all capitals.
            if (w.size() > 1 && w == w.toUpper()) t = t.toUpper();
            else if (w.at(0).isUpper()) t[0] = t.at(0).toUpper();
            out += t;
        }
        last = m.capturedEnd();
    }
    return out + seg.mid(last);
}

// Hunspell dictionaries from /usr/share/hunspell, loaded once per language.
struct Speller {
    // The handle stays null when the dictionary files are missing, and the destructor frees only a
    // handle that was created.
    Hunhandle* h = nullptr;
    ~Speller() { if (h) Hunspell_destroy(h); }
};

Speller* speller(const QString& lang) {
    static QHash<QString, std::shared_ptr<Speller>> cache;
    // Each language is probed once. A language without files is cached too, with a null handle, so
    // later calls skip the file checks. The unguarded static cache is why the spell routes run on
    // the Main lane.
    if (cache.contains(lang)) return cache.value(lang).get();
    auto s = std::make_shared<Speller>();
    const QString base = QStringLiteral("/usr/share/hunspell/") + lang;
    if (QFile::exists(base + QStringLiteral(".aff")) && QFile::exists(base + QStringLiteral(".dic")))
        s->h = Hunspell_create(QFile::encodeName(base + QStringLiteral(".aff")).constData(),
                               QFile::encodeName(base + QStringLiteral(".dic")).constData());
    cache.insert(lang, s);
    return s.get();
}

QString spellLang(const QString& slang) {
    // An empty slang means ro_RO, and the short codes map to one region each. Any other value must
    // look like "xx_XX", otherwise the empty result makes the handler answer 422.
    const QString l = slang.trimmed().isEmpty() ? QStringLiteral("ro_RO") : slang.trimmed();
    static const QHash<QString, QString> map = {{"ro", "ro_RO"}, {"en", "en_US"}, {"de", "de_DE"}, {"fr", "fr_FR"}};
    if (map.contains(l)) return map.value(l);
    static const QRegularExpression ok(QStringLiteral("^[a-z]{2}_[A-Z]{2}$"));
    return ok.match(l).hasMatch() ? l : QString();
}

QJsonArray checkText(Speller* sp, const QString& text, bool withSuggestions) {
    // A word is letters, optionally joined by hyphens or apostrophes, so "d'occasion" and
    // "bine-venit" are each checked as one word.
    static const QRegularExpression word(QStringLiteral(R"(\p{L}+(?:[-'’]\p{L}+)*)"));
    QJsonArray out;
    QSet<QString> seen;
    // At most 200 misspelled occurrences are reported. Past that, the rest of the text is not
    // looked at.
    for (auto it = word.globalMatch(text); it.hasNext() && out.size() < 200;) {
        const auto m = it.next();
        const QString w = m.captured();
        // Hunspell_spell returns nonzero for a word it accepts, and only the rejected words go on.
        if (Hunspell_spell(sp->h, w.toUtf8().constData())) continue;
        QJsonObject o{{"word", w}, {"offset", int(m.capturedStart())}, {"length", int(w.size())}};
        // Suggestions are asked only for the first occurrence of a word, and only while fewer than
        // 25 distinct misspelled words have been met. Each gets at most 6 suggestions.
        if (withSuggestions && !seen.contains(w) && seen.size() < 25) {
            char** list = nullptr;
            const int n = Hunspell_suggest(sp->h, &list, w.toUtf8().constData());
            QJsonArray sugg;
            for (int i = 0; i < n && i < 6; ++i) sugg.append(QString::fromUtf8(list[i]));
            // The full list returned by Hunspell is freed, even the entries beyond the 6 that were
            // kept.
            if (list) Hunspell_free_list(sp->h, &list, n);
            o.insert("suggestions", sugg);
        }
        seen.insert(w);
        out.append(o);
    }
    return out;
}

// These are session texts keyed by hex id. They live on the service thread only, because the spell
// routes use Lane::Main.
QHash<QString, QString>& sessions() {
    static QHash<QString, QString> s;
    return s;
}

}  // namespace

void Service::addLanguageRoutes() {
    const Handler translate = [](Request& r) {
        const QString text = r.field("q");
        // The limit counts UTF-16 code units of the q field, whether it came from the query or
        // from a form body.
        if (text.size() > 20000) return Reply::error(413, QStringLiteral("text too long"));
        // Only the first two letters count, so "en-GB" targets en. An unknown tl gives -1, and the
        // text then comes back untranslated.
        const int to = kLangs.indexOf(r.field("tl").trimmed().left(2).toLower());
        static const QRegularExpression wordRe(QStringLiteral(R"([\p{L}']+)"));
        QStringList words;
        for (auto it = wordRe.globalMatch(text); it.hasNext();) words << it.next().captured();
        const QString sl = r.field("sl").trimmed().toLower();
        int from = kLangs.indexOf(sl.left(2));
        // A missing or "auto" source language, or one not in kLangs, is replaced by the best guess
        // from the words.
        if (sl.isEmpty() || sl == QLatin1String("auto") || from < 0) from = detect(words);
        // Sentences become segments, each [translation, original, null, null, 1].
        static const QRegularExpression sentence(QStringLiteral(R"([^.!?\n]*(?:[.!?]+|\n|$)\s*)"));
        QByteArray segs;
        for (auto it = sentence.globalMatch(text); it.hasNext();) {
            const QString s = it.next().captured();
            // The sentence pattern can also match an empty string at the end of the text. Such
            // matches are skipped so that no blank segment is written.
            if (s.isEmpty()) continue;
            if (!segs.isEmpty()) segs += ',';
            segs += '[' + jsonString(translateSegment(s, from, to)) + ',' + jsonString(s) + ",null,null,1]";
        }
        // For example, "salut lume." from ro to en gives [[["hello world.","salut
        // lume.",null,null,1]],null,"ro"].
        const QByteArray body = "[[" + segs + "],null," + jsonString(kLangs[from]) + ']';
        return Reply::bytes(body, "application/json; charset=utf-8");
    };
    // The optional suffix lets any sub-path under /ext/translate reach the same handler. The lane
    // is the default Pool, since the handler only reads the constant tables.
    http.route("GET", QStringLiteral("/ext/translate(?:/.*)?"), Auth::None, translate);
    http.route("POST", QStringLiteral("/ext/translate(?:/.*)?"), Auth::None, translate);

    const Handler spell = [](Request& r) {
        const QString lang = spellLang(r.field("slang"));
        if (lang.isEmpty()) return Reply::error(422, QStringLiteral("unknown language"));
        Speller* sp = speller(lang);
        // A language that passes spellLang but has no files under /usr/share/hunspell is refused
        // here with a 422.
        if (!sp->h) return Reply::error(422, QStringLiteral("no dictionary for %1").arg(lang));
        const QString text = r.field("text");
        if (text.size() > 20000) return Reply::error(413, QStringLiteral("text too long"));
        const QString cmd = r.field("cmd");
        QJsonObject o{{"slang", lang}};
        if (cmd == QLatin1String("spell")) {
            // The session id is a random 64-bit value written in hex, without leading zeros.
            const QString id = QString::number(QRandomGenerator::system()->generate64(), 16);
            // Once the table holds more than 1000 entries it is emptied completely, so an older
            // session id can stop being known.
            if (sessions().size() > 1000) sessions().clear();
            sessions().insert(id, text);
            o.insert("sessionid", id);
            o.insert("misspelled", checkText(sp, text, false));
        } else if (cmd == QLatin1String("spellsuggestall")) {
            const QString id = r.field("sessionid");
            o.insert("sessionid", id);
            o.insert("known_session", sessions().contains(id));
            // With no text sent, the stored session text is checked. An unknown id yields an empty
            // text, an empty words list and known_session false.
            o.insert("words", checkText(sp, text.isEmpty() ? sessions().value(id) : text, true));
        } else {
            return Reply::error(422, QStringLiteral("cmd must be spell or spellsuggestall"));
        }
        // The provider answers a script call: the JSON object wrapped in a call.
        const QByteArray body = "sp_ch_callback(" + QJsonDocument(o).toJson(QJsonDocument::Compact) + ")";
        return Reply::bytes(body, "text/javascript; charset=utf-8");
    };
    // The spell checkers and sessions are kept on the service's thread.
    http.route("POST", QStringLiteral("/ext/spell(?:/.*)?"), Auth::None, spell, Lane::Main);
    http.route("GET", QStringLiteral("/ext/spell(?:/.*)?"), Auth::None, spell, Lane::Main);
}

}  // namespace svc
