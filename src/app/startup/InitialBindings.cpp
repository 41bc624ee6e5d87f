#include "app/startup/InitialBindings.h"

#include "app/kit/Notifier.h"
#include "core/Registry.h"

namespace pivra {

void InitialBindings::dependencies()
{
    auto &registry = ServiceRegistry::instance();
    // Notices and the busy overlay, for screens and long-lived work alike.
    registry.put<UserNotifier>(std::make_unique<Notifier>(Notifier::Durations()), {}, true);
}

} // namespace pivra
