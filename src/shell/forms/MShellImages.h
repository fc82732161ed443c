#pragma once

#include <QPixmap>

/// The pictures of the main, About and splash windows, drawn here: the
/// banner, the background and the three pictures of the navigation tree.
namespace tavo::MShellImages {

/// The banner across the top of the main and splash windows.
QPixmap Banner(const QSize& size);
/// The background of the lower area of the main window and of the splash.
QPixmap Background(const QSize& size);
/// The tree's pictures, 13 x 13 pixels: 1 closed folder, 2 open folder,
/// 3 page with lines of text; an empty picture for any other index.
QPixmap TreePicture(int index);
/// The application icon (32 x 32).
QPixmap AppIcon();

}  // namespace tavo::MShellImages
