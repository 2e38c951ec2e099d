#ifndef KORDANE_VIEWS_DOWNLOADFORMS_H
#define KORDANE_VIEWS_DOWNLOADFORMS_H

// Registers the per-device forms of the download screen and its rows,
// "downloads.ui" and "downloaditem.ui". They are built into this static
// library, where the linker would drop them unless something refers to them.
void initDownloadForms();

#endif
