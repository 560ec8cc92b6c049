// Widget-free editor logic: optionals text, form reading, category table,
// strip geometry and photo sizes, plug documents, location suggestions,
// validation text tests.
#include <QJsonDocument>
#include <QtTest>

#include "config/Paths.h"
#include "editor/EditorCore.h"
#include "editor/OptionalsText.h"
#include "editor/ValidationRules.h"

using Entries = QList<QPair<QString, QString>>;

// Each private slot is one test; a slot ending in _data only fills a table of rows, which the slot
// of the same name then reads with QFETCH and runs once per row.
class TstEditorCore : public QObject {
    Q_OBJECT
private slots:
    void optionalsWrite_data();
    void optionalsWrite();
    void optionalsReadLaterKeyWinsAndApostropheCuts();
    void formRowsSortedChoicesAndWidths();
    void emptyForms();
    void categoryTable();
    void slotPositions();
    void shrinkSizes_data();
    void shrinkSizes();
    void slotSizes();
    void tempNames();
    void plugDocument();
    void locationSuggestions();
    void textTests_data();
    void textTests();
    void definitionParsing();
};

// Write emits every pair as 'key'=>'value' followed by a comma, so even the last entry ends in a
// comma and an empty list gives empty text; non-ASCII letters such as ș are written unchanged.
void TstEditorCore::optionalsWrite_data() {
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QString>("text");
    QTest::newRow("edit and choice") << Entries{{"rooms", "3"}, {"state", "new"}} << "'rooms'=>'3','state'=>'new',";
    QTest::newRow("none") << Entries{} << "";
    QTest::newRow("unicode kept") << Entries{{"oras", "Brașov"}} << "'oras'=>'Brașov',";
}

void TstEditorCore::optionalsWrite() {
    QFETCH(Entries, entries);
    QFETCH(QString, text);
    QCOMPARE(Optionals::Write(entries), text);
    // and back
    const QMap<QString, QString> back = Optionals::Read(text);
    QCOMPARE(back.size(), entries.size());
    for (const auto& e : entries) QCOMPARE(back.value(e.first), e.second);
}

void TstEditorCore::optionalsReadLaterKeyWinsAndApostropheCuts() {
    // Both entries use the key rooms: the map keeps one, and it is the one read last, 4.
    QCOMPARE(Optionals::Read("'rooms'=>'3','rooms'=>'4',").value("rooms"), QString("4"));
    // The format has no escape: a value is cut at its first apostrophe...
    const QString text = Optionals::Write({{"model", "5'6 tall"}});
    QVERIFY(Optionals::Read(text).value("model") != "5'6 tall");
    // ...which is why the editor asks before saving such a value.
    QCOMPARE(Optionals::NamesWithApostrophe({{"a", "ok"}, {"model", "5'6"}}), QStringList{"model"});
}

void TstEditorCore::formRowsSortedChoicesAndWidths() {
    // The radio entry, the select without values and the entry without a type all yield no row,
    // which leaves two rows: the rooms edit and the state select.
    const QByteArray doc = R"({"form":[
        {"type":"edit","name":"rooms"},
        {"type":"select","name":"state","values":[{"name":"used","value":"Used"},{"name":"new","value":"Zz brand new"},
                                                   {"name":"broken","value":"Broken and long text, 35 characters"},
                                                   {"name":"dup","value":"Used"}]},
        {"type":"radio","name":"ignored"},
        {"type":"select","name":"novalues"},
        {"name":"notype"}]})";
    // The lookup is keyed OPTIONAL+name for a caption, OPTIONAL+name+DESC for a description, and
    // select name + choice name (statenew) for a choice's shown text; value() on an absent key
    // gives an empty string, and the choice then shows its "value" text.
    QMap<QString, QString> texts{{"OPTIONALrooms", "Rooms"}, {"OPTIONALroomsDESC", "How many rooms"},
                                 {"statenew", "Aa new (text)"}};
    const auto rows = Optionals::ParseForm(QJsonDocument::fromJson(doc), [&](const QString& k) { return texts.value(k); });
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].kind, Optionals::FormRow::Edit);
    QCOMPARE(rows[0].caption, QString("Rooms"));
    QCOMPARE(rows[0].description, QString("How many rooms"));
    const auto& c = rows[1].choices;
    // ordered by the shown text; the interface text wins over "value"; a
    // repeated shown text keeps the later code
    QCOMPARE(c.keys(), QStringList({"Aa new (text)", "Broken and long text, 35 characters", "Used"}));
    // used and dup both show "Used"; the map holds one key for it, and its code is dup, the later
    // entry.
    QCOMPARE(c.value("Used"), QString("dup"));
    // The longest shown text has 35 characters and gives 350; a five-character text such as short
    // gives 200, the smallest width returned.
    QCOMPARE(Optionals::ChoiceWidth(c), 350);
    QCOMPARE(Optionals::ChoiceWidth({{"short", "s"}}), 200);
}

