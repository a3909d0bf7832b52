#pragma once

#include <QUrl>

class QWidget;

// A network video with ready-made playback controls. The widget is owned by `parent`.
class VideoPlayer {
public:
    virtual ~VideoPlayer() = default;
    virtual QWidget *createView(const QUrl &url, QWidget *parent) = 0;
};
