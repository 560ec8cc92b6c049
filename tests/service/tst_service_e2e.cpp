// The real client in-process against the real service: sign in with the
// demo account, save a plug with photos and optional fields through the
// editor, then post every plug from the instant post page.
#include "ServiceProcess.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>

#include "app/Globals.h"
#include "app/Unit1.h"
#include "config/Config.h"
#include "editor/EditDesc.h"
#include "editor/EditorPage.h"
#include "editor/VertScrollBox1.h"
#include "lists/ListTables.h"
#include "support/RealInput.h"
#include "support/WindowSetup.h"

class TstServiceE2E : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Captured when the object is built, before initTestCase moves into the temporary directory,
    // so cleanupTestCase can return to it.
    QString oldCwd = QDir::currentPath();
    ServiceProcess svc;
    // Created only after the service is running and both base URLs are set.
    std::unique_ptr<TForm1> form;

    // Returns the status label's text only while Rectangle6 is shown, and an empty string
    // otherwise. The QTRY checks therefore keep waiting until the bar appears.
    QString bar() {
        auto* rect = form->Ctl<QWidget>(QStringLiteral("Rectangle6"));
        auto* label = form->Ctl<QLabel>(QStringLiteral("Label40"));
        return rect && label && !rect->isHidden() ? label->text() : QString();
    }

