/*
 * One file-wide pointer, not owned, holds the registered controller; a dying controller clears it
 * unless another one has already taken its place.
 */
#include "runtime/ViewControllerInterface.h"

namespace {

ViewControllerInterface *gCurrentController = nullptr;

} // namespace

ViewControllerInterface::~ViewControllerInterface()
{
    if (gCurrentController == this)
        gCurrentController = nullptr;
}

ViewControllerInterface *ViewControllerInterface::current()
{
    return gCurrentController;
}

void ViewControllerInterface::setCurrent(ViewControllerInterface *controller)
{
    gCurrentController = controller;
}
