/*
 * Holds one unowned pointer to the current provider; a dying provider clears it only if it is
 * still the registered one.
 */
#include "views/ViewInputProvider.h"

namespace {

ViewInputProvider *gCurrentProvider = nullptr;

} // namespace

ViewInputProvider::~ViewInputProvider()
{
    if (gCurrentProvider == this)
        gCurrentProvider = nullptr;
}

ViewInputProvider *ViewInputProvider::current()
{
    return gCurrentProvider;
}

void ViewInputProvider::setCurrent(ViewInputProvider *provider)
{
    gCurrentProvider = provider;
}
