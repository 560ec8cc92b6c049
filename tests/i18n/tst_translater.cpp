/*
 * Tests for TTranslater's reading of .res language files and its lookups. Most cases go through
 * make(), which writes raw bytes into one shared temporary folder, points a fresh TTranslater at
 * it and loads the catalogue; the test then inspects the Components and Messages maps or calls
 * MessageText and PluralText. Some cases read the shipped files under res/translations instead.
 * make() reuses the same folder, so a later call with the same language name overwrites the
 * earlier file.
 */
#include <QtTest>

#include <QTemporaryDir>

#include "i18n/Plural.h"
#include "i18n/Translater.h"

// Reading language files: line rules, encodings, line ends, reloads.
class TestTranslater : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Writes bytes unchanged to <lang>.res, so encodings and line ends reach the reader exactly as
    // given. The result of LoadCatalogue is ignored here; tests that care call it again or inspect
    // LastError.
    TTranslater make(const QByteArray& bytes, const QString& lang = QStringLiteral("XX")) {
        QFile f(dir.filePath(lang + QStringLiteral(".res")));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.close();
        // Folder needs the trailing slash because the reader is expected to append only the
        // language name and ".res".
        TTranslater t{QString()};
        t.Folder = dir.path() + QLatin1Char('/');
        t.LoadCatalogue(lang);
        return t;
    }

