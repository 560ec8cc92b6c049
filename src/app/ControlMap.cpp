#include "app/ControlMap.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QStyleOptionGroupBox>
#include <QTimer>
#include <QWidgetAction>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "app/Unit1.h"

namespace {

int RequestPipe[2] = {-1, -1};

void OnRequestSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(RequestPipe[1], &c, 1);
}

constexpr int kTextLimit = 200;
constexpr int kCellLimit = 600;

QJsonArray RectJson(const QRect& r) { return QJsonArray{r.x(), r.y(), r.width(), r.height()}; }

// Rectangle of w inside root, clipped by every container between them.
QRect VisibleIn(const QWidget* w, const QWidget* root, QRect local) {
    QRect r = local.translated(w->mapTo(root, QPoint(0, 0)));
    for (const QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
        r &= QRect(p->mapTo(root, QPoint(0, 0)), p->size());
    return r & root->rect();
}

// Screen rectangle of r given in the coordinates of the widget a proxy shows.
QRect ProxyToScreen(const QGraphicsProxyWidget* proxy, const QGraphicsView* view, const QRect& r) {
    const QRectF f = (proxy->sceneTransform() * view->viewportTransform()).mapRect(QRectF(r));
    const QPoint topLeft(qRound(f.left()), qRound(f.top()));
    const QPoint end(qRound(f.right()), qRound(f.bottom()));
    return QRect(view->viewport()->mapToGlobal(topLeft), QSize(end.x() - topLeft.x(), end.y() - topLeft.y()));
}

QString Clip(const QString& s) { return s.size() > kTextLimit ? s.left(kTextLimit) : s; }

}  // namespace

TControlMap* TControlMap::InstallFromEnvironment(TForm1* form) {
    const QString file = qEnvironmentVariable("ZANTIRO_CONTROL_MAP");
    if (file.isEmpty()) return nullptr;
    return new TControlMap(form, file);
}

