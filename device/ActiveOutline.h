#ifndef ACTIVEOUTLINE_H
#define ACTIVEOUTLINE_H

#include <QString>

// The outline that marks the page element under the four-way cursor, kept
// in the element's inline style so that the page's own style is untouched.
namespace ActiveOutline {

// The declaration appended to an element's "style" attribute.
QString text();

// style with the outline appended.
QString added(const QString &style);

// style with every copy of the outline taken out, with or without its
// leading semicolon.
QString removed(const QString &style);

} // namespace ActiveOutline

#endif
