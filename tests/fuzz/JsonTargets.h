#pragma once

// What the targets over service answers share: a reply read the way the API client reads one,
// the envelope's consistency, and the record target that every record gets.

#include "FuzzTarget.h"

#include "data/api/ApiResponse.h"
#include "data/api/BasePaginationResponse.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace pivra::fuzz {

// As the API client fills it from the network: JSON is parsed unless the body is blank.
inline HttpReply replyWith(int status, const uint8_t *data, size_t size)
{
    HttpReply reply;
    reply.status = status;
    reply.rawBody = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!reply.rawBody.trimmed().isEmpty()) {
        QJsonParseError error;
        reply.json = QJsonDocument::fromJson(reply.rawBody, &error);
        if (error.error != QJsonParseError::NoError) {
            reply.jsonParseFailed = true;
            reply.jsonParseError = error.errorString();
        }
    }
    return reply;
}

// The envelope answered (it never throws) with success and no error, or with an error and no
// data.
template <class T> void checkAnswer(const ApiResponse<T> &answer)
{
    PIVRA_FUZZ_CHECK(answer.success != answer.error.has_value());
    PIVRA_FUZZ_CHECK(answer.success || !answer.data.has_value());
}

template <class T> void writeBack(const T &record)
{
    if constexpr (requires { record.toJson(); }) {
        (void)record.toJson();
    }
}

// A body decoded as the record and as a page of such records, through the envelope, and what
// was read written back.
template <class T> void fuzzRecord(const uint8_t *data, size_t size)
{
    const HttpReply reply = replyWith(200, data, size);
    const auto one = ApiResponse<T>::getResponse(reply, &T::fromJson);
    checkAnswer(one);
    if (one.data) {
        writeBack(*one.data);
    }
    const auto page =
        ApiResponse<BasePaginationResponse<T>>::getResponse(reply, [](const QJsonObject &json) {
            return BasePaginationResponse<T>::fromJson(json, &T::fromJson);
        });
    checkAnswer(page);
    if (page.data) {
        for (const T &item : page.data->results) {
            writeBack(item);
        }
    }
}

} // namespace pivra::fuzz

// The target of one record type of namespace pivra, named record_<Type>.
#define PIVRA_FUZZ_RECORD(Type)                                                                    \
    PIVRA_FUZZ_TARGET(record_##Type)                                                               \
    {                                                                                              \
        ::pivra::fuzz::fuzzRecord<::pivra::Type>(data, size);                                      \
    }