void TstEditorCore::emptyForms() {
    // Empty text counts as an empty form, the same as a form array with no entries.
    QVERIFY(Optionals::IsEmptyForm(""));
    QVERIFY(Optionals::IsEmptyForm(R"({"form":[]})"));
    QVERIFY(!Optionals::IsEmptyForm(R"({"form":[{"type":"edit","name":"a"}]})"));
}

void TstEditorCore::categoryTable() {
    const auto c2 = Categories::SubcategoriesOf(2);
    QCOMPARE(c2.size(), 10);
    // The first entry's key ends in SUB_1, yet its tag is 2; tags are not in list order, so code
    // must read the tag and not the position.
    QCOMPARE(c2[0].key, QString("CAT_2SUB_1"));
    QCOMPARE(c2[0].tag, 2);
    QCOMPARE(c2[1].tag, 1);
    QList<int> tags;
    for (const auto& s : c2) tags << s.tag;
    QCOMPARE(tags, QList<int>({2, 1, 6, 7, 8, 3, 9, 4, 10, 5}));
    // Subcategory counts for categories 1 to 17 in order; category 18 lies past the table and
    // gives an empty list.
    const QList<int> counts{7, 10, 3, 1, 5, 1, 1, 1, 3, 1, 1, 1, 1, 1, 1, 1, 1};
    for (int cat = 1; cat <= 17; ++cat) QCOMPARE(Categories::SubcategoriesOf(cat).size(), counts[cat - 1]);
    QCOMPARE(Categories::SubcategoriesOf(17).first().key, QString("CAT_17SUB_1"));
    QVERIFY(Categories::SubcategoriesOf(18).isEmpty());
}

void TstEditorCore::slotPositions() {
    // Slots alternate between x 10 and x 141 (the column step for 275), two per row, with rows 130
    // apart from y 25: slot 5 is in row 2, so it sits at 25 + 2 × 130 = 285.
    QCOMPARE(Strip::ColumnStep(275), 141);
    const QList<QPoint> want{{10, 25}, {141, 25}, {10, 155}, {141, 155}, {10, 285}};
    for (int n = 1; n <= 5; ++n) QCOMPARE(Strip::SlotPosition(n), want[n - 1]);
}

void TstEditorCore::shrinkSizes_data() {
    QTest::addColumn<QSize>("in");
    QTest::addColumn<QSize>("out");
    // A size is brought within 2560 wide and 1920 high with its proportions kept: 4000x3000 scales
    // by 0.64, and 3000x4000 scales by 1920/4000 = 0.48, giving a width of 1440.
    QTest::newRow("4000x3000") << QSize(4000, 3000) << QSize(2560, 1920);
    QTest::newRow("3000x4000") << QSize(3000, 4000) << QSize(1440, 1920);
    QTest::newRow("2000x2500") << QSize(2000, 2500) << QSize(1536, 1920);
    // 2560/3000 × 1000 = 853.3, stored as 853.
    QTest::newRow("3000x1000") << QSize(3000, 1000) << QSize(2560, 853);
    QTest::newRow("2000x2000") << QSize(2000, 2000) << QSize(1920, 1920);
    QTest::newRow("2500x1000 fits") << QSize(2500, 1000) << QSize(2500, 1000);
    // nearly square landscape: must not stay taller than 1920
    QTest::newRow("2600x2500") << QSize(2600, 2500) << QSize(1996, 1920);
}