TControlMap::TControlMap(TForm1* form, const QString& file) : QObject(form), Form(form), File(file) {
    if (RequestPipe[0] < 0 && ::pipe2(RequestPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    Notifier = new QSocketNotifier(RequestPipe[0], QSocketNotifier::Read, this);
    connect(Notifier, &QSocketNotifier::activated, this, [this] {
        char buf[64];
        while (::read(RequestPipe[0], buf, sizeof buf) > 0) {
        }
        Write();
    });
    struct sigaction sa = {};
    sa.sa_handler = OnRequestSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGUSR1, &sa, nullptr);
    // A first map once the window exists tells the reader that requests are heard.
    QTimer::singleShot(0, this, [this] { Write(); });
}

TControlMap::~TControlMap() { ::signal(SIGUSR1, SIG_IGN); }

bool TControlMap::Write() {
    const QByteArray json = Snapshot();
    QSaveFile f(File);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(json);
    return f.commit();
}

QByteArray TControlMap::Snapshot() {
    QJsonObject out;
    out[QStringLiteral("serial")] = double(++Serial);
    const QGraphicsView* view = Form->Host;
    const QGraphicsProxyWidget* main = Form->graphicsProxyWidget();
    auto toScreen = [&](const QRect& inForm) {
        if (view && main) return ProxyToScreen(main, view, inForm);
        return QRect(Form->mapToGlobal(inForm.topLeft()), inForm.size());
    };
    if (view) out[QStringLiteral("window")] = RectJson(QRect(view->viewport()->mapToGlobal(QPoint(0, 0)), view->viewport()->size()));
    out[QStringLiteral("scale")] = Form->Scale();
    out[QStringLiteral("page")] = Form->CurrentPage;
    out[QStringLiteral("dialog")] = Form->DialogShown() ? Form->DialogTag() : 0;
    out[QStringLiteral("loggedIn")] = Form->LoggedIn;
    if (QWidget* f = Form->focusWidget()) out[QStringLiteral("focus")] = f->objectName();
    if (QWidget* a = QApplication::activeWindow())
        out[QStringLiteral("activeWindow")] = a == view ? QStringLiteral("main") : QString::fromLatin1(a->metaObject()->className());

    QJsonArray controls;
    QJsonArray cells;
    for (QWidget* w : Form->findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || !w->isVisible()) continue;
        const QRect r = VisibleIn(w, Form, w->rect());
        if (r.isEmpty()) continue;
        QJsonObject c;
        c[QStringLiteral("name")] = w->objectName();
        c[QStringLiteral("class")] = QString::fromLatin1(w->metaObject()->className());
        c[QStringLiteral("rect")] = RectJson(toScreen(r));
        c[QStringLiteral("enabled")] = w->isEnabled();
        if (auto* l = qobject_cast<QLabel*>(w)) c[QStringLiteral("text")] = Clip(l->text());
        else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            c[QStringLiteral("text")] = Clip(b->text());
            if (b->isCheckable()) c[QStringLiteral("checked")] = b->isChecked();
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (e->echoMode() == QLineEdit::Normal) c[QStringLiteral("text")] = Clip(e->text());
        } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
            c[QStringLiteral("text")] = Clip(cb->currentText());
        } else if (auto* g = qobject_cast<QGroupBox*>(w); g && g->isCheckable()) {
            // The title's check box is what a person clicks to open or close the group.
            QStyleOptionGroupBox opt;
            opt.initFrom(g);
            opt.text = g->title();
            opt.subControls = QStyle::SC_GroupBoxCheckBox | QStyle::SC_GroupBoxLabel;
            const QRect box = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxCheckBox, g);
            c[QStringLiteral("text")] = Clip(g->title());
            c[QStringLiteral("checked")] = g->isChecked();
            c[QStringLiteral("check")] = RectJson(toScreen(VisibleIn(g, Form, box)));
        }
        controls.append(c);

        auto* iv = qobject_cast<QAbstractItemView*>(w);
        if (!iv || !iv->model()) continue;
        const QAbstractItemModel* m = iv->model();
        const QRect port = iv->viewport()->rect();
        for (int row = 0; row < m->rowCount() && cells.size() < kCellLimit; ++row) {
            for (int col = 0; col < m->columnCount(); ++col) {
                const QModelIndex idx = m->index(row, col);
                const QRect cell = iv->visualRect(idx) & port;
                if (cell.isEmpty()) continue;
                const QRect inForm = VisibleIn(iv->viewport(), Form, cell);
                if (inForm.isEmpty()) continue;
                QJsonObject o;
                o[QStringLiteral("view")] = w->objectName();
                o[QStringLiteral("row")] = row;
                o[QStringLiteral("column")] = col;
                o[QStringLiteral("rect")] = RectJson(toScreen(inForm));
                o[QStringLiteral("text")] = Clip(idx.data().toString());
                o[QStringLiteral("header")] = Clip(m->headerData(col, Qt::Horizontal).toString());
                if (const QVariant check = idx.data(Qt::CheckStateRole); check.isValid())
                    o[QStringLiteral("checked")] = check.toInt() == Qt::Checked;
                cells.append(o);
            }
        }
    }
    out[QStringLiteral("controls")] = controls;
    out[QStringLiteral("cells")] = cells;

    // Drop-downs and menus of embedded controls get proxies of their own.
    QJsonArray popups;
    if (view && view->scene()) {
        for (QGraphicsItem* item : view->scene()->items()) {
            auto* proxy = qgraphicsitem_cast<QGraphicsProxyWidget*>(item);
            if (!proxy || proxy == main || !proxy->isVisible() || !proxy->widget()) continue;
            QWidget* pw = proxy->widget();
            QJsonObject p;
            p[QStringLiteral("class")] = QString::fromLatin1(pw->metaObject()->className());
            p[QStringLiteral("rect")] = RectJson(ProxyToScreen(proxy, view, pw->rect()));
            QJsonArray items;
            if (auto* menu = qobject_cast<QMenu*>(pw)) {
                for (QAction* a : menu->actions()) {
                    if (!a->isVisible() || a->isSeparator()) continue;
                    auto* wa = qobject_cast<QWidgetAction*>(a);
                    QWidget* entry = wa ? wa->defaultWidget() : nullptr;
                    if (!entry) {
                        items.append(QJsonObject{{QStringLiteral("text"), Clip(a->text())},
                                                 {QStringLiteral("rect"), RectJson(ProxyToScreen(proxy, view, menu->actionGeometry(a)))}});
                        continue;
                    }
                    // A widget entry: the entry and each named control in it, by name,
                    // so a reader can aim at a row's own buttons.
                    QList<QWidget*> parts{entry};
                    parts += entry->findChildren<QWidget*>();
                    for (QWidget* part : std::as_const(parts)) {
                        if (part->objectName().isEmpty() || !part->isVisible()) continue;
                        const QRect r = VisibleIn(part, pw, part->rect());
                        if (r.isEmpty()) continue;
                        QString text;
                        if (auto* l = qobject_cast<QLabel*>(part)) text = l->text();
                        else if (auto* b = qobject_cast<QAbstractButton*>(part)) text = b->text();
                        items.append(QJsonObject{{QStringLiteral("name"), part->objectName()},
                                                 {QStringLiteral("text"), Clip(text)},
                                                 {QStringLiteral("enabled"), part->isEnabled()},
                                                 {QStringLiteral("rect"), RectJson(ProxyToScreen(proxy, view, r))}});
                    }
                }
            } else if (auto* list = pw->findChild<QAbstractItemView*>()) {
                const QAbstractItemModel* m = list->model();
                auto* lv = qobject_cast<QListView*>(list);
                const int column = lv ? lv->modelColumn() : 0;
                const QRect port = list->viewport()->rect();
                for (int row = 0; m && row < m->rowCount(list->rootIndex()); ++row) {
                    const QModelIndex idx = m->index(row, column, list->rootIndex());
                    const QRect cell = list->visualRect(idx) & port;
                    if (cell.isEmpty()) continue;
                    const QRect inPopup = VisibleIn(list->viewport(), pw, cell);
                    items.append(QJsonObject{{QStringLiteral("text"), Clip(idx.data().toString())},
                                             {QStringLiteral("rect"), RectJson(ProxyToScreen(proxy, view, inPopup))}});
                }
            }
            p[QStringLiteral("items")] = items;
            popups.append(p);
        }
    }
    out[QStringLiteral("popups")] = popups;

    QJsonArray windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == view || w == Form || !w->isVisible() || w->graphicsProxyWidget()) continue;
        windows.append(QJsonObject{{QStringLiteral("class"), QString::fromLatin1(w->metaObject()->className())},
                                   {QStringLiteral("name"), w->objectName()},
                                   {QStringLiteral("title"), w->windowTitle()},
                                   {QStringLiteral("rect"), RectJson(w->frameGeometry())},
                                   {QStringLiteral("active"), w->isActiveWindow()}});
    }
    out[QStringLiteral("windows")] = windows;
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}
