/*
 * Declares the factories that fill the command table and the helpers that turn a failed service
 * call into a message and an exit code, whether the call threw or returned an unsuccessful
 * response.
 */
#pragma once

#include "Command.h"

#include "data/api/ApiError.h"
#include "data/api/ApiResponse.h"

#include <exception>

namespace pivra::cli {

Command loginCommand();
Command logoutCommand();
Command projectsCommand();
Command galleriesCommand();
Command uploadCommand();
Command resumeCommand();
Command watchCommand();
Command selectionsCommand();
Command findCopyCommand();
Command downloadSelectedCommand();

// Prints why a service call failed; gives NotSignedIn for a refused sign-in, ServiceError
// otherwise.
int reportServiceFailure(const QString &what, const std::optional<ApiError> &error,
                         const QString &message);
int reportServiceFailure(const QString &what, const std::exception &failure);

// Takes a response that came back without success or without data. The error's own message is the
// fallback text, and "no data" stands in when there is no error object either.
template <class T> int reportServiceFailure(const QString &what, const ApiResponse<T> &response)
{
    return reportServiceFailure(
        what, response.error,
        response.messageOr(response.error ? response.error->message() : QStringLiteral("no data")));
}

} // namespace pivra::cli
