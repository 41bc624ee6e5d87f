#pragma once

#include "data/api/Http.h"

#include <QCoro/QCoroTask>
#include <QNetworkReply>

#include <chrono>

namespace pivra {

struct HttpTimeouts
{
    std::chrono::milliseconds connect = std::chrono::seconds(30);
    std::chrono::milliseconds receive = std::chrono::seconds(60);
};

// Waits for one reply with the connect and receive time-outs, and turns it into an HttpReply
// (any status) or throws TransportError when no answer arrived. Takes ownership of `reply`.
QCoro::Task<HttpReply> awaitReply(QNetworkReply *reply, HttpRequest request, HttpTimeouts timeouts);

// Maps Qt's network error of a reply without an HTTP status to the failure kinds.
TransportError::Kind transportKind(QNetworkReply::NetworkError error);

} // namespace pivra
