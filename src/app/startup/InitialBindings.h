#pragma once

namespace pivra {

// The application-wide registrations, made once when the root object is first built and
// before the first route's screen.
class InitialBindings
{
public:
    static void dependencies();
};

} // namespace pivra
