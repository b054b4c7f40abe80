#include "kit/toolbar_icon.h"

#include <QApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStyleOption>

#include <initializer_list>

namespace zt7 {

namespace {

struct Picture
{
    QStyle::StandardPixmap picture;
    const char *image; // the file name in Qt's style images, before "-SIZE.png"
    // The SIZEs of the files: the side of a picture, the height of a horizontal extension arrow,
    // the width of a vertical one.
    std::initializer_list<int> sizes;
    // The style gives the images' own sizes (the extension arrows, which are not square), not
    // SIZE by SIZE.
    bool imageSizes = false;
};

// The images the style shows for each picture, in the sizes it has them.
const Picture pictures[] = {
    {QStyle::SP_ArrowBack, "left", {16, 32, 128}},
    {QStyle::SP_ArrowForward, "right", {16, 32, 128}},
    {QStyle::SP_ArrowUp, "up", {16, 32, 128}},
    {QStyle::SP_ArrowDown, "down", {16, 32, 128}},
    {QStyle::SP_BrowserReload, "refresh", {24, 32}},
    {QStyle::SP_ComputerIcon, "computer", {16}},
    {QStyle::SP_DialogDiscardButton, "standardbutton-delete", {16, 32, 128}},
    {QStyle::SP_DialogResetButton, "standardbutton-clear", {16, 32, 128}},
    {QStyle::SP_DialogSaveButton, "standardbutton-save", {16, 32, 128}},
    {QStyle::SP_DirIcon, "dirclosed", {16, 32, 128}},
    {QStyle::SP_DriveCDIcon, "cdr", {16, 32, 128}},
    {QStyle::SP_DriveDVDIcon, "dvd", {16, 32, 128}},
    {QStyle::SP_DriveHDIcon, "harddrive", {16}},
    {QStyle::SP_DriveNetIcon, "networkdrive", {16}},
    {QStyle::SP_FileDialogContentsView, "filecontents", {16, 32, 128}},
    {QStyle::SP_FileDialogDetailedView, "viewdetailed", {16, 32, 128}},
    {QStyle::SP_FileDialogListView, "viewlist", {16, 32, 128}},
    {QStyle::SP_FileDialogNewFolder, "newdirectory", {16, 32, 128}},
    {QStyle::SP_FileIcon, "file", {16, 32, 128}},
    {QStyle::SP_MediaPlay, "media-play", {16, 32}},
    {QStyle::SP_MediaSeekForward, "media-seek-forward", {16, 32}},
    {QStyle::SP_MediaStop, "media-stop", {16, 32}},
    {QStyle::SP_MediaVolume, "media-volume", {16}},
    {QStyle::SP_TrashIcon, "trash", {16, 32, 128}},
};

// The images of one picture, each read when a button first draws at a size it is the best for,
// with its format named: QIcon::addFile() would look through the icon engine plugins for one
// that reads PNG first, a few milliseconds at the first toolbar of every start.
class PictureEngine : public QIconEngine
{
public:
    explicit PictureEngine(const Picture &picture) : picture_(picture) {}

    QIconEngine *clone() const override { return new PictureEngine(*this); }
    QString key() const override { return QStringLiteral("zt7.toolbar"); }
    // The sizes the style gives, in every mode.
    QList<QSize> availableSizes(QIcon::Mode = QIcon::Normal, QIcon::State = QIcon::Off) override
    {
        if (picture_.imageSizes)
            return icon().availableSizes();
        QList<QSize> sizes;
        for (const int size : picture_.sizes)
            sizes.append(QSize(size, size));
        return sizes;
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

private:
    // The images as a plain pixmap icon (sizes chosen, disabled forms drawn as the style's),
    // read at the first draw.
    const QIcon &icon()
    {
        if (icon_.isNull()) {
            for (const int size : picture_.sizes) {
                QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png")
                                        .arg(QLatin1String(picture_.image))
                                        .arg(size),
                                    "png");
                reader.setAutoDetectImageFormat(false);
                const QImage image = reader.read();
                if (!image.isNull())
                    icon_.addPixmap(QPixmap::fromImage(image));
            }
        }
        return icon_;
    }

    Picture picture_;
    QIcon icon_;
};

// The arrows of a toolbar's extension button, which every toolbar asks the style for when it is
// built.
const Picture extensionRight = {
    QStyle::SP_ToolBarHorizontalExtensionButton, "toolbar-ext-h", {8, 16, 32}, true};
const Picture extensionLeft = {
    QStyle::SP_ToolBarHorizontalExtensionButton, "toolbar-ext-h-rtl", {8, 16, 32}, true};
const Picture extensionDown = {QStyle::SP_ToolBarVerticalExtensionButton, "toolbar-ext-v", {5, 10, 20}, true};

} // namespace

ToolbarStyle::ToolbarStyle(QStyle *base) : QProxyStyle(base) {}

QIcon ToolbarStyle::standardIcon(StandardPixmap picture, const QStyleOption *option,
                                 const QWidget *widget) const
{
    // Laid out right to left as the common style decides it: by the option, else the program.
    const bool rightToLeft =
        option ? option->direction == Qt::RightToLeft : QGuiApplication::layoutDirection() == Qt::RightToLeft;
    switch (picture) {
    case SP_ToolBarHorizontalExtensionButton:
        return QIcon(new PictureEngine(rightToLeft ? extensionLeft : extensionRight));
    case SP_ToolBarVerticalExtensionButton:
        return QIcon(new PictureEngine(extensionDown));
    default:
        return QProxyStyle::standardIcon(picture, option, widget);
    }
}

QIcon toolbar_icon(QStyle::StandardPixmap picture)
{
    for (const Picture &p : pictures) {
        if (p.picture == picture)
            return QIcon(new PictureEngine(p));
    }
    return QApplication::style()->standardIcon(picture);
}

} // namespace zt7
