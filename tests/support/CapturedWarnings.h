#pragma once
// The warnings Qt's logging receives while the object lives, from any thread; the handler that was
// installed before comes back when it goes. One at a time.

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace zelicon::test {

class CapturedWarnings {
public:
    CapturedWarnings()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&CapturedWarnings::handle);
    }
    ~CapturedWarnings()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    CapturedWarnings(const CapturedWarnings &) = delete;
    CapturedWarnings &operator=(const CapturedWarnings &) = delete;

    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    // The first warning that holds every one of `parts`; empty when none does.
    QString find(const QStringList &parts) const
    {
        for (const QString &line : lines()) {
            bool all = true;
            for (const QString &part : parts)
                all = all && line.contains(part);
            if (all)
                return line;
        }
        return {};
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type != QtWarningMsg && type != QtCriticalMsg)
            return;
        QMutexLocker lock(&s_current->m_mutex);
        s_current->m_lines.push_back(QString::fromUtf8(context.category ? context.category : "") + ": " + text);
    }

    inline static CapturedWarnings *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

} // namespace zelicon::test
