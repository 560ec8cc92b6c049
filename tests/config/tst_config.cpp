/*
 * Tests reading and writing the settings file through ReadConfig and WriteConfig, which work on
 * the global MainConfig and the path given by SetConfigPath. init resets MainConfig to its
 * defaults and deletes the file before every test, so no test sees another's state. The tests
 * cover several cases. A missing file leaves the defaults and makes ReadConfig return false.
 * Writing produces the keys in ConfigKeys order and keeps foreign sections and unknown keys. A
 * value that is not an integer leaves the current one in place. scalling is stored as its integer
 * part, and a failed write leaves the existing file alone.
 */
#include <QtTest>

#include <QTemporaryDir>

#include "config/Config.h"

// The settings file: key order, defaults, bad numbers, and safe rewriting.
class TestConfig : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Settings file inside the temporary folder; init sets it again before each test.
    QString path;

    void writeFile(const QByteArray& bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Returns the part before the first '=' of each line that has one, in file order and across
    // all sections. If the file cannot be opened, the result is empty.
    QStringList keysInFile() {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList keys;
        // Only the first '=' splits a line, so "apitoken=tok,en=1" gives the key "apitoken".
        for (const QByteArray& l : f.readAll().split('\n'))
            if (l.contains('=')) keys << QString::fromUtf8(l.left(l.indexOf('=')));
        return keys;
    }

private slots:
    void init() {
        MainConfig = TMainConfig();
        path = dir.filePath(QStringLiteral("main_conf.ini"));
        QFile::remove(path);
        SetConfigPath(path);
    }
    void cleanupTestCase() { SetConfigPath(QString()); }

    void missingFileGivesDefaultsAndFirstWriteCreatesAllKeys() {
        // No file: ReadConfig reports false and MainConfig keeps its defaults. Among those, ssl is
        // 1 while the other numbers are 0.
        QVERIFY(!ReadConfig());
        QCOMPARE(MainConfig.language, QString());
        QCOMPARE(MainConfig.auto_login, 0);
        QCOMPARE(MainConfig.scalling, 0.0);
        QCOMPARE(MainConfig.ssl, 1);
        QVERIFY(WriteConfig());
        // The written file holds exactly one line per key, in ConfigKeys order: 15 keys from
        // "language" to "PhotoEditorFontShadow".
        QCOMPARE(keysInFile(), ConfigKeys());
        QCOMPARE(ConfigKeys().size(), 15);
        QCOMPARE(ConfigKeys().first(), QStringLiteral("language"));
        QCOMPARE(ConfigKeys().last(), QStringLiteral("PhotoEditorFontShadow"));
    }

    void roundTripKeepsValuesAndOrder() {
        // Keys shuffled, one foreign key and a second section: order is ours on write, the rest survives.
        writeFile("; comment\n[other]\nx=1\n[mainconfig]\nscalling=15\nextra=keep me\nuser=ana maria\n"
                  "language=DE\napitoken=tok,en=1\nauto_scalling=0\nssl=0\nPhotoEditorFont=DejaVu Sans\n"
                  "PhotoEditorFontSize=48\nsave_user=1\n");
        // The comment line, the [other] section and the unknown key do not stop the read. The
        // value after the first '=' is taken whole, spaces and further '=' included.
        QVERIFY(ReadConfig());
        QCOMPARE(MainConfig.language, QStringLiteral("DE"));
        QCOMPARE(MainConfig.user, QStringLiteral("ana maria"));
        QCOMPARE(MainConfig.apitoken, QStringLiteral("tok,en=1"));
        QCOMPARE(MainConfig.scalling, 15.0);
        QCOMPARE(MainConfig.ssl, 1);   // never read
        QCOMPARE(MainConfig.save_user, 1);
        QVERIFY(WriteConfig());
        QStringList expected = ConfigKeys();
        // The expected layout after writing is "x" from [other] first, since that section comes
        // before ours. Then come our keys in ConfigKeys order, then the unknown "extra" at the
        // end.
        expected.prepend(QStringLiteral("x"));
        expected.append(QStringLiteral("extra"));
        QCOMPARE(keysInFile(), expected);

        const TMainConfig before = MainConfig;
        MainConfig = TMainConfig();
        QVERIFY(ReadConfig());
        QCOMPARE(MainConfig.apitoken, before.apitoken);
        QCOMPARE(MainConfig.user, before.user);
        QCOMPARE(MainConfig.PhotoEditorFont, QStringLiteral("DejaVu Sans"));
        QCOMPARE(MainConfig.PhotoEditorFontSize, 48);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // ssl is written from memory as 1, even though the file had ssl=0, since that key is not
        // read.
        QVERIFY(text.contains("\nssl=1\n"));
        QVERIFY(text.contains("\nscalling=15\n"));
    }

    void integers_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("number") << QByteArray("7") << 7;
        QTest::newRow("spaces") << QByteArray("  3  ") << 3;
        QTest::newRow("negative") << QByteArray("-2") << -2;
        // Each of the last three rows expects 5, the value set before the read, because its text
        // is not an integer.
        QTest::newRow("word keeps current") << QByteArray("yes") << 5;
        QTest::newRow("empty keeps current") << QByteArray("") << 5;
        QTest::newRow("decimal keeps current") << QByteArray("1.5") << 5;
    }
    void integers() {
        QFETCH(QByteArray, text);
        QFETCH(int, expected);
        MainConfig.check_update = 5;
        MainConfig.scalling = 5.9;   // default for "scalling" is its integer part
        writeFile("[mainconfig]\ncheck_update=" + text + "\nscalling=" + text + "\n");
        ReadConfig();
        QCOMPARE(MainConfig.check_update, expected);
        // scalling is read as an integer too. "1.5" fails that parse, so scalling falls back to 5,
        // the integer part of 5.9.
        QCOMPARE(MainConfig.scalling, double(expected));
    }

    void scallingWrittenAsIntegerPart() {
        // 12.7 is written as 12 and reads back as 12.0.
        MainConfig.scalling = 12.7;
        QVERIFY(WriteConfig());
        MainConfig = TMainConfig();
        ReadConfig();
        QCOMPARE(MainConfig.scalling, 12.0);
    }

    void unwritablePathReportsFailure() {
        writeFile("[mainconfig]\nlanguage=RO\n");
        // A path inside a missing folder makes the write fail. The original file at the old path
        // is untouched, as the later read of "RO" shows.
        SetConfigPath(dir.filePath(QStringLiteral("no/such/folder/main_conf.ini")));
        QVERIFY(!WriteConfig());
        SetConfigPath(path);
        QVERIFY(ReadConfig());
        QCOMPARE(MainConfig.language, QStringLiteral("RO"));
    }
};

QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
