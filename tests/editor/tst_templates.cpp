// The template store on its own: what is written comes back, names replace
// without regard to case, the default follows renames and deletions, and a
// broken, hostile or oversized file is read without crashing or hanging and
// is kept aside rather than overwritten.
#include <QtTest>

#include <QTemporaryDir>
#include <sys/stat.h>

#include "config/Config.h"
#include "editor/Templates.h"

namespace {
// Fills every field, with non-ASCII text, so a round trip can compare whole templates with ==.
TAdTemplate Sample(const QString& name, const QString& contact = QStringLiteral("0740 123 456")) {
    TAdTemplate t;
    t.name = name;
    t.contact = contact;
    t.location = QStringLiteral("Florești, Cluj");
    t.locationChoice = QStringLiteral("1,1,2");
    t.postcode = QStringLiteral("407280");
    t.www = QStringLiteral("https://exemplu.ro");
    t.wwwname = QStringLiteral("Magazinul meu");
    t.category = 2;
    t.subcategory = 3;
    t.currency = QStringLiteral("EUR");
    t.priceKind = 1;
    return t;
}
// Truncate lets damagedFiles rows reuse one path. A failed open returns from the helper and marks
// the test failed.
void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
} // namespace

class TstTemplates : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString File(const char* name) const { return dir.filePath(QLatin1String(name)); }

