/*
 * Runs registered handlers shortly after an event that may change what they show. The first
 * registration puts an event filter on the application; the chosen events arm the single-shot
 * timer, whose timeout calls updateNow. Removing the last handler stops the timer and takes the
 * filter off.
 */
#include "IdleUpdater.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

namespace zelicon {

IdleUpdater::IdleUpdater(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &IdleUpdater::updateNow);
}

void IdleUpdater::add(QObject *owner, std::function<void()> handler)
{
    m_handlers.push_back({owner, std::move(handler)});
    // The owner is already being destroyed here, so remove only compares its pointer and does not
    // use the object.
    connect(owner, &QObject::destroyed, this, [this, owner] { remove(owner); });
    if (m_handlers.size() == 1 && QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    m_timer.start();
}

void IdleUpdater::remove(QObject *owner)
{
    std::erase_if(m_handlers, [owner](const Registration &r) { return r.owner == owner; });
    if (m_handlers.empty()) {
        m_timer.stop();
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
    }
}

void IdleUpdater::updateNow()
{
    if (m_running)
        return;
    m_running = true;
    // A handler may register or remove windows: run over a copy.
    const std::vector<Registration> handlers = m_handlers;
    for (const Registration &r : handlers) {
        // An earlier handler of this run may have removed this owner, and its copied handler must
        // then not be called.
        if (std::any_of(m_handlers.begin(), m_handlers.end(), [&](const Registration &h) { return h.owner == r.owner; }))
            r.handler();
    }
    m_running = false;
}

bool IdleUpdater::eventFilter(QObject *watched, QEvent *event)
{
    // User input and hand-overs change what the actions should show; timers and the updater's own work do
    // not, or the loop would never go idle.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::FocusIn:
    case QEvent::WindowActivate:
    case QEvent::Show:
    case QEvent::Drop:
    case QEvent::ModifiedChange:
    case QEvent::SockAct:
        schedule();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void IdleUpdater::schedule()
{
    // A running timer is not restarted: events at 0, 30 and 80 ms give one update at about 100 ms,
    // so steady input cannot keep putting it off.
    if (!m_running && !m_timer.isActive())
        m_timer.start();
}

IdleUpdater &idleUpdater()
{
    // The application becomes the parent and deletes the updater, so the first call has to come
    // after the application is made.
    static IdleUpdater *updater = new IdleUpdater(QCoreApplication::instance());
    return *updater;
}

} // namespace zelicon
