#pragma once

#include "app/navigation/Route.h"

#include <QVariantMap>

namespace pivra {

// The gallery route: the upload queue service (kept if it runs already), then the screen's
// controller, built when the screen first asks for it.
class ManageGalleryBinding
{
public:
    static void dependencies(const RouteEntry &entry);
};

// The full-screen viewer's page: the list it browses and the image it starts on, from the
// route argument {"images": list model, "index": row}.
class FullScreenImageViewerRoute
{
public:
    static QVariantMap screenProperties(const RouteEntry &entry);
};

} // namespace pivra
