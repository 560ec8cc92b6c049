#include "editor/EditDesc.h"

#include <QEvent>
#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>

namespace {
constexpr int kTitleGap = 190;   // the title stands this far left of the edit
constexpr int kTitleWidth = 180; // and is never wider, so it ends before the edit
constexpr int kTitleHeight = 27;
constexpr int kDescHeight = 20;
constexpr int kDescCharWidth = 9;
} // namespace

// The two labels are siblings of the edit, not children: they stand outside
// the edit's rectangle and a child would be clipped away.
TEditDesc::TEditDesc(QWidget* parent, const QString& name) : QLineEdit(parent) {
    setObjectName(name);

    TitleLabel = new QLabel(parent);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    TitleLabel->setProperty("StyleLookup", QStringLiteral("Label11Style1"));
    TitleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    TitleLabel->setFixedHeight(kTitleHeight);

    DescLabel = new QLabel(parent);
    DescLabel->setObjectName(QStringLiteral("DescLabel"));
    DescLabel->setProperty("StyleLookup", QStringLiteral("Label28Style1"));
    DescLabel->setStyleSheet(QStringLiteral("color: #6b6b6b; font-size: 11px;"));
    DescLabel->setFixedHeight(kDescHeight);
    DescEffect = new QGraphicsOpacityEffect(DescLabel);
    DescEffect->setOpacity(0.0);
    DescLabel->setGraphicsEffect(DescEffect);

    FadeAnimation = new QPropertyAnimation(DescEffect, "opacity", this);
    FadeAnimation->setStartValue(0.0);
    FadeAnimation->setEndValue(1.0);
    FadeAnimation->setDuration(400);

    PlaceLabels();
}

TEditDesc::~TEditDesc() {
    // The labels belong to the parent; take them along when the edit goes.
    FadeAnimation->stop();
    delete TitleLabel.data();
    delete DescLabel.data();
}

QString TEditDesc::Title() const { return TitleLabel->text(); }

void TEditDesc::SetTitle(const QString& t) {
    TitleLabel->setText(t);
    // The label sizes itself to its text; a title longer than the room on the
    // left of the edit wraps onto a second line instead of running into it.
    TitleLabel->setWordWrap(false);
    TitleLabel->setMinimumSize(0, 0);
    TitleLabel->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QSize natural = TitleLabel->sizeHint();
    if (natural.width() <= kTitleWidth) {
        TitleLabel->setFixedSize(natural.width(), kTitleHeight);
    } else {
        TitleLabel->setWordWrap(true);
        TitleLabel->setFixedSize(kTitleWidth, qMax(kTitleHeight, TitleLabel->heightForWidth(kTitleWidth)));
    }
    PlaceLabels();
}

void TEditDesc::AddToColumn(QBoxLayout* column) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(TitleRoom, 0, 0, 22);
    row->addWidget(this, 1);
    column->addLayout(row);
}

QString TEditDesc::Desc() const { return DescLabel->text(); }

void TEditDesc::SetDesc(const QString& d) {
    DescLabel->setText(d);
    DescLabel->setFixedWidth(d.isEmpty() ? qMax(1, width()) : int(d.size()) * kDescCharWidth);
    PlaceLabels();
}

double TEditDesc::DescOpacity() const { return DescEffect->opacity(); }

void TEditDesc::EditEnter() {
    FadeAnimation->stop();
    FadeAnimation->setDirection(QAbstractAnimation::Forward);
    FadeAnimation->setStartValue(0.0);
    FadeAnimation->setEndValue(1.0);
    // continue from wherever a running fade left the label
    FadeAnimation->setCurrentTime(int(DescEffect->opacity() * FadeAnimation->duration()));
    FadeAnimation->start();
}

void TEditDesc::EditExit() {
    FadeAnimation->stop();
    FadeAnimation->setDirection(QAbstractAnimation::Backward);
    FadeAnimation->setCurrentTime(int(DescEffect->opacity() * FadeAnimation->duration()));
    FadeAnimation->start();
}

void TEditDesc::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    EditEnter();
}

void TEditDesc::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    EditExit();
}

void TEditDesc::moveEvent(QMoveEvent* e) {
    QLineEdit::moveEvent(e);
    PlaceLabels();
}

void TEditDesc::resizeEvent(QResizeEvent* e) {
    QLineEdit::resizeEvent(e);
    PlaceLabels();
}

void TEditDesc::SetTitleShown(bool shown) {
    ShowTitle = shown;
    TitleLabel->setVisible(shown && isVisible());
}

void TEditDesc::showEvent(QShowEvent* e) {
    QLineEdit::showEvent(e);
    TitleLabel->setVisible(ShowTitle);
    DescLabel->show();
    PlaceLabels();
}

void TEditDesc::hideEvent(QHideEvent* e) {
    QLineEdit::hideEvent(e);
    TitleLabel->hide();
    DescLabel->hide();
}

void TEditDesc::changeEvent(QEvent* e) {
    QLineEdit::changeEvent(e);
    if (e->type() == QEvent::ParentChange) {
        TitleLabel->setParent(parentWidget());
        DescLabel->setParent(parentWidget());
        if (isVisible()) {
            TitleLabel->setVisible(ShowTitle);
            DescLabel->show();
        }
        PlaceLabels();
    }
}

void TEditDesc::PlaceLabels() {
    if (!TitleLabel || !DescLabel) return;
    const QRect g = geometry();
    TitleLabel->move(g.x() - kTitleGap, g.y() + (g.height() - TitleLabel->height()) / 2);
    if (DescLabel->text().isEmpty()) DescLabel->setFixedWidth(qMax(1, g.width()));
    else DescLabel->setFixedWidth(int(DescLabel->text().size()) * kDescCharWidth);
    DescLabel->move(g.x() + 4, g.y() + g.height() + 8);
    TitleLabel->raise();
}
