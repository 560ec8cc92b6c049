/*
 * Checks the four shipped language files in the source tree against the program in three ways.
 * Every key passed as a literal to MessageText anywhere under src must exist in each file. The
 * first dotted part of every component key must name the window or one of its named children. All
 * files must hold the same keys as EN. Each check loads one TTranslater per language through load.
 * initTestCase first points the configuration at a temporary file with language=EN, and
 * cleanupTestCase clears that path again.
 */
#include <QtTest>

#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/Unit1.h"
#include "config/Config.h"
#include "i18n/Translater.h"

// The shipped language files against the program: every message key the
// code looks up exists in all four files, and every component key names a
// component of the window.
class TestCatalogueKeys : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // The order only affects the order in which problems are reported.
    const QStringList languages{QStringLiteral("RO"), QStringLiteral("EN"), QStringLiteral("DE"), QStringLiteral("FR")};

    // Set by the build. initTestCase fails when it is empty, and every path built in this test
    // starts from it.
    static QString sourceDir() { return qEnvironmentVariable("ZT_SOURCE_DIR"); }

    TTranslater load(const QString& lang) {
        // Built with an empty string. Folder is then pointed at res/translations under the source
        // root before LoadCatalogue reads the language's file.
        TTranslater t{QString()};
        t.Folder = sourceDir() + QStringLiteral("/res/translations/");
        t.LoadCatalogue(lang);
        return t;
    }

private slots:
    // Runs before any test. The config file must exist before a TForm1 or TTranslater is created
    // in the tests below.
    void initTestCase() {
        QVERIFY(!sourceDir().isEmpty());
        SetConfigPath(dir.filePath(QStringLiteral("main_conf.ini")));
        QFile f(ConfigPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[mainconfig]\nlanguage=EN\n");
    }
    void cleanupTestCase() { SetConfigPath(QString()); }

    // A key counts only when it is a whole literal with no quote, backslash or "%". Exactly one
    // capture is filled per match: 1 for a literal wrapped in QStringLiteral, QLatin1String or
    // QString, 2 for a u or u8 literal with an optional _s or _L1 suffix, and 3 for a bare
    // literal.
    void messageKeysUsedByCodeExistEverywhere() {
        // MessageText("key"), MessageText(QStringLiteral("key")), MessageText(u"key"_s) ...
        // A key formed at run time ("country" + id, "x%1".arg(...)) is not a literal key.
        static const QRegularExpression call(
            QString::fromLatin1("MessageText\\(\\s*(?:(?:QStringLiteral|QLatin1String|QString)\\(\\s*\"([^\"\\\\%]+)\"\\s*\\)|u8?\"([^\"\\\\%]+)\"(?:_s|_L1)?|\"([^\"\\\\%]+)\")\\s*\\)"));
        // QMap keeps its keys sorted, so missing keys are reported alphabetically, each with the
        // files that use it.
        QMap<QString, QStringList> used;   // key -> files using it
        QDirIterator it(sourceDir() + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            for (auto m = call.globalMatch(text); m.hasNext();) {
                // Paths in the report are relative to the source root.
                const QString rel = QDir(sourceDir()).relativeFilePath(path);
                const QRegularExpressionMatch hit = m.next();
                // Takes whichever of the three captures is non-empty, checking them in order 1, 2,
                // 3.
                const QString key = !hit.captured(1).isEmpty() ? hit.captured(1) : !hit.captured(2).isEmpty() ? hit.captured(2) : hit.captured(3);
                QStringList& files = used[key];
                // A file that uses the same key several times is listed once.
                if (!files.contains(rel)) files << rel;
            }
        }
        // Catches a scan that finds almost nothing, for example through a wrong source folder or a
        // pattern that no longer matches the code. More than ten keys is the only bar.
        QVERIFY(used.size() > 10);
        QStringList missing;
        for (const QString& lang : languages) {
            const TTranslater t = load(lang);
            for (auto u = used.cbegin(); u != used.cend(); ++u)
                if (!t.Messages.contains(u.key()))
                    missing << QStringLiteral("%1: $%2 (%3)").arg(lang, u.key(), u.value().join(QStringLiteral(", ")));
        }
        // All missing keys are printed before the single failing check, so one run shows every gap
        // in every language.
        if (!missing.isEmpty()) qWarning().noquote() << "missing message keys:\n " + missing.join(QStringLiteral("\n  "));
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 message keys missing").arg(missing.size())));
    }

    void componentKeysNameComponents() {
        TForm1 form;
        QSet<QString> names;
        // Names are stored lower-case, and the lookup below lowers the key too, so case
        // differences never fail a key.
        names.insert(form.objectName().toLower());
        for (QObject* o : form.findChildren<QObject*>())
            if (!o->objectName().isEmpty()) names.insert(o->objectName().toLower());
        QStringList unknown;
        for (const QString& lang : languages) {
            const TTranslater t = load(lang);
            for (auto c = t.Components.cbegin(); c != t.Components.cend(); ++c) {
                // Only the text before the first dot is the component. For example, "Button1.Text"
                // is checked against a component named button1.
                const QString name = c.key().section(QLatin1Char('.'), 0, 0);
                if (!names.contains(name.toLower())) unknown << lang + QStringLiteral(": ") + c.key();
            }
        }
        if (!unknown.isEmpty()) qWarning().noquote() << "component keys without a component:\n " + unknown.join(QStringLiteral("\n  "));
        QVERIFY2(unknown.isEmpty(), qPrintable(QStringLiteral("%1 component keys name no component").arg(unknown.size())));
    }

    // The four files offer the same keys, so no language silently keeps another's texts.
    void languagesHaveTheSameKeys() {
        // EN is the reference, and each language is compared with it in both directions.
        const TTranslater en = load(QStringLiteral("EN"));
        QStringList diff;
        for (const QString& lang : languages) {
            const TTranslater t = load(lang);
            for (const QString& k : en.Components.keys())
                if (!t.Components.contains(k)) diff << lang + QStringLiteral(" lacks ") + k;
            for (const QString& k : en.Messages.keys())
                if (!t.Messages.contains(k)) diff << lang + QStringLiteral(" lacks $") + k;
            // The reverse loops catch keys that only the other language has. When lang is EN, all
            // four loops find nothing.
            for (const QString& k : t.Components.keys())
                if (!en.Components.contains(k)) diff << QStringLiteral("EN lacks ") + k;
            for (const QString& k : t.Messages.keys())
                if (!en.Messages.contains(k)) diff << QStringLiteral("EN lacks $") + k;
        }
        // Each difference is one line, such as "DE lacks $key", where "$" marks a message key and
        // no marker means a component key.
        if (!diff.isEmpty()) qWarning().noquote() << diff.join(QStringLiteral("\n  "));
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("%1 keys differ between languages").arg(diff.size())));
    }
};

QTEST_MAIN(TestCatalogueKeys)
#include "tst_catalogue_keys.moc"
