#include "ui/program_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares a function of the global namespace.
static void InitResourcesOnce() { Q_INIT_RESOURCE(resources); }

namespace kv {
void InitProgramResources() {
    static const bool done = (InitResourcesOnce(), true);
    (void)done;
}
}  // namespace kv
