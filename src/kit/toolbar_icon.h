#pragma once
// The pictures of the toolbar buttons: the style's own images, the ones built into Qt Widgets,
// added by name. Asking the style for them looks each one up in the desktop's icon theme first,
// which costs the first toolbar some 10 ms at every start (the theme's index read and searched,
// the image plugins loaded) and makes the buttons look different from one desktop to another.

#include <QIcon>
#include <QProxyStyle>
#include <QStyle>

namespace zt7 {

// The picture of a toolbar button, as the style draws it where no icon theme supplies one; a
// picture the table does not know is asked of the application's style.
QIcon toolbar_icon(QStyle::StandardPixmap picture);

// The program's style: the default one (or the one chosen with -style), except that the arrows of
// the toolbars' extension buttons are read as toolbar_icon() reads its pictures. The common
// style adds them with QIcon::addFile(), which loads every image format plugin there is (GIF,
// ICO, JPEG ...) to find the one that reads them, some 3 ms at every start for a PNG.
class ToolbarStyle : public QProxyStyle
{
public:
    // Takes ownership of `base`; without one, the style the application would have chosen.
    explicit ToolbarStyle(QStyle *base = nullptr);

    QIcon standardIcon(StandardPixmap picture, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};

} // namespace zt7