private slots:
    void lineRules_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("component");   // expected Components key ("" = none)
        QTest::addColumn<QString>("message");     // expected Messages key ("" = none)
        QTest::addColumn<QString>("text");
        // A leading "$" marks a message key, a leading "/" marks a comment, and only a line with
        // exactly one caret is read. Key and text keep their surrounding spaces, and an empty text
        // is still stored.
        QTest::newRow("message") << QByteArray("$actnew^Done") << "" << "actnew" << "Done";
        QTest::newRow("comment") << QByteArray("/$actnew^Done") << "" << "" << "";
        QTest::newRow("three parts ignored") << QByteArray("Button1^A^B") << "" << "" << "";
        QTest::newRow("no caret ignored") << QByteArray("Button1") << "" << "" << "";
        QTest::newRow("empty text") << QByteArray("Label5^") << "Label5" << "" << "";
        QTest::newRow("property") << QByteArray("CEdit1.Desc^Your name") << "CEdit1.Desc" << "" << "Your name";
        QTest::newRow("spaces kept") << QByteArray(" Label5 ^ a ") << " Label5 " << "" << " a ";
        QTest::newRow("message empty key") << QByteArray("$^x") << "" << "" << "x";
    }
    void lineRules() {
        QFETCH(QByteArray, line);
        QFETCH(QString, component);
        QFETCH(QString, message);
        QFETCH(QString, text);
        TTranslater t = make(line + "\n");
        if (!component.isEmpty()) {
            QCOMPARE(t.Components.size(), 1);
            QCOMPARE(t.Components.value(component, QStringLiteral("<none>")), text);
        } else {
            QCOMPARE(t.Components.size(), 0);
        }
        // "$^x" has an empty expected key, so the key alone would skip the check. The second
        // condition catches message lines with text, which must then be stored under the empty
        // key. For "$actnew^Done" the key is "actnew"; for "/$actnew^Done" both maps stay empty.
        if (!message.isEmpty() || (line.startsWith('$') && !text.isEmpty())) {
            QCOMPARE(t.Messages.size(), 1);
            QCOMPARE(t.Messages.value(message, QStringLiteral("<none>")), text);
        } else {
            QCOMPARE(t.Messages.size(), 0);
        }
    }

    void encodingsAndLineEnds_data() {
        QTest::addColumn<QByteArray>("bytes");
        // One text uses all three line ends (CRLF, lone LF, lone CR), so each encoding row also
        // checks that every one of them splits lines.
        const QString text = QStringLiteral("$a^Ține ușa\r\nLabel1^Größe\nLabel2^élan\rLabel3^x");
        // Each UTF-16 copy starts with its byte order mark, then gets every character appended
        // below.
        QByteArray le("\xFF\xFE"), be("\xFE\xFF");
        for (QChar c : text) {
            // Each character here is a single UTF-16 code unit, so splitting c.unicode() into its
            // low and high byte gives correct little- and big-endian text.
            le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
            be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
        }
        QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        QTest::newRow("utf-8 without mark") << text.toUtf8();
        QTest::newRow("utf-16 le") << le;
        QTest::newRow("utf-16 be") << be;
    }
    void encodingsAndLineEnds() {
        QFETCH(QByteArray, bytes);
        TTranslater t = make(bytes);
        QCOMPARE(t.MessageText(QStringLiteral("a")), QStringLiteral("Ține ușa"));
        QCOMPARE(t.Components.value(QStringLiteral("Label1")), QStringLiteral("Größe"));
        QCOMPARE(t.Components.value(QStringLiteral("Label2")), QStringLiteral("élan"));
        QCOMPARE(t.Components.value(QStringLiteral("Label3")), QStringLiteral("x"));
        // Three, not four: the "$a" line goes into Messages, so only Label1 to Label3 count as
        // components.
        QCOMPARE(t.Components.size(), 3);
    }

    void legacyEightBitFileReadsAsLatin1() {
        // These bytes are not valid UTF-8, and the test expects the reader to fall back to Latin-1
        // for them.
        TTranslater t = make(QByteArray("Label1^Gr\xF6\xDF" "e\n"));
        QCOMPARE(t.Components.value(QStringLiteral("Label1")), QStringLiteral("Größe"));
    }

    void missingKeyIsAddedEmpty() {
        TTranslater t = make("$x^1\n");
        // Looking up an absent key returns an empty string and also inserts that key into Messages
        // with an empty value.
        QCOMPARE(t.MessageText(QStringLiteral("nothere")), QString());
        QVERIFY(t.Messages.contains(QStringLiteral("nothere")));
    }

    void reloadKeepsKeysTheNewFileLacks() {
        TTranslater t = make("Label1^one\nLabel2^two\n$m^first\n$m^second\n", QStringLiteral("AA"));
        // "$m" appears twice in the file, and the second line overwrites the first.
        QCOMPARE(t.MessageText(QStringLiteral("m")), QStringLiteral("second"));   // later line wins
        // Only writes BB.res; the returned translater is discarded. Reloading t then overwrites
        // Label1 and keeps Label2 from AA, because the new file lacks it.
        make("Label1^unu\n", QStringLiteral("BB"));
        QVERIFY(t.LoadCatalogue(QStringLiteral("BB")));
        QCOMPARE(t.Components.value(QStringLiteral("Label1")), QStringLiteral("unu"));
        QCOMPARE(t.Components.value(QStringLiteral("Label2")), QStringLiteral("two"));
    }

    void unreadableFileLeavesMapsAlone() {
        TTranslater t = make("Label1^one\n");
        // NOPE.res was never written, so loading fails. The test expects an error text and expects
        // the maps from the earlier load to be kept.
        QVERIFY(!t.LoadCatalogue(QStringLiteral("NOPE")));
        QVERIFY(!t.LastError.isEmpty());
        QCOMPARE(t.Components.value(QStringLiteral("Label1")), QStringLiteral("one"));
    }

    // Every shipped language file is valid UTF-8 text that reads into both tables.
    void shippedFilesRead() {
        // The source folder comes from ZT_SOURCE_DIR; if that variable is unset, the path starts
        // at the root and every open fails.
        const QString folder = qEnvironmentVariable("ZT_SOURCE_DIR") + QStringLiteral("/res/translations/");
        for (const char* lang : {"RO", "EN", "DE", "FR"}) {
            QFile f(folder + QLatin1String(lang) + QStringLiteral(".res"));
            QVERIFY2(f.open(QIODevice::ReadOnly), lang);
            const QByteArray bytes = f.readAll();
            // The text decodes and re-encodes byte for byte only if it holds no invalid UTF-8
            // sequences.
            QVERIFY2(QString::fromUtf8(bytes).toUtf8() == bytes, lang);
            TTranslater t{QString()};
            t.Folder = folder;
            QVERIFY(t.LoadCatalogue(QLatin1String(lang)));
            QVERIFY(!t.Messages.isEmpty());
            QVERIFY(!t.Components.isEmpty());
        }
    }

    // Counted texts pick the language's plural form; the shipped files carry
    // every form of every counted key.
    void pluralForms_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QList<qint64>>("counts");
        QTest::addColumn<QStringList>("forms");   // one, few, other per count
        // The counts are chosen to cross every boundary of the four languages' rules: 0, 1, 2, the
        // 19/20 edge, and the same values above 100.
        const QList<qint64> counts{0, 1, 2, 5, 19, 20, 21, 100, 101, 120};
        QTest::newRow("EN") << "EN" << counts
                            << QStringList{"other", "one", "other", "other", "other", "other", "other", "other", "other", "other"};
        QTest::newRow("DE") << "DE" << counts
                            << QStringList{"other", "one", "other", "other", "other", "other", "other", "other", "other", "other"};
        QTest::newRow("FR") << "FR" << counts
                            << QStringList{"one", "one", "other", "other", "other", "other", "other", "other", "other", "other"};
        // Romanian: 1 is "one"; 0, 2 to 19 and 101 are "few"; 20, 21, 100 and 120 are "other". So
        // 101, whose last two digits are 01, is "few", while 120, ending in 20, is "other".
        QTest::newRow("RO") << "RO" << counts
                            << QStringList{"few", "one", "few", "few", "few", "other", "other", "other", "few", "other"};
    }
    void pluralForms() {
        QFETCH(QString, lang);
        QFETCH(QList<qint64>, counts);
        QFETCH(QStringList, forms);
        TTranslater t{QString()};
        // This relative path depends on the test's working directory, unlike shippedFilesRead,
        // which uses ZT_SOURCE_DIR.
        t.Folder = QStringLiteral("res/translations/");
        QVERIFY(t.LoadCatalogue(lang));
        for (int i = 0; i < counts.size(); ++i) {
            // FormFor picks the form for the count, and Suffix turns it into the key suffix, for
            // example "#few". PluralText must then return exactly the value stored under base key
            // plus that suffix.
            QCOMPARE(Plural::Suffix(Plural::FormFor(lang, counts[i])), QLatin1Char('#') + forms[i]);
            const QString text = t.PluralText(QStringLiteral("raportstall"), counts[i]);
            QCOMPARE(text, t.Messages.value(QStringLiteral("raportstall#") + forms[i]));
            QVERIFY(!text.isEmpty());
        }
        // Every counted key has its three forms in this file.
        for (auto it = t.Messages.cbegin(); it != t.Messages.cend(); ++it) {
            // Keys without "#" are not counted texts and are skipped. For the others the part
            // before "#" is the base, and all three of its forms must be non-empty.
            const qsizetype hash = it.key().indexOf(QLatin1Char('#'));
            if (hash < 0) continue;
            const QString base = it.key().left(hash);
            for (const char* f : {"#one", "#few", "#other"})
                QVERIFY2(!t.Messages.value(base + QLatin1String(f)).isEmpty(), qPrintable(base + QLatin1String(f)));
        }
    }
    void pluralFallsBack() {
        // The file is written as EN.res in the temporary folder, not the shipped one, so the
        // English plural rules apply to just these two keys.
        TTranslater t = make("$n#other^%d things\n$m^%d items\n", QStringLiteral("EN"));
        QCOMPARE(t.PluralText(QStringLiteral("n"), 1), QStringLiteral("%d things"));  // no #one: #other
        // "m" has no "#" variants at all, so the plain key's text is returned for any count.
        QCOMPARE(t.PluralText(QStringLiteral("m"), 3), QStringLiteral("%d items"));   // not counted: the key
    }
};

QTEST_GUILESS_MAIN(TestTranslater)
#include "tst_translater.moc"
