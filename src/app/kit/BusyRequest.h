#pragma once

#include "app/kit/Notifier.h"
#include "core/Logging.h"
#include "data/api/ApiResponse.h"
#include "data/api/Http.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace pivra {

// Waits for a started request behind the busy overlay showing `status`. The overlay goes
// whatever happens; a request that got no answer is logged with `what` and comes back empty, any
// other failure is passed on.
// Touches nothing but the notifier, so its caller may go while the request is out.
template <class T>
QCoro::Task<std::optional<ApiResponse<T>>> awaitBehindOverlay(QCoro::Task<ApiResponse<T>> request,
                                                              QString status, QString what)
{
    Notifier *notifier = Notifier::instance();
    notifier->showOverlay(status);
    std::optional<ApiResponse<T>> response;
    try {
        response = co_await request;
    } catch (const TransportError &e) {
        qCWarning(lcApi).noquote() << "no answer for" << what + u':' << e.message();
    } catch (...) {
        notifier->dismissOverlay();
        throw; // for the caller's error scope
    }
    notifier->dismissOverlay();
    co_return response;
}

} // namespace pivra
