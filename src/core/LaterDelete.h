#pragma once

#include <QObject>

#include <memory>

namespace pivra {

// Owns a QObject that Qt may still be using when the owner goes away: a network manager whose
// reply is inside abort() when the awaiting coroutine resumes and ends, a job that is still
// emitting its last signal. The object is deleted from the event loop, never on the spot.
struct LaterDelete
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

template <typename T> using LaterDeleted = std::unique_ptr<T, LaterDelete>;

} // namespace pivra
