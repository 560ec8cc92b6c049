/*
 * Builds and runs the ad editor on tab 5. The constructor lays out the controls at fixed design
 * coordinates and builds the floating optional-fields panel. It then creates the photo intake
 * queue, the templates and the draft keeper, and hooks the page into the window's clear, discard,
 * close, translation, drop and message-bar machinery. All visible text comes from
 * Form->MessageText and is set again after every translation by ApplyTexts. Unsaved work is found
 * by comparing a joined signature of the fields with the one taken at MarkClean, plus a count of
 * the person's photo changes. ClearEditorPage empties everything and takes a new clean signature.
 */
#include "editor/EditorPage.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QTimer>

#include "account/AccountPages.h"
#include "app/Unit1.h"
#include "editor/DraftKeeper.h"
#include "editor/EditDesc.h"
#include "editor/EditorCore.h"
#include "editor/EditorTemplates.h"
#include "editor/PhotoIntakeQueue.h"
#include "editor/VertScrollBox1.h"
#include "editor/VertScrollBox2.h"

namespace {
constexpr int kFieldX = 200;   // edits start here; their titles stand 190 to the left
constexpr int kFieldW = 470;

// Sets the geometry and hands back the same typed pointer, so a control can be created, placed and
// stored in one expression.
template <class T>
T* Place(T* w, int x, int y, int wd, int h) {
    w->setGeometry(x, y, wd, h);
    return w;
}
} // namespace

// BuildPage must come before BuildOptionalsPanel: the panel's hint animation reads SpeedButton24's
// position, and that button is created in BuildPage.
TEditorPage::TEditorPage(TForm1* form) : QObject(form), Form(form) {
    BuildPage();
    BuildOptionalsPanel();
    Intake = new TPhotoIntakeQueue(this);
    Templates = new TEditorTemplates(this, Form);

    // Any "addp" hook already registered is captured by value and run first, so this registration
    // adds to another part's clearing instead of replacing it.
    Form->ClearPageHooks[QStringLiteral("addp")] = [this, prev = Form->ClearPageHooks.value(QStringLiteral("addp"))] {
        if (prev) prev();
        ClearEditorPage();
    };
    // "Clear fields" while a stored ad is open: the ad stays as the service
    // has it and the page starts a new one, as an emptied new-ad page does.
    Form->ClearPageHooks[QStringLiteral("modp")] = [this] {
        Form->ClearPage(QStringLiteral("addp"));
        Form->ShowPage(QStringLiteral("addp"));
        // Runs after the clear and the page switch, so the caption and the duplicate button follow
        // the plug id as it stands once the page has been emptied.
        SetButton4Caption();
    };
    // Closing dialog 3 hides the optional-fields panel, which is parented to the window rather
    // than to page 5.
    Form->DialogCloseHooks[3] = [this] {
        PanelAdditionals->hide();
        return true;
    };
    Form->AfterTranslationHooks.append([this] { ApplyTexts(); });

    // Files dropped anywhere on the window go to the strip.
    Form->setAcceptDrops(true);
    // The watcher is installed on the application object, so it sees the drag events of every
    // widget under the mouse rather than only those sent to the window.
    DropWatcher = MakeDropWatcher();
    qApp->installEventFilter(DropWatcher);

    // Leaving the ad (closing the window, "Clear fields") asks first when it holds unsaved work.
    // "Clear fields" throws the ad away, its draft too; closing the window
    // keeps it as a draft when drafts are kept, so nothing need be asked then.
    Drafts = new TDraftKeeper(this, Form);
    // Both page keys share one guard: after the person agrees, DiscardOnNextClear makes the clear
    // that follows drop the draft as well.
    for (const char* key : {"addp", "modp"})
        Form->DiscardGuards[QLatin1String(key)] = [this] {
            if (!ConfirmDiscard()) return false;
            Drafts->DiscardOnNextClear();
            return true;
        };
    Form->CloseGuards.append([this] {
        // Closing goes through silently only when there is unsaved work, drafts are kept and the
        // flush succeeded. Otherwise ConfirmDiscard decides, and it returns true at once when
        // nothing is unsaved.
        if (HasUnsavedWork() && Drafts->Active() && Drafts->FlushNow()) return true;
        return ConfirmDiscard();
    });
    // Each photo change made by the person bumps the counter that HasUnsavedWork reads; MarkClean
    // sets it back to zero.
    VertScrollBox21->OnUserChange = [this] { ++UserPhotoChanges; };
    // A removed photo can be put back from the message bar until its message
    // times out, the strip changes otherwise or the person leaves the page.
    PhotoUndoTimer = new QTimer(this);
    PhotoUndoTimer->setSingleShot(true);
    // When the single-shot timer runs out, EndUndo closes the chance to put the removed photo
    // back.
    connect(PhotoUndoTimer, &QTimer::timeout, this, [this] { VertScrollBox21->EndUndo(); });
    VertScrollBox21->OnUndoableRemove = [this] { OfferPhotoUndo(); };
    Form->BarActions[QStringLiteral("undophoto")] = [this] { UndoPhotoRemoval(); };
    // Switching to any tab other than page 5 also ends the undo chance, even if the timer is still
    // running.
    connect(Form->TabControl1, &QStackedWidget::currentChanged, this, [this] {
        if (Form->TabControl1->currentWidget() != Form->Page(5)) VertScrollBox21->EndUndo();
    });
    // Taken after all defaults are set, so a freshly built page counts as having no unsaved work.
    MarkClean();

    ConnectSideMenu();
    // The side menu may be built after this page; try again once the window is up.
    QTimer::singleShot(0, this, [this] { ConnectSideMenu(); });
    ApplyTexts();
}

