/*
 * Shows a published plug read-only in a dialog that slides down over the main form, with a
 * horizontal strip of its photos that can be enlarged over a dimming layer. ShowPlug requests the
 * plug, and OnPlugViewLoaded fills the labels, opens the dialog and starts one download per photo.
 * OnViewImageLoaded then places each image into its waiting slot. Generation is raised on every
 * open and on Close, so downloads belonging to an earlier view are dropped.
 */
#include "editor/PlugView.h"

#include <QEvent>
#include <QJsonObject>
#include <QMovie>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "api/PlugThread.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "lists/ListTables.h"
#include "editor/EditorCore.h"
#include "posting/JobMessages.h"

TPlugView::TPlugView(TForm1* form) : QObject(form), Form(form) {
    // Parenting to the tab control's parent lets the layout cover the tabs instead of sitting
    // inside one page; without a tab control, the form itself hosts it.
    QWidget* host = Form->TabControl1 ? Form->TabControl1->parentWidget() : Form;
    ViewPlugLayout = Make<TLayout>(host, "ViewPlugLayout");
    ViewPlugLayout->setGeometry(0, 0, 1019, 765);
    ViewPlugLayout->hide();

    Panel11 = Make<TPanel>(ViewPlugLayout, "Panel11");
    Panel11->setProperty("Tag", 7);
    Panel11->setProperty("role", "dialog");
    // Starting at y -800 keeps the dialog out of sight until the slide animation moves it down.
    Panel11->setGeometry(257, -800, 540, 640);
    auto* v = new QVBoxLayout(Panel11);
    v->setContentsMargins(16, 16, 16, 16);
    Label189 = Make<TLabel>(Panel11, "Label189");
    Label189->setProperty("role", "title");
    Label189->setWordWrap(true);
    v->addWidget(Label189);
    HorzScrollBox1 = new QScrollArea(Panel11);
    HorzScrollBox1->setObjectName(QStringLiteral("HorzScrollBox1"));
    // A 132-pixel box around a 115-pixel strip leaves room below the photos for the horizontal
    // scroll bar.
    HorzScrollBox1->setFixedSize(505, 132);
    HorzScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Strip = new QWidget;
    Strip->resize(505, 115);
    HorzScrollBox1->setWidget(Strip);
    v->addWidget(HorzScrollBox1);
    Memo5 = Make<TMemo>(Panel11, "Memo5");
    Memo5->setReadOnly(true);
    v->addWidget(Memo5, 1);
    Label190 = Make<TLabel>(Panel11, "Label190");
    Label191 = Make<TLabel>(Panel11, "Label191");
    Label192 = Make<TLabel>(Panel11, "Label192");
    Label193 = Make<TLabel>(Panel11, "Label193");
    Label194 = Make<TLabel>(Panel11, "Label194");
    for (TLabel* l : {Label190, Label191, Label192, Label193, Label194}) {
        l->setWordWrap(true);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        v->addWidget(l);
    }

    // Dimming layer for an enlarged photo, above the dialog.
    Rectangle7 = Make<TRectangle>(ViewPlugLayout, "Rectangle7");
    Rectangle7->setGeometry(0, 0, 1019, 765);
    Rectangle7->setStyleSheet(QStringLiteral("background: rgba(0,0,0,170);"));
    Rectangle7->hide();

    // The key 7 matches the Tag set on Panel11 and the one passed to OpenDialogPanel, so closing
    // that dialog through the form runs Close.
    Form->DialogCloseHooks.insert(7, [this] {
        Close();
        return true;
    });
    Form->ClosePlugViewPhoto = [this] { CloseEnlargedPhoto(); };
}

// Slots are 0-based and 110 pixels apart, so slot 2 sits at x 220 and is 105 wide, leaving a
// 5-pixel gap before the next slot.
QRect TPlugView::SlotRect(int slot) { return QRect(slot * 110, 5, 105, 105); }