void TstEditorCore::shrinkSizes() {
    QFETCH(QSize, in);
    QFETCH(QSize, out);
    QCOMPARE(Strip::ShrinkSize(in), out);
}

void TstEditorCore::slotSizes() {
    // A landscape slot is 114 wide with height 300 × 114/400 = 85.5 → 85; a portrait slot is 106
    // high with width 300 × 106/400 = 79.5 → 79.
    QCOMPARE(Strip::SlotSizeFor(QSize(400, 300)), QSize(114, 85));
    QCOMPARE(Strip::SlotSizeFor(QSize(300, 400)), QSize(79, 106));
}

void TstEditorCore::tempNames() {
    // Two calls must give different names, each with 8-4-4-4-12 upper-case hexadecimal groups.
    const QString a = Strip::NewTempName(), b = Strip::NewTempName();
    QVERIFY(a != b);
    QVERIFY(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$").match(a).hasMatch());
    // Photos live in this run's own folder, never straight in a shared "tmp".
    const QFileInfo file(Strip::TempPath(a));
    // TempPath places name + ".jpg" directly inside Paths::TempDir(), and that folder must already
    // exist and have a name starting with photos-.
    QCOMPARE(file.fileName(), a + ".jpg");
    QCOMPARE(file.absolutePath(), QFileInfo(Paths::TempDir()).absoluteFilePath());
    QVERIFY(QFileInfo(Paths::TempDir()).isDir());
    QVERIFY(QFileInfo(Paths::TempDir()).fileName().startsWith("photos-"));
}

void TstEditorCore::plugDocument() {
    const QByteArray doc = R"({"id":57,"name":"Bike","description":"d","price":"100","contact":"c","www":"w",
        "wwwname":"wn","type":"buy","currency":"EUR","postcode":"400001","optionals":"'a'=>'1',",
        "img_count":4,"price_type":2,"category":"CAT_12","subcategory":"SUB_3",
        "country":{"name":"Romania","id":1},"city":{"name":"Cluj","id":"77"},"subcity":{"name":"Floresti","id":812}})";
    Models::Plug p;
    // Numbers and strings are both accepted: price_type 2 becomes the text "2", "CAT_12" and
    // "SUB_3" give 12 and 3, the country id 1 becomes "1", and the city id arrives as the string
    // "77".
    PlugDoc::ReadPlugResponse(QJsonDocument::fromJson(doc).object(), p);
    QCOMPARE(p.id, 57);
    QCOMPARE(p.price_type, QString("2"));
    QCOMPARE(p.img_count, 4);
    QCOMPARE(p.category_id, 12);
    QCOMPARE(p.subcategory_id, 3);
    QCOMPARE(p.country_id, QString("1"));
    QCOMPARE(p.city_name, QString("Cluj"));
    QCOMPARE(p.subcity_id, QString("812"));
    QCOMPARE(p.optionals, QString("'a'=>'1',"));
    // a document without the place objects does not break the reader
    Models::Plug q;
    // An id given as the string "5" is still read as 5, an empty category gives 0, and without a
    // country object the country id stays empty.
    PlugDoc::ReadPlugResponse(QJsonDocument::fromJson(R"({"id":"5","category":""})").object(), q);
    QCOMPARE(q.id, 5);
    QCOMPARE(q.category_id, 0);
    QVERIFY(q.country_id.isEmpty());
}

void TstEditorCore::locationSuggestions() {
    const auto doc = QJsonDocument::fromJson(
        R"({"locations":[{"id":812,"name":"Floresti","id_city":77,"city_name":"Cluj","country_id":1}]})");
    // display joins name and city_name with a comma; tagString joins country_id, id_city and id in
    // that order.
    const auto items = Locations::Parse(doc);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].display, QString("Floresti,Cluj"));
    QCOMPARE(items[0].tagString, QString("1,77,812"));
    // 13 characters × 8 = 104, below the 200 floor, so 200; 30 characters × 8 = 240.
    QCOMPARE(Locations::ListWidth(items), 200);
    QCOMPARE(Locations::ListWidth({{QString(30, 'x'), ""}}), 240);
}