TEditorPage::~TEditorPage() {
    // The watcher is a child of this object and is destroyed only after this body, so the filter
    // is taken off the application first. The qApp check covers the case where the application
    // object is already gone.
    if (qApp && DropWatcher) qApp->removeEventFilter(DropWatcher);
}

void TEditorPage::ConnectSideMenu() {
    // Ctl can come back null while the side menu is not built yet; nothing is connected then.
    if (auto* m = Form->Ctl<QAbstractButton>(QStringLiteral("MMenu1")))
        connect(m, &QAbstractButton::clicked, this, &TEditorPage::MMenu1Click, Qt::UniqueConnection);
}

void TEditorPage::BuildPage() {
    QWidget* page = Form->Page(5);

    RadioButton1 = Place(Make<TRadioButton>(page, QStringLiteral("RadioButton1")), kFieldX, 8, 110, 26);
    RadioButton2 = Place(Make<TRadioButton>(page, QStringLiteral("RadioButton2")), kFieldX + 120, 8, 110, 26);
    RadioButton3 = Place(Make<TRadioButton>(page, QStringLiteral("RadioButton3")), kFieldX + 240, 8, 110, 26);
    // The first ad type is the default; ClearEditorPage checks it again.
    RadioButton1->setChecked(true);
    // Beside the ad type: the templates menu; above the titles: a copy of the ad open for modifying.
    SpeedButtonTemplates = Place(Make<TSpeedButton>(page, QStringLiteral("SpeedButtonTemplates")), 560, 6, 108, 30);
    SpeedButtonDuplicate = Place(Make<TSpeedButton>(page, QStringLiteral("SpeedButtonDuplicate")), 10, 6, 170, 30);
    for (TSpeedButton* b : {SpeedButtonTemplates, SpeedButtonDuplicate}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid #c6cfdd; border-radius: 5px; padding: 2px 8px;"
                                        " color: #2d5f8f; background: transparent; }"
                                        "QToolButton:hover { background: #e3eef6; }"));
    }
    // Hidden at start; SetButton4Caption shows it only while a plug with a nonzero id is open.
    SpeedButtonDuplicate->hide();

    CEdit5 = Place(new TEditDesc(page, QStringLiteral("CEdit5")), kFieldX, 42, kFieldW, 30);
    LabelMemo2 = Place(Make<TLabel>(page, QStringLiteral("LabelMemo2")), 10, 96, 180, 27);
    Memo2 = Place(Make<TMemo>(page, QStringLiteral("Memo2")), kFieldX, 96, kFieldW, 120);

    CEdit6 = Place(new TEditDesc(page, QStringLiteral("CEdit6")), kFieldX, 232, 130, 30);
    CEdit6->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    ComboBox1 = Place(Make<TComboBox>(page, QStringLiteral("ComboBox1")), kFieldX + 140, 232, 80, 30);
    ComboBox1->addItems({QStringLiteral("RON"), QStringLiteral("EUR"), QStringLiteral("USD")});
    ComboBox1->setCurrentIndex(0);
    ComboBox14 = Place(Make<TComboBox>(page, QStringLiteral("ComboBox14")), kFieldX + 230, 232, 240, 30);
    // Three empty entries. ApplyTexts fills them from the keys "pricetype0" to "pricetype2" and
    // falls back to the digits 0 to 2.
    for (int i = 0; i < 3; ++i) ComboBox14->addItem(QString());
    ComboBox14->setCurrentIndex(0);

    LabelCategory = Place(Make<TLabel>(page, QStringLiteral("LabelCategory")), 10, 289, 180, 27);
    ComboBox2 = Place(Make<TComboBox>(page, QStringLiteral("ComboBox2")), kFieldX, 288, 230, 30);
    ComboBox3 = Place(Make<TComboBox>(page, QStringLiteral("ComboBox3")), kFieldX + 240, 288, 230, 30);
    // Hidden at start; ClearEditorPage empties it and hides it again.
    ComboBox3->hide();
    SpeedButton24 = Place(Make<TSpeedButton>(page, QStringLiteral("SpeedButton24")), kFieldX + 480, 288, 30, 30);
    SpeedButton24->setText(QStringLiteral("+"));
    SpeedButton24->hide();
    Label55 = Place(Make<TLabel>(page, QStringLiteral("Label55")), kFieldX, 320, kFieldW, 18);
    Label55->setStyleSheet(QStringLiteral("color: #6b6b6b; font-size: 11px;"));
    // The opacity effect starts at 0, so the hint takes its place but stays invisible until
    // StartFade fades it in on hover.
    Label55->setGraphicsEffect(new QGraphicsOpacityEffect(Label55));
    static_cast<QGraphicsOpacityEffect*>(Label55->graphicsEffect())->setOpacity(0);

    Edit1 = Place(new TEditDesc(page, QStringLiteral("Edit1")), kFieldX, 344, 300, 30);
    // Starts as an empty string, so reading the property yields a QString even before any location
    // is chosen.
    Edit1->setProperty("TagString", QString());
    AniIndicator2 = Place(new TBusySpinner(page), kFieldX + 306, 344, 30, 30);
    AniIndicator2->setObjectName(QStringLiteral("AniIndicator2"));
    static_cast<TBusySpinner*>(AniIndicator2)->Stop();
    CEdit7 = Place(new TEditDesc(page, QStringLiteral("CEdit7")), kFieldX, 400, 130, 30);

    CEdit8 = Place(new TEditDesc(page, QStringLiteral("CEdit8")), kFieldX, 456, kFieldW, 30);
    CEdit9 = Place(new TEditDesc(page, QStringLiteral("CEdit9")), kFieldX, 512, kFieldW, 30);
    CEdit10 = Place(new TEditDesc(page, QStringLiteral("CEdit10")), kFieldX, 568, kFieldW, 30);

    CheckBox10 = Place(Make<TCheckBox>(page, QStringLiteral("CheckBox10")), kFieldX, 626, 290, 26);
    CheckBox10->setChecked(true);
    CEdit24 = Place(new TEditDesc(page, QStringLiteral("CEdit24")), kFieldX + 300, 624, 170, 30);
    CEdit24->SetTitleShown(false);  // its title is shown inside it: no room on its left
    Label124 = Place(Make<TLabel>(page, QStringLiteral("Label124")), kFieldX, 654, kFieldW, 18);
    Label124->setStyleSheet(QStringLiteral("color: #6b6b6b; font-size: 11px;"));
    Label124->setGraphicsEffect(new QGraphicsOpacityEffect(Label124));
    static_cast<QGraphicsOpacityEffect*>(Label124->graphicsEffect())->setOpacity(0);
    Button4 = Place(Make<TButton>(page, QStringLiteral("Button4")), 715, 620, 275, 40);
    Button4->setDefault(false);

    // The suggestion list floats over the fields under the location edit.
    ListBox1 = Place(Make<TListBox>(page, QStringLiteral("ListBox1")), kFieldX, 376, 200, 150);
    ListBox1->hide();

    // Photo strip on the right, with its add button above it.
    Image45 = Place(Make<TImage>(page, QStringLiteral("Image45")), 715, 8, 275, 34);
    Image45->setAlignment(Qt::AlignCenter);
    Image45->setStyleSheet(QStringLiteral("border: 1px dashed #2d7fd3; color: #2d7fd3; border-radius: 4px;"));
    connect(Image45, &TImage::clicked, this, &TEditorPage::Image45Click);
    VertScrollBox21 = new TVertScrollBox2(page, QStringLiteral("VertScrollBox21"));
    VertScrollBox21->setGeometry(715, 48, Strip::StripWidth, 560);

    // The drop zone: a layer over the whole window that never takes the mouse.
    DropTarget1 = Make<TLayout>(Form, QStringLiteral("DropTarget1"));
    DropTarget1->setAttribute(Qt::WA_TransparentForMouseEvents);
    DropTarget1->setGeometry(0, 0, TForm1::DesignWidth, TForm1::DesignHeight);
    auto* dropText = Make<TLabel>(DropTarget1, QStringLiteral("LabelDropZone"));
    dropText->setText(QStringLiteral("Drop your photos here"));
    dropText->setAlignment(Qt::AlignCenter);
    dropText->setGeometry(DropTarget1->rect());
    dropText->setStyleSheet(QStringLiteral("background: rgba(45,127,211,60); border: 3px dashed #2d7fd3; color: #1b4f86;"
                                           " font-size: 28px; font-weight: bold;"));
    // Fully transparent and hidden; DropTarget1DragEnter shows it and animates the opacity up.
    auto* dropFx = new QGraphicsOpacityEffect(DropTarget1);
    dropFx->setOpacity(0);
    DropTarget1->setGraphicsEffect(dropFx);
    DropTarget1->hide();

    // Signals to handlers.
    connect(Button4, &QPushButton::clicked, this, &TEditorPage::Button4Click);
    connect(SpeedButtonDuplicate, &QToolButton::clicked, this, &TEditorPage::SpeedButtonDuplicateClick);
    connect(CheckBox10, &QCheckBox::toggled, this, [this] { CheckBox10Change(); });
    connect(ComboBox2, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { ComboBox2Change(); });
    connect(ComboBox3, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { ComboBox3Change(); });
    connect(SpeedButton24, &QToolButton::clicked, this, &TEditorPage::SpeedButton24Click);
    // itemClicked gives the item, which is turned into its row number for ListBox1Click.
    connect(ListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) { ListBox1Click(ListBox1->row(it)); });
    // This object's eventFilter receives the key releases of the location edit and the enter and
    // leave events of the controls that have hint labels.
    Edit1->installEventFilter(this);
    for (QWidget* w : {static_cast<QWidget*>(ComboBox2), static_cast<QWidget*>(ComboBox3),
                       static_cast<QWidget*>(CheckBox10)})
        w->installEventFilter(this);
    // Called once by hand, because the box was checked before the toggled signal was connected.
    // This makes CEdit24 visible and sets the first caption.
    CheckBox10Change();
}

