#pragma once

#include <QtGlobal>

/// "Newest result wins" for work that finishes out of order. Each request takes a ticket; when
/// its result comes back, it is applied only if no newer request was made since.
///
/// ```
/// const LatestRequest::Ticket ticket = m_latest.next();
/// // … later, on the owner's thread, with the result:
/// if (!m_latest.isCurrent(ticket))
///     return; // a newer request is on its way
/// show(result);
/// ```
/// A page does not use it by hand: `Page::load()` takes the ticket, brings the result back to the
/// GUI thread and checks it. Use one LatestRequest per kind of result; it belongs to the thread of
/// its owner and is not locked.
class LatestRequest
{
public:
    using Ticket = quint64;

    /// A ticket for a new request; every ticket handed out before it is stale from now on.
    Ticket next() { return ++m_latest; }
    /// True while no request was made after the one holding `ticket`.
    bool isCurrent(Ticket ticket) const { return ticket == m_latest; }
    /// Makes every ticket handed out so far stale without starting a request.
    void invalidate() { ++m_latest; }

private:
    Ticket m_latest = 0;
};