void TPlugView::ShowPlug(const QString& id) {
    Form->ShowBusy(QStringLiteral("Loading ..."));
    auto* t = new TPlugThread(ApiBaseUrl, [this](TWorkerThread* w) { OnPlugViewLoaded(w); }, Form,
                              Form->CurrentUser.api_token);
    t->GetPlug(id);
}

void TPlugView::OnPlugViewLoaded(TWorkerThread* t) {
    const TRESTResponse& r = t->GetResponse();
    // A 404 gets its own not-found message, while any other non-200 status or a body that is not a
    // JSON object gets the general one.
    if (r.StatusCode == 404) {
        Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("addnotfound")));
    } else if (r.StatusCode != 200 || !r.JSONValue().isObject()) {
        Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("actnewer6")));
    } else {
        Models::Plug p;  // the view never touches the plug being edited
        PlugDoc::ReadPlugResponse(r.JSONValue().object(), p);
        QString desc = p.description;
        if (!p.wwwname.isEmpty()) desc += QStringLiteral("\n ") + Form->MessageText(QStringLiteral("vpkey")) + QStringLiteral(": ") + p.wwwname;
        Memo5->setPlainText(desc);
        // Each label joins an interface text with ": %s" and is filled by FormatText; the address,
        // for instance, is country, city and subcity joined by commas.
        Label190->setText(FormatText(Form->MessageText(QStringLiteral("vpph")) + QStringLiteral(": %s"), {p.contact}));
        Label191->setText(FormatText(Form->MessageText(QStringLiteral("vpddr")) + QStringLiteral(": %s"),
                                              {p.country_name + QLatin1Char(',') + p.city_name + QLatin1Char(',') + p.subcity_name}));
        Label189->setText(p.name);
        Label192->setText(FormatText(Form->MessageText(QStringLiteral("vppre")) + QStringLiteral(": %s %s, %s"),
                                              {p.price, p.currency, Form->MessageText(QStringLiteral("pricetype") + p.price_type)}));
        Label194->setText(FormatText(QStringLiteral("URL: %s"), {p.www}));
        if (!p.subcategory.isEmpty())
            Label193->setText(Form->MessageText(p.category) + QStringLiteral(", ") + Form->MessageText(p.category + p.subcategory));
        else
            Label193->setText(Form->MessageText(p.category));

        // Old photos are removed and Generation is raised before any new download starts, so every
        // lambda below captures the new value and late answers for the previous plug are ignored.
        ClearPhotos();
        ++Generation;
        ViewPlugLayout->show();
        ViewPlugLayout->raise();
        Form->OpenDialogPanel(Panel11, 7);
        auto* slide = new QPropertyAnimation(Panel11, "pos", Panel11);
        slide->setDuration(300);
        slide->setStartValue(QPoint(Panel11->x(), -800));
        slide->setEndValue(QPoint(Panel11->x(), 12));
        slide->start(QAbstractAnimation::DeleteWhenStopped);

        // A plug with 6 photos makes the strip 660 wide and scrollable, whereas the 505-pixel
        // minimum holds 4 whole slots.
        Strip->resize(qMax(505, p.img_count * 110), 115);
        for (int n = 1; n <= p.img_count; ++n) {
            auto* photo = Make<TImage>(Strip, QStringLiteral("ViewPhoto%1").arg(n));
            photo->setProperty("Tag", n);
            photo->setGeometry(SlotRect(n - 1));
            photo->setContentsMargins(5, 0, 5, 0);
            photo->setAlignment(Qt::AlignCenter);
            auto* spinner = new QLabel(photo);
            spinner->setObjectName(QStringLiteral("PhotoBusy"));
            spinner->setGeometry(40, 43, 30, 30);
            spinner->setText(QStringLiteral("…"));
            spinner->setAlignment(Qt::AlignCenter);
            photo->show();
            const int gen = Generation;
            auto* d = new TPlugThread(ApiBaseUrl, [this, gen](TWorkerThread* w) {
                if (gen == Generation) OnViewImageLoaded(w);
            }, Form, Form->CurrentUser.api_token);
            d->DownloadImage(p.id, n);
        }
    }
    Form->HideBusy();
}