private slots:
    // FileFor() builds its paths from the configured folder, here the temporary directory.
    void initTestCase() { SetConfigPath(dir.filePath(QStringLiteral("main_conf.ini"))); }
    void cleanupTestCase() { SetConfigPath(QString()); }

    void roundTripReplaceDefaultRemove() {
        TTemplateStore s(File("round.json"));
        // An absent file loads as Missing, not Unreadable, and leaves the store empty.
        QCOMPARE(s.Load(), TTemplateStore::ReadState::Missing);
        QVERIFY(s.Put(Sample(QStringLiteral("Cluj"))));
        // Quotes, & and non-ASCII letters in a name must survive the JSON round trip.
        QVERIFY(s.Put(Sample(QStringLiteral("Iași & co \"2\""), QStringLiteral("0799"))));
        // The lower-case name still finds "Cluj". DefaultName() then reports the stored spelling.
        s.SetDefault(QStringLiteral("cluj"));
        QVERIFY(s.Save());

        TTemplateStore back(File("round.json"));
        QCOMPARE(back.Load(), TTemplateStore::ReadState::Ok);
        QCOMPARE(back.Count(), 2);
        QCOMPARE(back.All().at(0), Sample(QStringLiteral("Cluj")));
        QCOMPARE(back.All().at(1).contact, QStringLiteral("0799"));
        QCOMPARE(back.DefaultName(), QStringLiteral("Cluj"));

        // The same name in other letters replaces, keeping its place and the default.
        QVERIFY(back.Put(Sample(QStringLiteral("CLUJ"), QStringLiteral("0711"))));
        QCOMPARE(back.Count(), 2);
        // The default follows the replaced entry, now holding contact 0711.
        QCOMPARE(back.DefaultTemplate()->contact, QStringLiteral("0711"));
        QVERIFY(back.Remove(QStringLiteral("cluj")));
        QVERIFY(!back.DefaultTemplate());
        // A name of only whitespace is refused.
        QVERIFY(!back.Put(Sample(QStringLiteral("  \n\t "))));   // no name, no template
        QVERIFY(back.Save());
        QCOMPARE(back.Load(), TTemplateStore::ReadState::Ok);
        QCOMPARE(back.Count(), 1);
        QCOMPARE(back.DefaultName(), QString());

        // Full: a new name is refused, a replacement still fits.
        for (int i = back.Count(); i < TTemplateStore::MaxTemplates; ++i)
            QVERIFY(back.Put(Sample(QStringLiteral("T%1").arg(i))));
        QVERIFY(!back.Put(Sample(QStringLiteral("one too many"))));
        // "t5" matches the loop's "T5" whatever the letter case, so it replaces that entry instead
        // of needing a free place.
        QVERIFY(back.Put(Sample(QStringLiteral("t5"), QStringLiteral("new"))));
    }

    // kept is the number of entries Load() accepts. readable is whether Load() returns Ok.
    void damagedFiles_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("kept");
        QTest::addColumn<bool>("readable");
        QTest::newRow("not json") << QByteArray("\x00\xff{{[[ not a template list") << 0 << false;
        QTest::newRow("wrong root") << QByteArray("[1,2,3]") << 0 << false;
        QTest::newRow("deep nesting") << QByteArray(200000, '[') << 0 << false;
        QTest::newRow("oversized") << QByteArray(TTemplateStore::MaxFileBytes + 10, ' ') << 0 << false;
        // One good entry among bad ones: only it is kept.
        QTest::newRow("bad entries") << QByteArray(R"({"default":"nobody","templates":[
            7, "x", {}, {"name":""}, {"name":"   "}, {"name":42},
            {"name":"wrong type","contact":["a"]},
            {"name":"bad category","category":99},
            {"name":"bad fraction","subcategory":1.5},
            {"name":"bad choice","location_choice":"1,2;DROP"},
            {"name":"line\nbreak"},
            {"name":"good","contact":"0740","category":2,"subcategory":1,"price_kind":2,"currency":"RON"},
            {"name":"GOOD","contact":"second of the same name"}]})") << 1 << true;
    }
    void damagedFiles() {
        QFETCH(QByteArray, content);
        QFETCH(int, kept);
        QFETCH(bool, readable);
        const QString path = File("damaged.json");
        Write(path, content);
        TTemplateStore s(path);
        QCOMPARE(s.Load() == TTemplateStore::ReadState::Ok, readable);
        QCOMPARE(s.Count(), kept);
        QVERIFY(!s.DefaultTemplate());
        if (kept) QCOMPARE(s.All().first().contact, QStringLiteral("0740"));
        // Saving keeps an unreadable file aside instead of writing over it.
        QFile::remove(path + QStringLiteral(".bad"));
        QVERIFY(s.Put(Sample(QStringLiteral("fresh"))));
        QVERIFY(s.Save());
        // Only an unreadable file is moved aside. A readable file with dropped entries is simply
        // written over.
        QCOMPARE(QFile::exists(path + QStringLiteral(".bad")), !readable);
        if (!readable) QCOMPARE(QFileInfo(path + QStringLiteral(".bad")).size(), qint64(content.size()));
        QCOMPARE(s.Load(), TTemplateStore::ReadState::Ok);
        QCOMPARE(s.Count(), kept + 1);
    }

    void manyEntriesAreCapped() {
        QByteArray text = R"({"templates":[)";
        // 5000 entries load as Ok, but only MaxTemplates of them are kept.
        for (int i = 0; i < 5000; ++i) text += (i ? "," : "") + QStringLiteral(R"({"name":"t%1","contact":"c"})").arg(i).toUtf8();
        Write(File("many.json"), text + "]}");
        TTemplateStore s(File("many.json"));
        QCOMPARE(s.Load(), TTemplateStore::ReadState::Ok);
        QCOMPARE(s.Count(), TTemplateStore::MaxTemplates);
    }

    void notARegularFile() {
        // A pipe in the file's place must not block the reading.
        const QString fifo = File("pipe.json");
        // A FIFO has no writer here, so reading it in a blocking way would hang. Load() must
        // return Unreadable instead.
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        TTemplateStore s(fifo);
        QCOMPARE(s.Load(), TTemplateStore::ReadState::Unreadable);
        QCOMPARE(s.Count(), 0);
        TTemplateStore folder(dir.path());
        QCOMPARE(folder.Load(), TTemplateStore::ReadState::Unreadable);
    }

    void fileNamesPerUser() {
        const QString a = TTemplateStore::FileFor(QStringLiteral("7"));
        QVERIFY(a.endsWith(QStringLiteral("/templates-7.json")));
        // Names with path separators, "..", or 300 characters all map into the same folder as user
        // "7", with file names shorter than 120 characters.
        for (const QString& user : {QStringLiteral("../../etc/passwd"), QStringLiteral("a/b"), QString(300, QLatin1Char('x'))}) {
            const QString f = TTemplateStore::FileFor(user);
            QCOMPARE(QFileInfo(f).dir().absolutePath(), QFileInfo(a).dir().absolutePath());
            QVERIFY(QFileInfo(f).fileName().size() < 120);
        }
        // Users whose names differ only in case and a suffix still get different files.
        QVERIFY(TTemplateStore::FileFor(QStringLiteral("Ana")) != TTemplateStore::FileFor(QStringLiteral("ana2")));
    }
};

QTEST_MAIN(TstTemplates)
#include "tst_templates.moc"
