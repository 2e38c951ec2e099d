#ifndef KORDANE_WIDGETS_FONTSTANDINS_H
#define KORDANE_WIDGETS_FONTSTANDINS_H

#include <QString>
#include <QStringList>

// The phone's own fonts live in a folder beside the program that may be
// absent. Without it, pages and the phone's labels take a free family that
// the set-up installs, chosen by family name.
namespace FontStandIns {

// The families the phone's forms and labels name.
QStringList phoneFamilies();
// Whether the phone's font folder is beside the program.
bool phoneFontsPresent();
// The first installed of the free families that stand in for the phone's
// ("Noto Sans", then "DejaVu Sans"); "" when neither is installed.
QString standInFamily();
// Without the phone's fonts, lets every phone family resolve to the stand-in.
// Safe to call more than once.
void install();

} // namespace FontStandIns

#endif
