/*
 * A QTimer owned by this object, itself parented to the form, drives Tick. Each timeout re-checks
 * that the page key is still current and a user is signed in. The stack's tab change stops the
 * timer as soon as another page shows.
 */
#include "app/PageRefresh.h"

#include <QStackedWidget>
#include <QTimer>

#include "app/Unit1.h"

TPageRefresh::TPageRefresh(TForm1* form, const QString& pageKey, std::function<void()> tick)
    : QObject(form), Form(form), Key(pageKey), Tick(std::move(tick)), Timer(new QTimer(this)) {
    connect(Timer, &QTimer::timeout, this, [this] {
        if (!PageShown() || !Form->LoggedIn) {
            Stop();
            return;
        }
        Tick();
    });
    // Another page shown: nothing more to follow until this one opens again.
    connect(Form->TabControl1, &QStackedWidget::currentChanged, this, [this] {
        if (!PageShown()) Stop();
    });
}

bool TPageRefresh::PageShown() const { return Form->CurrentPage == Key; }

void TPageRefresh::Start() { Timer->start(IntervalMs); }

void TPageRefresh::Stop() { Timer->stop(); }

bool TPageRefresh::Running() const { return Timer->isActive(); }
