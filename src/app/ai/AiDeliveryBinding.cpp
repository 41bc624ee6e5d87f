#include "app/ai/AiDeliveryBinding.h"

#include "app/ai/AiDeliveryController.h"
#include "data/ai/AiRepository.h"

namespace pivra {

void AiDeliveryBinding::dependencies(const RouteEntry &)
{
    auto &registry = ServiceRegistry::instance();
    // Opened from the workspace, whose controller holds the project and its folders.
    ManageProjectController *workspace = registry.isRegistered<ManageProjectController>()
                                             ? registry.find<ManageProjectController>()
                                             : nullptr;
    registry.put<AiDeliveryController>(
        std::make_unique<AiDeliveryController>(workspace, AiRepository::to()));
}

} // namespace pivra
