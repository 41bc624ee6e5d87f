#pragma once

#include <QString>

#include <exception>

namespace pivra {

// The text of a failure that stopped a copy or download run, for its closing notice.
inline QString transferFailureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace pivra
