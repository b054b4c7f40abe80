#pragma once
// The pictures of the toolbar buttons: the style's own images, the ones built into Qt Widgets,
// added by name. Asking the style for them looks each one up in the desktop's icon theme first,
// which costs the first toolbar some 10 ms at every start (the theme's index read and searched,
// the image plugins loaded) and makes the buttons look different from one desktop to another.

#include <QIcon>
#include <QStyle>

namespace zt7 {

// The picture of a toolbar button, as the style draws it where no icon theme supplies one; a
// picture the table does not know is asked of the application's style.
QIcon toolbar_icon(QStyle::StandardPixmap picture);

} // namespace zt7
