// A copy of a stored ad, made from the ads list's row toolbar against the
// local service: the copy opens as a new ad with the fields, optional fields
// and photos of the original, and saving it makes a second ad while the first
// stays as it was.
#include "service/ServiceProcess.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "account/AccountPages.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "editor/EditDesc.h"
#include "editor/EditorPage.h"
#include "editor/VertScrollBox1.h"
#include "editor/VertScrollBox2.h"
#include "lists/ClientDataSet1.h"
#include "lists/ListGrid.h"
#include "lists/ListPages.h"
#include "support/RealInput.h"
#include "support/WindowSetup.h"

namespace {
QByteArray Jpeg(int w, int h, QColor colour) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 90);
    return b;
}
// The fields two copies of an ad share (everything but the id and the photos).
QJsonObject SharedFields(QJsonObject o) {
    for (const char* k : {"id", "img_count", "created_at", "updated_at", "date"}) o.remove(QLatin1String(k));
    return o;
}
} // namespace

class TstPlugDuplicate : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    ServiceProcess svc;
    std::unique_ptr<TForm1> form;
    QStringList asked;

    QString Bar() const {
        auto* rect = form->Ctl<QWidget>(QStringLiteral("Rectangle6"));
        auto* label = form->Ctl<QLabel>(QStringLiteral("Label40"));
        return rect && label && !rect->isHidden() ? label->text() : QString();
    }

private slots:
    void initTestCase() {
        QVERIFY(WindowSetup::Use(dir.path()));
        QVERIFY(svc.start());
        ApiBaseUrl = QString::fromLatin1(svc.root()) + QStringLiteral("/api/");
        SiteBaseUrl = QString::fromLatin1(svc.root()) + QStringLiteral("/site/");
        form = std::make_unique<TForm1>();
        form->ConfirmationHook = [this](const QString& t) { asked << t; return true; };
        form->MessageBoxHook = [](const QString&) {};
        form->FinishIntro();
        QVERIFY(RealInput::Show(form.get()));
        QVERIFY(WindowSetup::SignIn(form.get(), QStringLiteral("demo"), QStringLiteral("demo1234")));
    }
    void cleanupTestCase() {
        form.reset();
        WindowSetup::Release();
    }

    void duplicateWithPhotosAndOptionals() {
        // The original: a car with two photos and its optional fields, stored through the API.
        const QByteArray token = svc.login("demo", "demo1234");
        const qint64 id = svc.newPlug(token, QStringLiteral("Dacia Logan 2015 de copiat"), QStringLiteral("Primul proprietar."));
        QVERIFY(id > 0);
        const QByteArray path = "plug/" + QByteArray::number(id);
        const QString optionals = QStringLiteral("'fuel'=>'diesel','year'=>'2015','km'=>'120000','gearbox'=>'manual',");
        QCOMPARE(svc.api("PUT", path + "/optionals", token, ::form({{"optionals", optionals}})).status, 201);
        const QList<QByteArray> photos = {Jpeg(320, 240, Qt::red), Jpeg(200, 300, Qt::blue)};
        for (int n = 1; n <= 2; ++n)
            QCOMPARE(svc.call("POST", "/api/" + path + "/imagebody/" + QByteArray::number(n), token, photos[n - 1],
                              "multipart/form-data").status, 201);
        const QJsonObject original = svc.api("GET", path, token).json();
        QCOMPARE(original["img_count"].toInt(), 2);

        // Something half-written on the editor first: the copy asks before it replaces it.
        QVERIFY(RealInput::Click(form.get(), QStringLiteral("Image74")));
        QVERIFY(RealInput::Click(form.get(), QStringLiteral("MMenu1")));
        QVERIFY(RealInput::TypeInto(form.get(), QStringLiteral("CEdit5"), QStringLiteral("Half-written")));

        // My ads, the original's row, its toolbar, "duplicate".
        QVERIFY(RealInput::Click(form.get(), QStringLiteral("Image74")));
        QVERIFY(RealInput::Click(form.get(), QStringLiteral("MMenu2")));
        TGrid* grid = form->Lists->Grid1;
        int row = -1;
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            for (int r = 0; r < form->PlugsDS->RecordCount() && r < grid->GridModel()->rowCount(); ++r)
                if (form->PlugsDS->Value(r, QStringLiteral("id")).toLongLong() == id) row = r;
            return row >= 0;
        }(), 15000);
        const QRect cell = grid->visualRect(grid->GridModel()->index(row, grid->GridModel()->columnCount() - 1));
        QVERIFY(RealInput::ClickAt(grid->viewport(), cell.center()));
        QTRY_VERIFY(RealInput::Find(form.get(), QStringLiteral("Image9")));
        QVERIFY(RealInput::Click(form.get(), QStringLiteral("Image9")));

        // A new ad holding the original's fields, optional fields and photos.
        TEditorPage* ed = form->Editor;
        QTRY_COMPARE_WITH_TIMEOUT(ed->CEdit5->text(), QStringLiteral("Dacia Logan 2015 de copiat"), 15000);
        QCOMPARE(form->CurrentPage, QStringLiteral("addp"));
        QCOMPARE(form->CurrentPlug.id, 0);
        QVERIFY(!RealInput::Find(form.get(), QStringLiteral("SpeedButtonDuplicate")));   // nothing stored to copy yet
        QTRY_COMPARE_WITH_TIMEOUT(ed->VertScrollBox21->GetFilesList().size(), 2, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!ed->FormLoading() && ed->VertScrollBox1->GenerateDataChildren() == optionals, 15000);
        QCOMPARE(asked, QStringList{form->MessageText(QStringLiteral("ASKDISCARDAD"))});
        if (ed->CheckBox10->isChecked()) QVERIFY(RealInput::Click(form.get(), QStringLiteral("CheckBox10")));
        QVERIFY(RealInput::Click(form.get(), QStringLiteral("Button4")));
        QVERIFY2(ed->SaveRunning(), qPrintable(Bar()));
        QTRY_VERIFY_WITH_TIMEOUT(!ed->SaveRunning(), 60000);
        QCOMPARE(Bar(), form->MessageText(QStringLiteral("adadd")));

        // Two ads now: the copy with the same fields, optional fields and photos, the original unchanged.
        const QJsonArray rows = svc.api("GET", "plugs?page=1&search=" + QUrl::toPercentEncoding("de copiat"), token)
                                    .json()["data"].toArray();
        QCOMPARE(rows.size(), 2);
        qint64 copyId = 0;
        for (const QJsonValue& r : rows)
            if (r.toObject()["id"].toInteger() != id) copyId = r.toObject()["id"].toInteger();
        QVERIFY(copyId > 0);
        const QJsonObject copy = svc.api("GET", "plug/" + QByteArray::number(copyId), token).json();
        QCOMPARE(SharedFields(copy), SharedFields(original));
        QCOMPARE(copy["img_count"].toInt(), 2);
        QCOMPARE(svc.api("GET", path, token).json(), original);
        for (int n = 1; n <= 2; ++n) {
            const QImage pic = QImage::fromData(
                svc.call("GET", "/site/art_images-" + QByteArray::number(copyId) + "_" + QByteArray::number(n) + ".jpg").body);
            QCOMPARE(pic.size(), QImage::fromData(photos[n - 1]).size());
        }
    }
};

QTEST_MAIN(TstPlugDuplicate)
#include "tst_plugduplicate.moc"