private slots:
    void initTestCase() {
        WindowSetup::WorkIn(dir.path());
        // The config path and values are set before TForm1 is constructed.
        SetConfigPath(dir.filePath(QStringLiteral("res/main_conf.ini")));
        MainConfig.language = QStringLiteral("EN");
        MainConfig.auto_login = 0;
        MainConfig.check_update = 0;
        MainConfig.apitoken.clear();

        QVERIFY(svc.start({"--speed-factor", "0.002"}));
        ApiBaseUrl = QString::fromLatin1(svc.root()) + QStringLiteral("/api/");
        SiteBaseUrl = QString::fromLatin1(svc.root()) + QStringLiteral("/site/");
        form = std::make_unique<TForm1>();
        // Every confirmation is answered yes and message boxes are dropped, so no dialog can stop
        // the run.
        form->ConfirmationHook = [](const QString&) { return true; };
        form->MessageBoxHook = [](const QString&) {};
    }
    void cleanupTestCase() {
        // The form goes first, then the config path is cleared and the old working directory
        // restored.
        form.reset();
        SetConfigPath(QString());
        QDir::setCurrent(oldCwd);
    }

    void signIn() {
        form->FinishIntro();
        QVERIFY(RealInput::Show(form.get()));
        QVERIFY(WindowSetup::SignIn(form.get(), QStringLiteral("demo"), QStringLiteral("demo1234")));
        QCOMPARE(form->CurrentUser.user, QStringLiteral("demo"));
        QCOMPARE(form->CurrentUser.dfcountry, QStringLiteral("1"));
    }

    void savePlugWithPhotosAndOptionals() {
        TEditorPage* ed = form->Editor;
        form->ShowPage(QStringLiteral("addp"));
        ed->RadioButton1->setChecked(true);
        ed->CEdit5->setText(QStringLiteral("Bicicletă de oraș 28 inch"));
        ed->Memo2->setPlainText(QStringLiteral("Bicicletă întreținută, frâne noi.\nRidicare din Florești."));
        ed->CEdit6->setText(QStringLiteral("750"));
        ed->CEdit8->setText(QStringLiteral("0744 123 456"));
        // The option rows load asynchronously, so the test waits for at least one row before
        // filling them from the optionals string.
        ed->ComboBox2->setCurrentIndex(7);  // category 8: a form with a choice and an edit
        QTRY_VERIFY_WITH_TIMEOUT(ed->VertScrollBox1->RowCount > 0, 15000);
        ed->VertScrollBox1->PopulateDataPerl(QStringLiteral("'state'=>'used','brand'=>'Pegas',"));

        ed->Edit1->setText(QStringLiteral("Flor"));
        // Text plus a key-up starts the location lookup. Picking the first suggestion must store
        // the value "1,1,2" in TagString.
        ed->Edit1KeyUp(Qt::Key_R);
        QTRY_VERIFY_WITH_TIMEOUT(ed->ListBox1->count() > 0, 15000);
        ed->ListBox1Click(0);
        QCOMPARE(ed->Edit1->property("TagString").toString(), QStringLiteral("1,1,2"));

        for (int i = 0; i < 2; ++i) {
            QImage img(640, 480, QImage::Format_RGB32);
            img.fill(i ? Qt::darkCyan : Qt::darkYellow);
            const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(i));
            QVERIFY(img.save(path, "JPG"));
            QVERIFY(ed->AddImageFromFile(path));
        }
        // Clicking Button4 must start a save at once; if it does not, the bar's text explains why.
        // The save then has up to 60 seconds to finish.
        QVERIFY(RealInput::Click(form.get(), QStringLiteral("Button4")));
        QVERIFY2(ed->SaveRunning(), qPrintable(bar()));
        QTRY_VERIFY_WITH_TIMEOUT(!ed->SaveRunning(), 60000);
        // "Post after save" is ticked by default: the saved plug is then sent to
        // all sites, and that job's answer follows the save's own message.
        QVERIFY(ed->CheckBox10->isChecked());
        // One message: the ad was saved, and one ad was queued (singular form).
        const QString saved = form->MessageText(QStringLiteral("adadd"));
        // The save message must be followed by " 1 ".
        QTRY_VERIFY_WITH_TIMEOUT(bar().startsWith(saved + QStringLiteral(" 1 ")), 15000);
        const QString queued = form->PluralText(QStringLiteral("SubmitPlugQueued"), 1);
        // Only the singular form is used: the text before the first ';', with %s replaced by 1.
        QVERIFY2(bar().contains(queued.left(queued.indexOf(QLatin1Char(';'))).replace(QStringLiteral("%s"), QStringLiteral("1"))),
                 qPrintable(bar()));

        // What the service now holds.
        const QByteArray t = svc.login("demo", "demo1234");
        // The title is percent-encoded for the search, and exactly one plug must match it.
        const QJsonArray rows = svc.api("GET", "plugs?page=1&search=" + QUrl::toPercentEncoding("Bicicletă de oraș"), t)
                                    .json()["data"].toArray();
        QCOMPARE(rows.size(), 1);
        const QByteArray id = QByteArray::number(rows[0].toObject()["id"].toInteger());
        const QJsonObject doc = svc.api("GET", "plug/" + id, t).json();
        QCOMPARE(doc["img_count"].toInt(), 2);
        QVERIFY(doc["optionals"].toString().contains(QStringLiteral("'brand'=>'Pegas',")));
        QCOMPARE(doc["subcity"].toObject()["name"].toString(), QStringLiteral("Florești"));
        // CAT_8 follows from combo index 7.
        QCOMPARE(doc["category"].toString(), QStringLiteral("CAT_8"));
        // The second photo must be served from the site path as a decodable image.
        const QImage pic = QImage::fromData(svc.call("GET", "/site/art_images-" + id + "_2.jpg").body);
        QVERIFY(!pic.isNull());
    }

    void postEverything() {
        form->ShowPage(QStringLiteral("instantpost"));
        QVERIFY(RealInput::Click(form.get(), QStringLiteral("SpeedButton12")));  // all plugs to all sites
        auto* send = form->Ctl<QAbstractButton>(QStringLiteral("Button8"));
        // After SpeedButton12, Button8 must be enabled before it is clicked.
        QVERIFY(send && send->isEnabled());
        QVERIFY(RealInput::Click(form.get(), QStringLiteral("Button8")));
        const QByteArray t = svc.login("demo", "demo1234");
        const int plugs = svc.api("GET", "plugs?page=1", t).json()["total"].toInt();
        const int feeders = svc.api("GET", "feeders?page=1", t).json()["total"].toInt();
        // The expected text is built from the service's own totals. For example, 3 plugs and 4
        // feeders give the plural form for 3, filled with "3" and "12".
        const QString done = FormatText(form->PluralText(QStringLiteral("SubmitPlugQueued"), plugs),
                                        {QString::number(plugs), QString::number(plugs * feeders)});
        // The bar must show exactly that text within 15 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(bar(), done, 15000);
    }
};

// The moc include provides this class's meta-object code for QTEST_MAIN.
QTEST_MAIN(TstServiceE2E)
#include "tst_service_e2e.moc"
