#pragma once

#include <QCoro/QCoroTask>
#include <QUrl>

// Opens a web address in the reader's browser.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // False when the address was refused or nothing could open it.
    virtual QCoro::Task<bool> launch(QUrl url) = 0;
};
