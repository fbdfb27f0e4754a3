#include "support/scope_guards.h"

void DeleteGuards(GuardList& guards) noexcept {
    for (CGuardBase* guard : guards) delete guard;
    guards.clear();
    guards.shrink_to_fit();
}