void TstEditorCore::textTests_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("failure");
    using F = Validation::Failure;
    // The expected failure is kept as an int so the table column needs no custom type registered.
    QTest::newRow("empty passes digit/string") << R"({"digit_only":true,"string_only":true})" << "" << int(F::None);
    QTest::newRow("empty digit only") << R"({"digit_only":true})" << "" << int(F::None);
    QTest::newRow("min rejects empty") << R"({"min":1})" << "" << int(F::TooShort);
    // min applies only when it is a JSON number; the string "5" is ignored, so "ab" passes.
    QTest::newRow("min as string ignored") << R"({"min":"5"})" << "ab" << int(F::None);
    QTest::newRow("max") << R"({"max":3})" << "abcd" << int(F::TooLong);
    QTest::newRow("digits") << R"({"digit_only":true})" << "12a" << int(F::NotDigits);
    // digit_only must be the boolean true; the string "true" leaves digits unchecked.
    QTest::newRow("digit_only string true ignored") << R"({"digit_only":"true"})" << "12a" << int(F::None);
    QTest::newRow("letters") << R"({"string_only":true})" << "ab1" << int(F::HasDigits);
    // With both flags set, neither the digit rule nor the letter rule is applied.
    QTest::newRow("both flags pass anything") << R"({"digit_only":true,"string_only":true})" << "a1" << int(F::None);
    QTest::newRow("email ok") << R"({"email_only":true})" << "ana@host.ro" << int(F::None);
    // ana.b@host has a dot only before the @, and ana@host. has its only dot at the very end; both
    // are rejected as NotEmail.
    QTest::newRow("email dot before at") << R"({"email_only":true})" << "ana.b@host" << int(F::NotEmail);
    QTest::newRow("email only dot last") << R"({"email_only":true})" << "ana@host." << int(F::NotEmail);
    QTest::newRow("min before email") << R"({"email_only":true,"min":20})" << "a@b.ro" << int(F::TooShort);
}

void TstEditorCore::textTests() {
    QFETCH(QString, json);
    QFETCH(QString, text);
    QFETCH(int, failure);
    // The condition is built from the row's JSON, and the Failure result is compared as an int
    // against the row's value.
    const auto c = Validation::Condition::FromJson(QJsonDocument::fromJson(json.toUtf8()).object());
    QCOMPARE(int(Validation::TestText(c, text)), failure);
}

void TstEditorCore::definitionParsing() {
    QList<Validation::Condition> out;
    // A definition with no conditions gives Empty, and text that is not JSON gives Malformed, so
    // callers can tell the two apart.
    QCOMPARE(Validation::ParseDefinition(R"({"conditions":[]})", &out), Validation::LoadResult::Empty);
    QCOMPARE(Validation::ParseDefinition("not json", &out), Validation::LoadResult::Malformed);
    // A three-byte prefix ahead of the opening brace does not stop parsing; if_checked sets
    // HasIfChecked and fills IfChecked with the listed controls.
    QCOMPARE(Validation::ParseDefinition("\xEF\xBB\xBF{\"conditions\":[{\"object\":\"A\",\"if_checked\":[\"C\"]}]}", &out),
             Validation::LoadResult::Ok);
    QCOMPARE(out.size(), 1);
    QVERIFY(out[0].HasIfChecked);
    QCOMPARE(out[0].IfChecked, QStringList{"C"});
    // the shipped definitions are well formed and check what the pages need
    for (const char* key : {"addp", "addw", "updatemailv"}) {
        // The path is relative to the working directory, so the test must run where res/json can
        // be reached; QVERIFY2 names the definition that failed to open.
        QFile f(QStringLiteral("res/json/%1.res").arg(QLatin1String(key)));
        QVERIFY2(f.open(QIODevice::ReadOnly), key);
        QList<Validation::Condition> conds;
        QCOMPARE(Validation::ParseDefinition(f.readAll(), &conds), Validation::LoadResult::Ok);
    }
}

// No widget is created here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TstEditorCore)
#include "tst_editorcore.moc"
