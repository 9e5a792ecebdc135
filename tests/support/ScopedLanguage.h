#pragma once
// Helpers of the capture and options dialog tests: a language in force for one test, and mouse and key
// events sent to a window as the window system would deliver them.

#include "base/AppPaths.h"
#include "core/config/uLanguage.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <filesystem>

#include <memory>
#include <string>

namespace zelicon::test {

// A program folder whose Language folder holds one language file with the given [Strings] lines, selected
// as the current language for the life of the object.
class ScopedLanguage {
public:
    explicit ScopedLanguage(const std::string &strings)
    {
        std::filesystem::create_directories(m_folder.file("Language"));
        writeFile(m_folder.file("Language/test.lan"), "[General]\nLanguageName=Test\n[Strings]\n" + strings);
        AppPaths::setProgramFolderForTesting(m_folder.path());
        m_languages = std::make_unique<TLanguages>("lan");
        m_languages->Select("test.lan");
        setLanguages(m_languages.get());
    }
    ~ScopedLanguage()
    {
        setLanguages(nullptr);
        AppPaths::setProgramFolderForTesting({});
    }
    ScopedLanguage(const ScopedLanguage &) = delete;
    ScopedLanguage &operator=(const ScopedLanguage &) = delete;

private:
    ScratchFolder m_folder;
    std::unique_ptr<TLanguages> m_languages;
};

// A mouse event at a screen position, sent to a window that covers the screen from (0, 0).
inline void sendMouse(QWidget *window, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button)
                                  : type == QEvent::MouseMove      ? Qt::MouseButtons(button)
                                                                   : Qt::MouseButtons(Qt::NoButton);
    QMouseEvent event(type, QPointF(window->mapFromGlobal(at)), QPointF(at),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
}

inline void drag(QWidget *window, QPoint from, QPoint to)
{
    sendMouse(window, QEvent::MouseButtonPress, from);
    sendMouse(window, QEvent::MouseMove, to);
    sendMouse(window, QEvent::MouseButtonRelease, to);
}

inline void sendKey(QWidget *window, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
}

} // namespace zelicon::test
