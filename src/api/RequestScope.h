#pragma once
// Ties an answer to the state it was asked for.
//
// A consumer keeps one TRequestScope per state whose answers must not outlive
// it: the plug being edited, the category whose form is asked for, the plug
// shown in the view, the list page's last request, an open dialog. Before a
// request starts, the consumer hands the worker a ticket of the state now
// current (TWorkerThread::BelongsTo). Renewing the scope (a new plug opened,
// the page cleared, a newer request of the same kind, a dialog closed) makes
// every ticket issued before it stale; a worker whose ticket is stale when its
// request ends does not run its completion handler, only its drop handler (to
// delete what it made and stop an indicator).
//
// Tickets of several scopes combine with "&": the answer belongs only while
// all of them are current (a nearby-places search belongs both to its search
// and to the plug being edited). A ticket outliving its scope is stale; a
// default ticket belongs to nothing and is always current.
//
// Scopes and tickets are used on the interface thread only.
#include <QList>
#include <memory>

class TRequestTicket;

class TRequestScope {
public:
    TRequestScope();
    TRequestScope(const TRequestScope&) = delete;
    TRequestScope& operator=(const TRequestScope&) = delete;

    // A ticket of the state now current.
    TRequestTicket Ticket() const;
    // A new state begins; returns its ticket. Every earlier ticket goes stale.
    TRequestTicket Renew();
    // The state ends (same as Renew, for readability where nothing new begins).
    void End();

private:
    std::shared_ptr<unsigned long long> Generation;
};

class TRequestTicket {
public:
    TRequestTicket() = default;
    // True while every scope it was issued by still holds the same state.
    bool Current() const;
    TRequestTicket operator&(const TRequestTicket& other) const;

private:
    friend class TRequestScope;
    struct Mark {
        std::weak_ptr<unsigned long long> scope;
        unsigned long long generation = 0;
    };
    QList<Mark> Marks;
};
