#pragma once
// A dialog hook for widget tests: it records every request and answers from scripted queues, so a window
// that asks the user something runs offscreen without a person. Install it with zelicon::ScopedDialogHook.
// When a queue runs dry the hook gives the default button and cancels file, folder, colour and text
// boxes. `onMessage` runs when a box would be shown (to look at the windows at that moment).

#include "core/ui/DialogHook.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

namespace zelicon::test {

class ScriptedDialogHook final : public DialogHook {
public:
    struct FolderRequest {
        QString caption;
        QString folder;
    };

    std::vector<MessageRequest> messages;
    std::vector<FileRequest> fileRequests;
    std::vector<FolderRequest> folderRequests;
    std::vector<QColor> colourRequests;
    std::vector<TextRequest> textRequests;

    std::deque<DialogButton> buttonAnswers;
    std::deque<FileAnswer> fileAnswers;
    std::deque<std::optional<QString>> folderAnswers;
    std::deque<std::optional<QColor>> colourAnswers;
    std::deque<std::optional<QString>> textAnswers;
    std::function<void(const MessageRequest &)> onMessage;

    // The texts of the messages shown, in order.
    std::vector<QString> messageTexts() const
    {
        std::vector<QString> texts;
        for (const MessageRequest &request : messages)
            texts.push_back(request.text);
        return texts;
    }
    // Whether every message shown was of `kind`.
    bool allMessagesOf(MessageKind kind) const
    {
        return std::all_of(messages.begin(), messages.end(),
                           [kind](const MessageRequest &request) { return request.kind == kind; });
    }

    DialogButton message(QWidget *, const MessageRequest &request) override
    {
        messages.push_back(request);
        if (onMessage)
            onMessage(request);
        return next(buttonAnswers, request.defaultButton);
    }
    FileAnswer chooseFiles(QWidget *, const FileRequest &request) override
    {
        fileRequests.push_back(request);
        return next(fileAnswers, FileAnswer{{}, request.filterIndex});
    }
    std::optional<QString> chooseFolder(QWidget *, const QString &caption, const QString &folder) override
    {
        folderRequests.push_back({caption, folder});
        return next(folderAnswers, std::optional<QString>());
    }
    std::optional<QColor> chooseColour(QWidget *, const QString &, const QColor &initial) override
    {
        colourRequests.push_back(initial);
        return next(colourAnswers, std::optional<QColor>());
    }
    std::optional<QString> askText(QWidget *, const TextRequest &request) override
    {
        textRequests.push_back(request);
        return next(textAnswers, std::optional<QString>());
    }

private:
    template <typename T> static T next(std::deque<T> &queue, T fallback)
    {
        if (queue.empty())
            return fallback;
        T answer = std::move(queue.front());
        queue.pop_front();
        return answer;
    }
};

} // namespace zelicon::test