void TEditorPage::BuildOptionalsPanel() {
    // Parented to the window, not to page 5, so the panel floats over everything at 160,90 with a
    // size of 700 x 520.
    PanelAdditionals = Make<TPanel>(Form, QStringLiteral("PanelAdditionals"));
    PanelAdditionals->setGeometry(160, 90, 700, 520);
    PanelAdditionals->setAutoFillBackground(true);
    PanelAdditionals->setStyleSheet(QStringLiteral("#PanelAdditionals { background: white; border: 1px solid #c8ccd0;"
                                                   " border-radius: 6px; }"));
    auto* title = Make<TLabel>(PanelAdditionals, QStringLiteral("LabelAdditionals"));
    title->setGeometry(16, 10, 600, 28);
    title->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold;"));
    VertScrollBox1 = new TVertScrollBox1(PanelAdditionals, QStringLiteral("VertScrollBox1"));
    VertScrollBox1->setGeometry(16, 44, 668, 420);
    auto* close = Make<TButton>(PanelAdditionals, QStringLiteral("ButtonAdditionalsOk"));
    close->setGeometry(560, 472, 124, 34);
    connect(close, &QPushButton::clicked, this, [this] { Form->Panel6Click(); });
    PanelAdditionals->hide();

    // Hint of the form button: its caption nudges left and back.
    SpeedButton24Hint = new QPropertyAnimation(SpeedButton24, "pos", this);
    SpeedButton24Hint->setDuration(400);
    const QPoint p = SpeedButton24->pos();
    SpeedButton24Hint->setKeyValueAt(0, p);
    SpeedButton24Hint->setKeyValueAt(0.5, p + QPoint(-9, 0));
    SpeedButton24Hint->setKeyValueAt(1, p);
}

