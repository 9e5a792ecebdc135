/*
 * Rethrows the exception being handled and catches it again by type to get its text.
 */
#include "base/ExceptionText.h"

#include <exception>

namespace zelicon {

std::string currentExceptionText()
{
    try {
        throw;
    } catch (const std::exception &raised) {
        return raised.what();
    } catch (...) {
        return "an exception of no known type";
    }
}

} // namespace zelicon
