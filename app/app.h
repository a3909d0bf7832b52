#pragma once

#include <QWidget>

// The root view of the application.
class TidraNewsApp : public QWidget {
    Q_OBJECT

public:
    explicit TidraNewsApp(QWidget *parent = nullptr);
};
