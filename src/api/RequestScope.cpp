/*
 * Each scope owns a generation counter through a shared_ptr. A ticket holds a weak pointer to that
 * counter and the generation it saw, so either bumping the counter or destroying the scope makes
 * the ticket stale.
 */
#include "api/RequestScope.h"

TRequestScope::TRequestScope() : Generation(std::make_shared<unsigned long long>(1)) {}

TRequestTicket TRequestScope::Ticket() const {
    TRequestTicket t;
    t.Marks.append({Generation, *Generation});
    return t;
}

TRequestTicket TRequestScope::Renew() {
    ++*Generation;
    return Ticket();
}

bool TRequestTicket::Current() const {
    for (const Mark& m : Marks) {
        const std::shared_ptr<unsigned long long> g = m.scope.lock();
        if (!g || *g != m.generation) return false;
    }
    return true;
}

TRequestTicket TRequestTicket::operator&(const TRequestTicket& other) const {
    TRequestTicket t = *this;
    t.Marks.append(other.Marks);
    return t;
}

void TRequestScope::End() { ++*Generation; }
