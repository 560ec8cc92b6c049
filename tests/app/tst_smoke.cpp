#include <QtTest>

#include <QStackedWidget>

#include "app/Unit1.h"

// The window builds with every subsystem part in place.
class TestSmoke : public QObject {
    Q_OBJECT
private slots:
    void windowBuilds() {
        TForm1 form;
        QVERIFY(form.TabControl1);
        QCOMPARE(form.TabControl1->count(), 14);
    }
};

QTEST_MAIN(TestSmoke)
#include "tst_smoke.moc"