void TEditorPage::ApplyTexts() {
    auto t = [this](const char* k) { return Form->MessageText(QLatin1String(k)); };
    // A missing translation leaves the text key itself visible rather than an empty item.
    auto orKey = [](const QString& text, const QString& fallback) { return text.isEmpty() ? fallback : text; };
    InitCategorySelector();
    for (int i = 0; i < ComboBox3->count(); ++i) {
        // Each subcategory item holds its text key under role UserRole + 1. Items are relabelled
        // in place, so the current selection is kept.
        const QString key = ComboBox3->itemData(i, Qt::UserRole + 1).toString();
        ComboBox3->setItemText(i, orKey(Form->MessageText(key), key));
    }
    for (int i = 0; i < 3; ++i)
        ComboBox14->setItemText(i, orKey(Form->MessageText(QStringLiteral("pricetype%1").arg(i)), QString::number(i)));
    // The caption is set again unless the button already has both a text and a picture.
    if (Image45->text().isEmpty() || Image45->pixmap().isNull())
        Image45->setText(orKey(t("addimages"), QStringLiteral("+")));
    if (auto* l = Form->Ctl<QLabel>(QStringLiteral("LabelAdditionals"))) l->setText(t("addoptionals"));
    SpeedButton24->setToolTip(t("addoptionals"));
    // The hints are set here, after the component texts, so no other control's
    // text of the same designer name can end up in them.
    Label55->setText(t("addphintcat"));
    Label124->setText(t("addphintpost"));
    if (auto* b = Form->Ctl<QPushButton>(QStringLiteral("ButtonAdditionalsOk"))) b->setText(orKey(t("addoptok"), QStringLiteral("OK")));
    // CEdit24's title is hidden, so its title is shown as the placeholder instead.
    CEdit24->setPlaceholderText(CEdit24->Title());
    // The save caption depends on the language, so it is set again here as well.
    SetButton4Caption();
}

