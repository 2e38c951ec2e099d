/*
 * Makes the compiled-in download forms available through Qt's resource system.
 */
#include "views/DownloadForms.h"

#include <QtGlobal>

void initDownloadForms()
{
    Q_INIT_RESOURCE(downloadforms);
}
