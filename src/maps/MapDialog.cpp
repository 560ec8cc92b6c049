/*
 * Builds and drives the map dialog, the panel shown as dialog tag 4. An address is previewed there
 * as a static map; the picture can go to the ad's photos, and the address can start a
 * nearby-places search whose lines go to the description. Button clicks create TGMapsThread
 * requests, and their completion callbacks come back into this class. Each new request, and each
 * close, bumps PreviewSerial or SearchSerial, and a callback whose captured serial no longer
 * matches does nothing. That way only the newest preview or search reaches the interface. A search
 * chains geocoding, then nearby pages, until no next-page token is left.
 */
#include "maps/MapDialog.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QProgressBar>

#include "app/Globals.h"
#include "app/Unit1.h"
#include "editor/DescTools.h"
#include "editor/EditorPage.h"
#include "maps/GMapsThread.h"
#include "maps/MapsCore.h"

namespace {
// Pixel sizes of the panel and the preview box. The panel centring, the busy bar's position and
// the shade's first size are all computed from these.
const int kPanelW = 640;
const int kPanelH = 540;
const int kPreviewW = 600;
const int kPreviewH = 300;

// The form's message for key, or fallback when the form has no text for it, so that a missing
// translation never shows an empty message.
QString textOr(TForm1* form, const char* key, const QString& fallback) {
    const QString t = form->MessageText(QString::fromLatin1(key));
    return t.isEmpty() ? fallback : t;
}
} // namespace

TMapDialog::TMapDialog(TForm1* form) : QObject(form), Form(form) {
    BuildDialog();
    // Closing by the shade (a click or Escape) and after a successful apply.
    Form->DialogCloseHooks.insert(4, [this] {
        CloseDialog();
        return true;
    });
    // The map button beside the photo strip (left of the add-photos field).
    auto* b = Form->Ctl<QAbstractButton>(QStringLiteral("SpeedButton23"));
    // When the layout has no SpeedButton23, one is made 40 px left of Image45 with its top and
    // height. Without that strip it goes to a fixed spot on page 5, and with no page either the
    // dialog gets no button.
    if (!b) {
        QWidget* strip = Form->Ctl(QStringLiteral("Image45"));
        QWidget* page = strip ? strip->parentWidget() : Form->Page(5);
        if (page) {
            auto* sb = Make<TSpeedButton>(page, QStringLiteral("SpeedButton23"));
            sb->setText(QStringLiteral("Map"));
            sb->setToolTip(QStringLiteral("Map picture and nearby places"));
            sb->setStyleSheet(QStringLiteral("font-size: 10px;"));
            sb->setGeometry(strip ? QRect(strip->x() - 40, strip->y(), 36, strip->height()) : QRect(676, 8, 36, 34));
            b = sb;
        }
    }
    if (b) connect(b, &QAbstractButton::clicked, this, [this] { SpeedButton23Click(); });
    DescTools = new TDescTools(form, this);
}

