#pragma once
// The fixture of the browser window's tests on the real web engine: a fresh window, shown and active, over
// an empty address history, a scratch folder, and loads that wait for the page with a generous ceiling. Engine
// answers come when they come: every wait is for an event, never for a fixed time.

#include "netpick/fIconBrow.h"

#include "TestSupport.h"
#include "WidgetTest.h"

#include "core/config/uConf.h"

#include <QApplication>
#include <QSignalSpy>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>

namespace zelicon::test {

// The ceiling of every wait for the engine: a loaded machine may be slow, a broken one never answers.
constexpr int kEngineCeilingMs = 120000;

class BrowserWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Config().SetInt("ImportWeb", "HistURLCount", 0);
        m_window = std::make_unique<netpick::TfrmIconBrow>();
        m_window->resize(1000, 700);
        m_window->show();
        // Shortcuts reach the active window only.
        m_window->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == m_window.get(); }, kEngineCeilingMs));
    }
    void TearDown() override
    {
        // The engine does not survive its page going while it prints, and a preview's print may still run
        // after the preview closed (the program's window waits for it when closed).
        waitUntil([&] { return !m_window || !m_window->isPrinting(); }, kEngineCeilingMs);
        m_window.reset();
    }

    netpick::TfrmIconBrow &w() { return *m_window; }

    // Navigates and waits for the load's end; whether it ended well.
    bool load(const QUrl &address)
    {
        QSignalSpy loaded(w().ui().WebBrowser1->page(), &QWebEnginePage::loadFinished);
        w().Navigate(address);
        return waitUntil([&] { return !loaded.isEmpty(); }, kEngineCeilingMs) && loaded.front().front().toBool();
    }
    // A local page with `title` and `body`, and its address.
    QUrl localPage(const std::string &name, const std::string &title, const std::string &body = {})
    {
        const std::string path = m_folder.file(name);
        writeFile(path, "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>");
        return QUrl::fromLocalFile(QString::fromStdString(path));
    }
    // What a script in the page answers, waited for.
    QVariant evaluate(const QString &script)
    {
        const auto answer = std::make_shared<std::optional<QVariant>>();
        w().ui().WebBrowser1->page()->runJavaScript(script, [answer](const QVariant &value) { *answer = value; });
        waitUntil([&] { return answer->has_value(); }, kEngineCeilingMs);
        return answer->value_or(QVariant());
    }

    ScratchFolder m_folder;
    std::unique_ptr<netpick::TfrmIconBrow> m_window;
};

} // namespace zelicon::test
