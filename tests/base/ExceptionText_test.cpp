/*
 * Checks that any thrown value can be turned into text inside a catch-all handler, including one
 * that is no exception object.
 */
#include "base/ExceptionText.h"

#include "TestSupport.h"

#include <functional>
#include <stdexcept>
#include <vector>

using namespace zelicon;

TEST(ExceptionText, NamesWhatWasThrown)
{
    struct Case {
        const char *fault;
        std::function<void()> raise;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a standard exception's text lost", [] { throw std::runtime_error("the disk is gone"); }, "the disk is gone"},
        {"a derived exception's text lost", [] { throw std::out_of_range("index 9 of 3"); }, "index 9 of 3"},
        {"a thrown value of no exception type escaping", [] { throw 42; }, "an exception of no known type"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        std::string text;
        try {
            c.raise();
        } catch (...) {
            // No exception is passed in: the function works on the one being handled, so it has to
            // be called inside the catch block.
            text = currentExceptionText();
        }
        EXPECT_EQ(text, c.expected);
    }
}