void TMapDialog::BuildDialog() {
    // The panel starts hidden until SpeedButton23Click centres and opens it. Its size must stay
    // kPanelW x kPanelH, because the centring arithmetic assumes it.
    PanelGMaps = Make<TPanel>(Form, QStringLiteral("PanelGMaps"));
    PanelGMaps->setFrameShape(QFrame::StyledPanel);
    PanelGMaps->setAutoFillBackground(true);
    PanelGMaps->setStyleSheet(QStringLiteral("#PanelGMaps { background: #fbfbfb; border: 1px solid #9a9a9a; border-radius: 6px; }"));
    PanelGMaps->resize(kPanelW, kPanelH);
    PanelGMaps->hide();

    auto* title = Make<TLabel>(PanelGMaps, QStringLiteral("LabelGMapsTitle"));
    title->setText(QStringLiteral("Map and nearby places"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px;"));
    title->setGeometry(20, 8, 600, 24);

    Edit2 = Make<TEdit>(PanelGMaps, QStringLiteral("Edit2"));
    Edit2->setGeometry(20, 38, 400, 28);
    // The filter makes Enter in the address field start a preview and Escape close the dialog.
    Edit2->installEventFilter(this);

    Button16 = Make<TButton>(PanelGMaps, QStringLiteral("Button16"));
    Button16->setText(QStringLiteral("Preview"));
    Button16->setGeometry(428, 38, 92, 28);
    connect(Button16, &QPushButton::clicked, this, [this] { Button16Click(); });

    SpeedButton29 = Make<TSpeedButton>(PanelGMaps, QStringLiteral("SpeedButton29"));
    SpeedButton29->setText(QStringLiteral("Options"));
    SpeedButton29->setGeometry(528, 38, 92, 28);
    connect(SpeedButton29, &QToolButton::clicked, this, [this] { SpeedButton29Click(); });

    Switch1 = Make<TSwitch>(PanelGMaps, QStringLiteral("Switch1"));
    Switch1->setText(QStringLiteral("Marker"));
    Switch1->setChecked(true);
    Switch1->setGeometry(20, 74, 110, 26);

    ComboBox18 = Make<TComboBox>(PanelGMaps, QStringLiteral("ComboBox18"));
    // Marker styles are offered by name; the code goes into the request.
    for (const QString& icon : Maps::MarkerIcons()) ComboBox18->addItem(icon, icon);
    // Index 0 is the default icon. Each item's text starts as its code until ApplyCodeNames
    // replaces it, while the item data keeps the code that the request sends.
    ComboBox18->setCurrentIndex(0);
    ComboBox18->setGeometry(136, 74, 190, 26);

    auto* zoomLabel = Make<TLabel>(PanelGMaps, QStringLiteral("LabelGMapsZoom"));
    zoomLabel->setText(QStringLiteral("Zoom"));
    zoomLabel->setGeometry(346, 74, 60, 26);
    zoomLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    SpinBox1 = Make<TSpinBox>(PanelGMaps, QStringLiteral("SpinBox1"));
    // Button16Click sends the spin box's text, not its number, as the zoom field.
    SpinBox1->setRange(1, 17);
    SpinBox1->setValue(15);
    SpinBox1->setGeometry(412, 74, 64, 26);

    Image93 = Make<TImage>(PanelGMaps, QStringLiteral("Image93"));
    Image93->setGeometry(20, 108, kPreviewW, kPreviewH);
    Image93->setAlignment(Qt::AlignCenter);
    Image93->setStyleSheet(QStringLiteral("background: #e6e6e6; border: 1px solid #c8c8c8;"));

    AniIndicator1 = new QProgressBar(Image93);
    AniIndicator1->setObjectName(QStringLiteral("AniIndicator1"));
    AniIndicator1->setRange(0, 0);  // busy
    AniIndicator1->setTextVisible(false);
    // Centred on the preview: x = (600 - 160) / 2 = 220 and y = (300 - 14) / 2 = 143.
    AniIndicator1->setGeometry((kPreviewW - 160) / 2, (kPreviewH - 14) / 2, 160, 14);
    AniIndicator1->hide();

    Switch3 = Make<TSwitch>(PanelGMaps, QStringLiteral("Switch3"));
    Switch3->setText(QStringLiteral("Add the map to the ad's photos"));
    Switch3->setChecked(true);
    Switch3->setGeometry(20, 418, 600, 26);

    Switch2 = Make<TSwitch>(PanelGMaps, QStringLiteral("Switch2"));
    Switch2->setText(QStringLiteral("Add the nearby places to the description"));
    Switch2->setChecked(false);
    Switch2->setGeometry(20, 446, 600, 26);
    // TagString holds the type list the next search uses. It starts as the default list, is reset
    // on every opening and is rewritten from the ticks when the options callout closes.
    Switch2->setProperty("TagString", Maps::DefaultPlaceTypeList());

    Button17 = Make<TButton>(PanelGMaps, QStringLiteral("Button17"));
    Button17->setText(QStringLiteral("Apply"));
    Button17->setGeometry(500, 490, 120, 32);
    connect(Button17, &QPushButton::clicked, this, [this] { Button17Click(); });

    // A new preview whenever what the map shows changes.
    connect(Switch1, &QCheckBox::toggled, this, [this] { Button16Click(); });
    connect(ComboBox18, &QComboBox::activated, this, [this] { Button16Click(); });
    connect(SpinBox1, &QSpinBox::valueChanged, this, [this] { Button16Click(); });

    // The options callout sits over a shade that closes it.
    CalloutShade = Make<TRectangle>(PanelGMaps, QStringLiteral("CalloutShade"));
    CalloutShade->setGeometry(0, 0, kPanelW, kPanelH);
    CalloutShade->setStyleSheet(QStringLiteral("background: rgba(16, 16, 16, 145);"));  // alpha 0x91
    connect(CalloutShade, &TRectangle::clicked, this, [this] { CalloutShadeClick(); });
    CalloutShade->hide();

    CalloutPanel1 = Make<TPanel>(PanelGMaps, QStringLiteral("CalloutPanel1"));
    CalloutPanel1->setAutoFillBackground(true);
    CalloutPanel1->setStyleSheet(QStringLiteral("#CalloutPanel1 { background: #ffffff; border: 1px solid #7a7a7a; border-radius: 6px; }"));
    CalloutPanel1->setGeometry(250, 70, 370, 420);
    CalloutPanel1->hide();

    auto* radiusLabel = Make<TLabel>(CalloutPanel1, QStringLiteral("LabelGMapsRadius"));
    radiusLabel->setText(QStringLiteral("Radius (km)"));
    radiusLabel->setGeometry(12, 10, 150, 26);
    SpinBox7 = new QDoubleSpinBox(CalloutPanel1);
    SpinBox7->setObjectName(QStringLiteral("SpinBox7"));
    SpinBox7->setRange(0.5, 50.0);
    SpinBox7->setSingleStep(0.5);
    SpinBox7->setDecimals(1);
    SpinBox7->setValue(1.0);
    SpinBox7->setGeometry(170, 10, 90, 26);

    auto* wordingLabel = Make<TLabel>(CalloutPanel1, QStringLiteral("LabelGMapsWording"));
    wordingLabel->setText(QStringLiteral("Distance in"));
    wordingLabel->setGeometry(12, 42, 150, 26);
    ComboBox19 = Make<TComboBox>(CalloutPanel1, QStringLiteral("ComboBox19"));
    // ReadNearbyPage gets the index, not the text, of this choice, so the order of the three items
    // matters. Index 1 is the default.
    ComboBox19->addItems({QStringLiteral("minute"), QStringLiteral("metri"), QStringLiteral("kilometri")});
    ComboBox19->setCurrentIndex(1);
    ComboBox19->setGeometry(170, 42, 180, 26);

    GridLayout1 = Make<TLayout>(CalloutPanel1, QStringLiteral("GridLayout1"));
    GridLayout1->setGeometry(12, 78, 346, 330);
    auto* grid = new QGridLayout(GridLayout1);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);

    // The wording items and the switch captions follow the interface language.
    Form->AfterTranslationHooks.append([this] {
        // Runs after each language change: marker and type names are re-read, and so are the three
        // switch captions and the distance items. A caption with no translation keeps its current
        // text, while a distance item falls back to the built-in word.
        ApplyCodeNames();
        const QList<QPair<TSwitch*, const char*>> switches{
            {Switch1, "mapswitch1"}, {Switch3, "mapswitch3"}, {Switch2, "mapswitch2"}};
        for (const auto& s : switches) {
            const QString t = Form->MessageText(QString::fromLatin1(s.second));
            if (!t.isEmpty()) s.first->setText(t);
        }
        const QStringList fallback{QStringLiteral("minute"), QStringLiteral("metri"), QStringLiteral("kilometri")};
        for (int i = 0; i < 3; ++i) {
            // Keys mapdist0, mapdist1 and mapdist2 match the item indices 0, 1 and 2.
            const QString t = Form->MessageText(QStringLiteral("mapdist%1").arg(i));
            ComboBox19->setItemText(i, t.isEmpty() ? fallback.at(i) : t);
        }
    });
}

bool TMapDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only key releases in the address field are handled here; every other event goes to the
    // default filter.
    if (watched == Edit2 && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Button16Click();
            return true;
        }
        if (key == Qt::Key_Escape) {
            // Escape only acts while the panel is shown. It closes through the form's Panel6Click
            // when this panel is the open dialog (tag 4), otherwise directly. The key is consumed
            // either way.
            if (!PanelGMaps->isHidden()) {
                if (Form->DialogTag() == 4) Form->Panel6Click();
                else CloseDialog();
            }
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Installation settings may be read after the window is built (tests load
// their own), so they are taken again before every request.
void TMapDialog::ApplySettings() {
    // An empty setting leaves the field as it was, so a missing key keeps the value set earlier.
    auto take = [](QString& field, const char* key) {
        const QString v = ServiceSetting(QString::fromLatin1(key));
        if (!v.isEmpty()) field = v;
    };
    take(TGMapsThread::Settings.MapsBaseUrl, "maps_base_url");
    take(TGMapsThread::Settings.PlacesBaseUrl, "places_base_url");
    take(TGMapsThread::Settings.IconsUrl, "maps_icons_url");
    take(TGMapsThread::Settings.ApiKey, "maps_api_key");
    const QString delay = ServiceSetting(QStringLiteral("places_page_delay_ms"));
    // toInt gives 0 for text that is not a number, so such a setting turns the next-page wait off.
    if (!delay.isEmpty()) TGMapsThread::Settings.PageTokenDelayMs = delay.toInt();
}

QString TMapDialog::PlaceTypeList() const { return Switch2->property("TagString").toString(); }

void TMapDialog::SpeedButton23Click() {
    // Only users whose dfcountry is "1" get a country. A location "Cluj" gives "Cluj, Romania" for
    // them and "Cluj, " for the others.
    const QString country = Form->CurrentUser.dfcountry == QLatin1String("1") ? QStringLiteral("Romania") : QString();
    auto* edit1 = Form->Ctl<QLineEdit>(QStringLiteral("Edit1"));
    const QString location = edit1 ? edit1->text() : QString();
    Edit2->setText(location + QStringLiteral(", ") + country);

    QWidget* host = PanelGMaps->parentWidget();
    // Centred on the host, clamped at 0 so a small host keeps the panel's top-left corner visible.
    // A 1000x700 host gives (180, 80).
    if (host) PanelGMaps->move(qMax(0, (host->width() - kPanelW) / 2), qMax(0, (host->height() - kPanelH) / 2));
    Form->OpenDialogPanel(PanelGMaps, 4);
    // Each opening starts again from the default types, though the check boxes keep their earlier
    // ticks until the callout is closed again.
    Switch2->setProperty("TagString", Maps::DefaultPlaceTypeList());
    Edit2->setFocus();
    // Without a location there is nothing worth showing yet: the user types the address.
    if (!location.trimmed().isEmpty()) Button16Click();
}

void TMapDialog::Button16Click() {
    // The serial is taken before the empty check, so emptying the field also abandons a preview
    // still under way.
    const int serial = ++PreviewSerial;  // an older preview still under way is abandoned
    AniIndicator1->hide();
    if (Edit2->text().isEmpty()) {
        Form->ShowModalMessage(Form->MessageText(QStringLiteral("maper1")));
        return;
    }
    // Must run before the worker is built, because its constructor reads Settings.MapsBaseUrl.
    ApplySettings();
    AniIndicator1->show();
    auto* t = new TGMapsThread(
        [this, serial](TWorkerThread* w) {
            // An answer overtaken by a newer preview, or arriving after a close, is ignored,
            // leaving the busy bar and the picture to the newer state.
            if (serial == PreviewSerial) DownloadThreadFinished(w);
        },
        Form);
    // The icon sent is the item data (the code), not the possibly translated item text.
    t->StaticMap(Edit2->text(), SpinBox1->text(), ComboBox18->currentData().toString(), Switch1->isChecked());
}

void TMapDialog::DownloadThreadFinished(TWorkerThread* t) {
    AniIndicator1->hide();
    const TRESTResponse& r = t->GetResponse();
    QImage picture;
    // Success needs status 200 and bytes that decode to a non-empty image. The full picture goes
    // to Preview for Apply, and a copy that keeps its aspect is shown in the 600x300 box; a
    // 1320x660 picture shows at 600x300.
    if (r.StatusCode == 200 && picture.loadFromData(r.RawBytes) && !picture.isNull()) {
        Preview = picture;
        Image93->setPixmap(QPixmap::fromImage(
            picture.scaled(kPreviewW, kPreviewH, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        return;
    }
    // A failed preview keeps the picture shown before.
    Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("GETGOOGLEIMGERROR")));
}

void TMapDialog::CloseDialog() {
    ++PreviewSerial;  // a preview that arrives after closing is not shown
    AniIndicator1->hide();
    CalloutPanel1->hide();
    CalloutShade->hide();
    PanelGMaps->hide();
    // With Preview dropped, Apply does nothing until a new preview succeeds.
    Image93->clear();
    Preview = QImage();
}

void TMapDialog::Button17Click() {
    // Without a previewed picture neither the photo nor the places search can start.
    if (Preview.isNull() || Preview.width() <= 0 || Preview.height() <= 0) return;
    const QString address = Edit2->text();
    // Closes the same way Escape does: through the form's shade when this panel is the open
    // dialog, otherwise directly.
    auto closeDialog = [this] {
        if (Form->DialogTag() == 4) Form->Panel6Click();
        else CloseDialog();
    };
    if (Switch3->isChecked()) {
        // With no editor the add counts as failed. When the photo is not added the dialog stays
        // open with a message, yet the places search below still starts if its switch is on.
        const bool added = Form->Editor && Form->Editor->AddImageFromBitmap(Preview, 0);
        if (added) closeDialog();
        else
            Form->ShowModalMessage(textOr(Form, "mapermaximg",
                                          QStringLiteral("Maximul de imagini a fost atins! Stergeti o imagine din "
                                                         "anunt pentru a putea adauga harta.")));
    } else {
        closeDialog();
    }
    // The search may run after the dialog is closed. It uses the address read above and the type
    // list captured now, so later changes in the dialog do not affect it.
    if (Switch2->isChecked()) {
        ApplySettings();
        // Bumping SearchSerial abandons any older search still chaining pages, since each of its
        // callbacks compares against it.
        const int serial = ++SearchSerial;
        Searching = true;
        Form->ShowBusy(Form->MessageText(QStringLiteral("mapernerby")));
        const QString types = PlaceTypeList();
        auto* t = new TGMapsThread(
            [this, serial, types](TWorkerThread* w) {
                if (serial != SearchSerial) return;
                // The type list rides on the worker so that GeocodeThreadFinished uses the list
                // from the search's start, not the list current when the answer comes.
                w->setProperty("types", types);
                GeocodeThreadFinished(w);
            },
            Form);
        t->setProperty("serial", serial);
        t->Geocode(address);
    }
}

void TMapDialog::GeocodeThreadFinished(TWorkerThread* t) {
    const TRESTResponse& r = t->GetResponse();
    // Every failure path calls EndSearch, which clears Searching and the busy notice. An HTTP
    // error here reuses the picture error message.
    if (r.StatusCode != 200) {
        Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("GETGOOGLEIMGERROR")));
        EndSearch();
        return;
    }
    QString lat, lng;
    if (!Maps::GeocodeLocation(r.JSONValue(), lat, lng)) {
        EndSearch();
        Form->ShowTimedMessage(QStringLiteral("default"),
                               textOr(Form, "mapernoloc", QStringLiteral("The address was not found on the map.")), 4);
        return;
    }
    // Falls back to the current list when the worker carries no types property. The first page
    // starts at offset 0 with no token, and the location is "lat,lng", e.g. "44.43,26.10".
    const QString types = t->property("types").isValid() ? t->property("types").toString() : PlaceTypeList();
    StartNearby(lat, lng, 0, QString(), types, lat + QLatin1Char(',') + lng, SearchSerial);
}

void TMapDialog::StartNearby(const QString& lat, const QString& lng, int offset, const QString& token,
                             const QString& types, const QString& location, int serial) {
    // Each page gets a new worker. The serial passed in ties it to its search, so a page finishing
    // after a newer search began is dropped.
    auto* t = new TGMapsThread(
        [this, serial](TWorkerThread* w) {
            if (serial == SearchSerial) NearbyThreadFinished(w);
        },
        Form);
    t->NearbySearch(lat, lng, offset, token, types, location);
}

void TMapDialog::NearbyThreadFinished(TWorkerThread* t) {
    auto* g = static_cast<TGMapsThread*>(t);
    const TRESTResponse& r = t->GetResponse();
    const QJsonDocument doc = r.JSONValue();
    // A 200 answer is read with the worker's origin and earlier-page count, plus the radius and
    // distance wording from the callout and the form's message and plural texts. Any other status
    // is not read at all and ends the search below.
    const Maps::NearbyPage page =
        r.StatusCode == 200
            ? Maps::ReadNearbyPage(doc, g->OriginLat, g->OriginLng, g->PageOffset, SpinBox7->value(),
                                   ComboBox19->currentIndex(), [this](const QString& k) { return Form->MessageText(k); },
                                   QLocale(), [this](const QString& k, qint64 n) { return Form->PluralText(k, n); })
            : Maps::NearbyPage();
    if (r.StatusCode != 200 || !page.Valid) {
        Form->ShowMessageBar(QStringLiteral("alert"), Form->MessageText(QStringLiteral("GETGOOGLEIMGERROR")));
        EndSearch();
        return;
    }
    // Lines are appended as each page arrives, so a failure on a later page keeps the lines
    // already added.
    for (const QString& line : page.Lines) AppendDescriptionLine(line);
    // Another page is asked for only when this one is complete and gave a token. The offset grows
    // by the places listed, e.g. 20 after a first page that listed 20. The coordinates go back as
    // text because the worker keeps them as numbers.
    if (page.Complete && !page.NextPageToken.isEmpty()) {
        StartNearby(Maps::CoordText(g->OriginLat), Maps::CoordText(g->OriginLng), g->PageOffset + page.Listed,
                    page.NextPageToken, g->Types, g->Location, SearchSerial);
        return;
    }
    EndSearch();
    // The count covers all pages: the offset of this page plus the places it listed.
    Form->ShowTimedMessage(QStringLiteral("default"),
                           Maps::FormatCount(Form->PluralText(QStringLiteral("mapernerbylistadded"),
                                                                g->PageOffset + page.Listed),
                                             g->PageOffset + page.Listed),
                           4);
}

void TMapDialog::EndSearch() {
    // Clears the flag SearchRunning reports and hides the busy notice shown by Button17Click.
    Searching = false;
    Form->HideBusy();
}

// Marker styles and place types read as names in the user's language.
void TMapDialog::ApplyCodeNames() {
    // The key is the prefix followed by the code, such as "placetype_" plus a type code. A code
    // with no translated name is shown as the code itself.
    const auto name = [this](const QString& prefix, const QString& code) {
        const QString t = Form->MessageText(prefix + code);
        return t.isEmpty() ? code : t;
    };
    for (int i = 0; i < ComboBox18->count(); ++i)
        ComboBox18->setItemText(i, name(QStringLiteral("mapicon_"), ComboBox18->itemData(i).toString()));
    // TypeBoxes stays empty until the callout is first opened, so the type names are also set when
    // the boxes are made.
    for (TCheckBox* box : TypeBoxes) box->setText(name(QStringLiteral("placetype_"), box->property("code").toString()));
}

void TMapDialog::AppendDescriptionLine(const QString& line) {
    if (auto* memo = Form->Ctl<QPlainTextEdit>(QStringLiteral("Memo2"))) memo->appendPlainText(line);
}

void TMapDialog::SpeedButton29Click() {
    CalloutPanel1->show();
    // The type boxes are made once, on the first opening, all ticked.
    if (TypeBoxes.isEmpty()) {
        auto* grid = static_cast<QGridLayout*>(GridLayout1->layout());
        const QStringList& types = Maps::PlaceTypes();
        // Two columns filled top to bottom, with rows the half rounded up. Seven types give 4
        // rows: boxes 0 to 3 in column 0 and 4 to 6 in column 1.
        const int rows = (int(types.size()) + 1) / 2;
        for (int i = 0; i < types.size(); ++i) {
            auto* box = Make<TCheckBox>(GridLayout1, QStringLiteral("CheckBoxGMapsType%1").arg(i + 1));
            box->setProperty("code", types.at(i));
            box->setChecked(true);
            grid->addWidget(box, i % rows, i / rows);
            TypeBoxes << box;
        }
        ApplyCodeNames();
    }
    // The shade covers the whole panel and sits just below the callout, so a click anywhere
    // outside the callout lands on it and closes the options.
    CalloutShade->setGeometry(0, 0, PanelGMaps->width(), PanelGMaps->height());
    CalloutShade->show();
    CalloutShade->raise();
    CalloutPanel1->raise();
}

// The ticks take effect only here: the list built from the codes and ticks, in box order, becomes
// the type list of the next search.
void TMapDialog::CalloutShadeClick() {
    CalloutPanel1->hide();
    CalloutShade->hide();
    QStringList types;
    QList<bool> ticked;
    for (TCheckBox* box : TypeBoxes) {
        types << box->property("code").toString();
        ticked << box->isChecked();
    }
    Switch2->setProperty("TagString", Maps::PlaceTypeListFromTicks(types, ticked));
}
