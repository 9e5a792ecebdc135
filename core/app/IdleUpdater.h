#pragma once
// The shared idle updater: windows register an update handler (their action states, title and status
// bar), and the handlers run when the event loop has nothing else to do, at most once per interval. A
// burst of events therefore costs one update after it, and a busy loop none until it quietens.
//
// One updater per application (idleUpdater()); it lives on the user-interface thread. A registration is
// tied to its owner object: when the owner is destroyed, its handler goes with it.

#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

namespace zelicon {

class IdleUpdater : public QObject {
public:
    static constexpr int kIntervalMs = 100;

    explicit IdleUpdater(QObject *parent = nullptr);

    // Runs `handler` at every idle moment while `owner` lives. Registering the same owner again adds a
    // second handler.
    void add(QObject *owner, std::function<void()> handler);
    void remove(QObject *owner);
    // Runs every handler now (a window that must show its state at once, and tests).
    void updateNow();
    // Asks for an update at the next idle moment (after work that came without user input).
    void schedule();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Registration {
        QObject *owner;
        std::function<void()> handler;
    };
    std::vector<Registration> m_handlers;
    QTimer m_timer; // single shot: armed after an event, fires once the queue has run dry
    bool m_running = false;
};

// The application's updater, made on first use.
IdleUpdater &idleUpdater();

} // namespace zelicon
