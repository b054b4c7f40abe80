#include "kit/toolbar_icon.h"

#include <QApplication>
#include <QSize>
#include <QString>

#include <initializer_list>

namespace zt7 {

namespace {

struct Picture
{
    QStyle::StandardPixmap picture;
    const char *image; // the file name in Qt's style images, before "-SIZE.png"
    std::initializer_list<int> sizes;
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

} // namespace

QIcon toolbar_icon(QStyle::StandardPixmap picture)
{
    for (const Picture &p : pictures) {
        if (p.picture != picture)
            continue;
        // Each size is read when a button first draws at it.
        QIcon icon;
        for (const int size : p.sizes)
            icon.addFile(QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png")
                             .arg(QLatin1String(p.image))
                             .arg(size),
                         QSize(size, size));
        return icon;
    }
    return QApplication::style()->standardIcon(picture);
}

} // namespace zt7