void TEditorPage::InitCategorySelector() {
    const int keep = ComboBox2->currentIndex();
    // Signals are blocked, so relabelling or rebuilding the list does not run ComboBox2Change. The
    // index taken beforehand is put back at the end, so -1 on an emptied page stays -1.
    const QSignalBlocker block(ComboBox2);
    // The items are rebuilt only when their count is not 17. Item c - 1 holds category number c as
    // data: category 5 is at index 4.
    if (ComboBox2->count() != Categories::Count) {
        ComboBox2->clear();
        for (int c = 1; c <= Categories::Count; ++c) ComboBox2->addItem(QString(), c);
    }
    for (int c = 1; c <= Categories::Count; ++c) {
        const QString text = Form->MessageText(Categories::CategoryKey(c));
        ComboBox2->setItemText(c - 1, text.isEmpty() ? Categories::CategoryKey(c) : text);
    }
    ComboBox2->setCurrentIndex(keep);
}

void TEditorPage::SetButton4Caption() {
    // Four caption keys. With id 0 and the box checked the key is "addpp"; with a nonzero id and
    // the box unchecked it is "addpm".
    const bool modify = Form->CurrentPlug.id != 0;
    const bool post = CheckBox10->isChecked();
    Button4->setText(Form->MessageText(modify ? (post ? QStringLiteral("addpmp") : QStringLiteral("addpm"))
                                              : (post ? QStringLiteral("addpp") : QStringLiteral("addp"))));
    SpeedButtonDuplicate->setVisible(modify);
}