void TPlugView::OnViewImageLoaded(TWorkerThread* t) {
    QImage img;
    const int n = static_cast<TPlugThread*>(t)->ItemId;
    if (t->GetResponse().StatusCode != 200 || !img.loadFromData(t->GetResponse().RawBytes)) return;
    const QObjectList kids = Strip->children();
    // Photo n usually sits near child index n-1, so the search starts a little before it rather
    // than at the first child.
    for (int i = qMax(n - 3, 0); i < kids.size(); ++i) {
        auto* photo = qobject_cast<TImage*>(kids[i]);
        // Loaded is checked because a loaded photo's Tag becomes its 0-based slot index, which
        // equals the number of the photo before it; photo 3, once loaded, carries Tag 2 just like
        // the still-waiting photo 2.
        if (!photo || photo->property("Tag").toInt() != n || photo->property("Loaded").toBool()) continue;
        photo->setPixmap(QPixmap::fromImage(img.scaled(95, 105, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        // The full-size image is kept so that enlarging and shrinking rescale from the original
        // instead of from the thumbnail.
        photo->setProperty("Full", QPixmap::fromImage(img));
        // From here on the Tag is the 0-based slot index that SlotRect needs when an enlarged
        // photo returns to the strip.
        photo->setProperty("Tag", n - 1);
        photo->setProperty("Loaded", true);
        if (QWidget* spin = photo->findChild<QWidget*>(QStringLiteral("PhotoBusy"))) delete spin;
        connect(photo, &TImage::clicked, this, [this, photo] { ViewPlugImageClick(photo); });
        return;
    }
}

void TPlugView::ViewPlugImageClick(TImage* photo) {
    // A photo wider than its 105-pixel slot can only be the enlarged one, so this click puts it
    // back into the strip.
    if (photo->width() > 105) {
        Rectangle7->hide();
        photo->setParent(Strip);
        photo->setGeometry(SlotRect(photo->property("Tag").toInt()));
        photo->setPixmap(photo->property("Full").value<QPixmap>().scaled(95, 105, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        photo->show();
    } else {
        photo->setParent(Rectangle7);
        // On the layer at its initial 1019 by 765, this gives 917 by 688 placed at (51, 38),
        // centred with a margin.
        const QSize size(int(Rectangle7->width() * 0.9), int(Rectangle7->height() * 0.9));
        photo->setGeometry(QRect(QPoint((Rectangle7->width() - size.width()) / 2, (Rectangle7->height() - size.height()) / 2), size));
        photo->setPixmap(photo->property("Full").value<QPixmap>().scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        photo->show();
        Rectangle7->show();
        Rectangle7->raise();
    }
}

bool TPlugView::PhotoEnlarged() const { return Rectangle7->isVisible(); }

void TPlugView::CloseEnlargedPhoto() {
    // Clicking the enlarged photo returns it to its slot in the strip rather than deleting it.
    for (auto* photo : Rectangle7->findChildren<TImage*>(QString(), Qt::FindDirectChildrenOnly)) ViewPlugImageClick(photo);
    Rectangle7->hide();
}

void TPlugView::ClearPhotos() {
    // An enlarged photo lives on Rectangle7 rather than in the strip, so it has to be deleted
    // there separately.
    for (auto* photo : Rectangle7->findChildren<TImage*>(QString(), Qt::FindDirectChildrenOnly)) delete photo;
    Rectangle7->hide();
    for (auto* photo : Strip->findChildren<TImage*>(QString(), Qt::FindDirectChildrenOnly)) delete photo;
}

void TPlugView::Close() {
    ViewPlugLayout->hide();
    // Moving the panel back off-screen lets the next ShowPlug slide it in again from the top.
    Panel11->move(Panel11->x(), -800);
    ClearPhotos();
    // Downloads still running for this plug now see an old generation and do nothing.
    ++Generation;
    for (TLabel* l : {Label189, Label190, Label191, Label192, Label193, Label194}) l->clear();
    Memo5->clear();
}
