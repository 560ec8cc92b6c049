// Importing ads from a CSV file through the window against the local service:
// the plug list's menu opens the import, the file is chosen, the preview shows
// the mapping and the rows that cannot be imported, Import creates the others,
// and the rows table says which row became which ad.
#include "ServiceProcess.h"

#include <QDirIterator>
#include <QImage>
#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "app/Globals.h"
#include "app/Unit1.h"
#include "config/Config.h"
#include "lists/AdImportDialog.h"
#include "support/RealInput.h"
#include "support/WindowSetup.h"

class TstServiceImport : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Saved when the object is built, before initTestCase runs, and restored in cleanupTestCase.
    QString oldCwd = QDir::currentPath();
    ServiceProcess svc;
    std::unique_ptr<TForm1> form;

    // Returns an empty string when the table is not found or the cell has no item, so a check
    // fails on a value instead of dereferencing null.
    QString cell(const char* table, int row, int column) {
        auto* t = form->Ctl<QTableWidget>(QLatin1String(table));
        return t && t->item(row, column) ? t->item(row, column)->text() : QString();
    }

private slots:
    void initTestCase() {
        WindowSetup::WorkIn(dir.path());
        QVERIFY(WindowSetup::Use(dir.path()));
        QVERIFY(svc.start());
        // Both base URLs point the window at the local service's root.
        ApiBaseUrl = QString::fromLatin1(svc.root()) + QStringLiteral("/api/");
        SiteBaseUrl = QString::fromLatin1(svc.root()) + QStringLiteral("/site/");
        form = std::make_unique<TForm1>();
        // Confirmations always answer yes and message boxes are swallowed, so no modal dialog
        // waits for a user during the test.
        form->ConfirmationHook = [](const QString&) { return true; };
        form->MessageBoxHook = [](const QString&) {};
        form->FinishIntro();
        QVERIFY(RealInput::Show(form.get()));
        QVERIFY(WindowSetup::SignIn(form.get(), QStringLiteral("demo"), QStringLiteral("demo1234")));
    }
    void cleanupTestCase() {
        // The window is destroyed before WindowSetup::Release and before the working directory is
        // restored.
        form.reset();
        WindowSetup::Release();
        QDir::setCurrent(oldCwd);
    }

    void importFromTheListMenu() {
        // The file: a photo beside it, good rows and bad rows, one unknown column.
        QDir().mkpath(dir.filePath(QStringLiteral("sheet/pics")));
        QImage img(640, 480, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        QVERIFY(img.save(dir.filePath(QStringLiteral("sheet/pics/bike.png"))));
        const QString csv = dir.filePath(QStringLiteral("sheet/ads.csv"));
        {
            QFile f(csv);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A UTF-8 BOM, ';' separators and CRLF line ends are used. The quoted description
            // holds a newline, so data rows are numbered 2 to 7 by record (header is 1), not by
            // physical line. "Colour" is the unknown column.
            f.write("\xEF\xBB\xBFTitlu;Descriere;Preț;Monedă;Categorie;Subcategorie;Localitate;Contact;Colour;Fotografii\r\n"
                    "Bicicletă de oraș;\"Merge bine.\nRevizie făcută.\";1.200;EUR;Vehicles;Cars;Florești, Cluj;0722;red;pics/bike.png\r\n"
                    "Laptop 15 inch;Baterie nouă, încărcător inclus.;900;;Electronics;Computers;Apahida;0733;;\r\n"
                    "Pat;Descriere destul de lungă.;10;;2;2;Florești;0744;;\r\n"
                    "Canapea extensibilă;Ca nouă, fără pete.;zece;;Home and garden;1;Florești;0755;;\r\n"
                    "Masă de grădină;Lemn masiv, pentru șase persoane.;300;;Home and garden;1;Atlantida;0766;;\r\n"
                    "Telefon mobil;Ecran fără zgârieturi.;500;;Electronics;Phones;Florești;0777;;pics/none.jpg\r\n");
        }
        auto* dialog = form->findChild<TAdImportDialog*>();
        QVERIFY(dialog);
        int chosen = 0;
        // Counts calls and returns the CSV path in place of a file dialog. The count proves that
        // one click asks for one file.
        dialog->ChooseFileHook = [&] { ++chosen; return csv; };

        QVERIFY(RealInput::Click(form.get(), QStringLiteral("Image74")));
        QVERIFY(RealInput::Click(form.get(), QStringLiteral("MMenu2")));
        QTRY_COMPARE(form->CurrentPage, QStringLiteral("plist"));
        QTRY_VERIFY(form->Ctl(QStringLiteral("Panel3"))->isHidden());
        QVERIFY(RealInput::Click(form.get(), QStringLiteral("ComboBox13")));
        QVERIFY(RealInput::Click(form.get(), QStringLiteral("ListBoxItem49")));
        QTRY_COMPARE(form->DialogTag(), TAdImportDialog::DialogTag);
        QVERIFY(RealInput::Click(form.get(), QStringLiteral("ButtonImportChoose")));
        QCOMPARE(chosen, 1);
        // The locations are looked up, then the rows are checked.
        QTRY_VERIFY_WITH_TIMEOUT(form->Ctl(QStringLiteral("ButtonImportStart"))->isEnabled(), 10000);

        // Mapping rows follow the CSV's column order. The tenth column, Photos, keeps its mapping
        // after the unmapped Colour column.
        const QStringList fields = {"Title", "Description", "Price", "Currency", "Category", "Subcategory", "Location",
                                    "Contact", "(not imported)", "Photos"};
        for (int c = 0; c < fields.size(); ++c) QCOMPARE(cell("GridImportMapping", c, 1), fields.at(c));
        // Row 4 fails on "Pat" (3 characters), row 5 on the price "zece", row 6 on the unknown
        // place, and row 7 on the missing photo.
        const QList<QPair<int, QString>> preview = {
            {2, "Ready to import"}, {3, "Ready to import"}, {4, "The title must have at least 5"},
            {5, "The price is not a number: zece"}, {6, "Unknown location: Atlantida"}, {7, "Photo not found: pics/none.jpg"}};
        for (int i = 0; i < preview.size(); ++i) {
            QCOMPARE(cell("GridImportRows", i, 0), QString::number(preview.at(i).first));
            // Only a fragment of each message must appear. The full cell text is printed on
            // failure.
            QVERIFY2(cell("GridImportRows", i, 2).contains(preview.at(i).second), qPrintable(cell("GridImportRows", i, 2)));
        }
        QVERIFY(form->Ctl<QLabel>(QStringLiteral("LabelImportCounts"))->text().startsWith(QStringLiteral("2 rows ready, 4 rows")));

        QVERIFY(RealInput::Click(form.get(), QStringLiteral("ButtonImportStart")));
        QTRY_VERIFY_WITH_TIMEOUT(form->Ctl<QLabel>(QStringLiteral("LabelImportCounts"))->text().startsWith(QStringLiteral("Import finished")), 20000);
        // "0 rows not imported" shows that every row was either created or reported as failed.
        QCOMPARE(form->Ctl<QLabel>(QStringLiteral("LabelImportCounts"))->text(),
                 QStringLiteral("Import finished: 2 ads created, 4 rows failed, 0 rows not imported."));
        // After the import, a failed row still shows its preview message.
        QVERIFY(cell("GridImportRows", 2, 2).contains(QStringLiteral("The title must have at least 5")));

        // Each good row is the ad its summary names, with its fields and photo.
        const QByteArray token = svc.login(QStringLiteral("demo"), QStringLiteral("demo1234"));
        struct Want { int row; const char* name; const char* price; const char* currency; const char* category;
                      const char* subcategory; const char* subcity; int photos; };
        // Laptop's empty currency must come back as RON and its price without a thousands mark.
        // "1.200" is kept as text, not read as 1.2.
        for (const Want& w : {Want{0, "Bicicletă de oraș", "1.200", "EUR", "CAT_2", "SUB_2", "Florești", 1},
                              Want{1, "Laptop 15 inch", "900", "RON", "CAT_5", "SUB_2", "Apahida", 0}}) {
            const QString result = cell("GridImportRows", w.row, 2);
            QVERIFY2(result.startsWith(QStringLiteral("Created: ad ")), qPrintable(result));
            // mid(12) drops "Created: ad ", which is exactly 12 characters, leaving the ad id.
            const QByteArray id = result.mid(12).toLatin1();
            const Resp r = svc.api("GET", "plug/" + id, token);
            QCOMPARE(r.status, 200);
            const QJsonObject o = r.json();
            QCOMPARE(o.value("name").toString(), QString::fromUtf8(w.name));
            // Going through toVariant lets the price compare the same whether the JSON holds it as
            // a number or as a string.
            QCOMPARE(o.value("price").toVariant().toString(), QLatin1String(w.price));
            QCOMPARE(o.value("currency").toString(), QLatin1String(w.currency));
            QCOMPARE(o.value("category").toString(), QLatin1String(w.category));
            QCOMPARE(o.value("subcategory").toString(), QLatin1String(w.subcategory));
            // The place name is searched for anywhere in the serialized ad, so its exact position
            // in the JSON is not pinned down.
            QVERIFY2(QJsonDocument(o).toJson().contains(QByteArray(w.subcity)), r.body.constData());
            QCOMPARE(o.value("img_count").toVariant().toInt(), w.photos);
            if (w.photos) QCOMPARE(svc.call("GET", "/site/art_images-" + id + "_1.jpg").status, 200);
        }
        // The newline inside the quoted CSV field must reach the stored description.
        QCOMPARE(o_description(token, cell("GridImportRows", 0, 2).mid(12).toLatin1()), QStringLiteral("Merge bine.\nRevizie făcută."));
    }

    // The plug list's CSV export, which has no location column, comes back with
    // the place typed for the rows without one.
    void exportedListWithAPlaceForAll() {
        // Comma-separated this time, with no Subcategory or Location column. The quoted
        // description holds both ',' and ';', and the price carries its currency.
        const QString csv = dir.filePath(QStringLiteral("sheet/PLUGS-export.csv"));
        {
            QFile f(csv);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("\xEF\xBB\xBFID,Title,Description,Price,Contact,Category\r\n"
                    "3,Round trip table,\"Oak, solid; seats six\",450 EUR,0788,Home and garden\r\n");
        }
        auto* dialog = form->findChild<TAdImportDialog*>();
        // Captures the path by value, because the hook outlives this slot's local variables.
        dialog->ChooseFileHook = [csv] { return csv; };
        // The dialog is still open from importFromTheListMenu. Qt runs slots in declaration order,
        // so this slot depends on that one having run first.
        QCOMPARE(form->DialogTag(), TAdImportDialog::DialogTag);
        QVERIFY(RealInput::Click(form.get(), QStringLiteral("ButtonImportChoose")));
        QTRY_VERIFY(cell("GridImportRows", 0, 2).contains(QStringLiteral("Missing: Subcategory.")));
        QVERIFY(cell("GridImportRows", 0, 2).contains(QStringLiteral("Missing: Location.")));
        QVERIFY(!form->Ctl(QStringLiteral("ButtonImportStart"))->isEnabled());
        // "Home and garden" has one subcategory: the file names it by number.
        {
            QFile f(csv);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The rewritten file names the subcategory as a number after " / ", which clears only
            // the Subcategory complaint.
            f.write("\xEF\xBB\xBFID,Title,Description,Price,Contact,Category\r\n"
                    "3,Round trip table,\"Oak, solid; seats six\",450 EUR,0788,Home and garden / 1\r\n");
        }
        QVERIFY(RealInput::Click(form.get(), QStringLiteral("ButtonImportChoose")));
        // Exact equality: Location is now the only problem left for the row.
        QTRY_COMPARE(cell("GridImportRows", 0, 2), QStringLiteral("Missing: Location."));
        // A location typed once with Return applies to the rows that have none, and starts another
        // lookup.
        QVERIFY(RealInput::TypeInto(form.get(), QStringLiteral("EditImportLocation"), QStringLiteral("Baciu, Cluj")));
        RealInput::Key(form.get(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(form->Ctl(QStringLiteral("ButtonImportStart"))->isEnabled(), 10000);
        QCOMPARE(cell("GridImportRows", 0, 2), QStringLiteral("Ready to import"));
        QVERIFY(RealInput::Click(form.get(), QStringLiteral("ButtonImportStart")));
        QTRY_VERIFY_WITH_TIMEOUT(cell("GridImportRows", 0, 2).startsWith(QStringLiteral("Created: ad ")), 10000);
        const QByteArray token = svc.login(QStringLiteral("demo"), QStringLiteral("demo1234"));
        const Resp r = svc.api("GET", "plug/" + cell("GridImportRows", 0, 2).mid(12).toLatin1(), token);
        QCOMPARE(r.json().value("name").toString(), QStringLiteral("Round trip table"));
        // The combined "450 EUR" must be split into a price of 450 and a currency of EUR.
        QCOMPARE(r.json().value("price").toString() + ' ' + r.json().value("currency").toString(), QStringLiteral("450 EUR"));
        QCOMPARE(r.json().value("category").toString() + r.json().value("subcategory").toString(), QStringLiteral("CAT_7SUB_1"));
        QCOMPARE(r.json().value("subcity").toObject().value("name").toString(), QStringLiteral("Baciu"));
    }

private:
    // Fetches the ad fresh and returns only its description field.
    QString o_description(const QByteArray& token, const QByteArray& id) {
        return svc.api("GET", "plug/" + id, token).json().value("description").toString();
    }
};

QTEST_MAIN(TstServiceImport)
#include "tst_service_import.moc"