void TEditorPage::CheckBox10Change() {
    CEdit24->setVisible(CheckBox10->isChecked());
    SetButton4Caption();
}

void TEditorPage::ClearEditorPage() {
    // What was asked for the plug on the page no longer belongs anywhere.
    AdScope.End();
    // A save waits while FormPending is set, so it is lowered here: no form asked for the old ad
    // will be taken any more.
    FormPending = false;
    static_cast<TBusySpinner*>(AniIndicator2)->Stop();
    for (TEditDesc* e : {CEdit5, CEdit6, CEdit8, CEdit9, CEdit10, Edit1, CEdit7}) e->clear();
    Memo2->clear();
    ListBox1->clear();
    ListBox1->hide();
    {
        // The blockers keep the change handlers of both combo boxes from running while they are
        // emptied and category is set to -1 (nothing chosen).
        const QSignalBlocker b2(ComboBox2), b3(ComboBox3);
        ComboBox3->clear();
        ComboBox3->hide();
        ComboBox2->setCurrentIndex(-1);
    }
    ComboBox14->setCurrentIndex(0);
    RadioButton1->setChecked(true);
    VertScrollBox1->ResetAllChildren();
    Intake->CancelAll();
    VertScrollBox21->RemoveAllImages();
    Form->CurrentPlug.Clear();
    CEdit5->setFocus(Qt::OtherFocusReason);
    // Comes after CurrentPlug is cleared, because the caption and the duplicate button depend on
    // its id.
    SetButton4Caption();
    // Taken after every field is emptied, so the empty page is the new reference state for unsaved
    // work.
    MarkClean();
    // Drafts is checked because the clear hook is registered in the constructor before the draft
    // keeper is created.
    if (Drafts) Drafts->PageCleared();
    // A page emptied for a new ad starts from the default template.
    if (!FillingFromPlug) Templates->ApplyDefault();
}

QString TEditorPage::FieldsSignature() const {
    QStringList parts;
    for (const TEditDesc* e : {CEdit5, CEdit6, CEdit7, CEdit8, CEdit9, CEdit10, Edit1}) parts << e->text();
    parts << Memo2->toPlainText() << QString::number(ComboBox2->currentIndex())
          << QString::number(ComboBox3->currentIndex()) << QString::number(VertScrollBox21->ImageCount);
    // Joined with the unit separator 0x1F, so text cannot shift from one field to the next: "ab"
    // and "" give a different signature from "a" and "b". The category and subcategory indices and
    // the photo count are part of it.
    return parts.join(QChar(0x1f));
}

void TEditorPage::MarkClean() {
    CleanFields = FieldsSignature();
    UserPhotoChanges = 0;
}

// Any counted photo change, or any difference from the signature taken at MarkClean, counts as
// unsaved work.
bool TEditorPage::HasUnsavedWork() const { return UserPhotoChanges > 0 || FieldsSignature() != CleanFields; }

bool TEditorPage::ConfirmDiscard() {
    if (!HasUnsavedWork()) return true;
    // Only asks when something would be lost, and returns the person's answer.
    return Form->AskConfirmation(Form->MessageText(QStringLiteral("ASKDISCARDAD")), TForm1::Ask::Destructive);
}

void TEditorPage::StartFade(QWidget* label, bool in) {
    auto* fx = qobject_cast<QGraphicsOpacityEffect*>(label->graphicsEffect());
    if (!fx) return;
    // Any earlier fade on this label is deleted first, so quick enter and leave events never leave
    // two animations setting the same opacity. A finished fade has already deleted itself, so
    // findChild then returns null and the delete does nothing.
    auto* old = label->findChild<QPropertyAnimation*>(QStringLiteral("HintFade"));
    delete old;
    // Fading out is immediate: the opacity drops to 0 without animation.
    if (!in) {
        fx->setOpacity(0);
        return;
    }
    // Fading in runs from 0 to 1 over 400 ms. The animation is named so the next call can find it,
    // and it deletes itself when it stops.
    auto* a = new QPropertyAnimation(fx, "opacity", label);
    a->setObjectName(QStringLiteral("HintFade"));
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    a->setDuration(400);
    a->start(QAbstractAnimation::DeleteWhenStopped);
}
