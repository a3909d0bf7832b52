#include "app.h"
#include "core/platform/app_entry.h"

#include <QBoxLayout>
#include <QWidget>

extern "C" Q_DECL_EXPORT int tidranews_app_main(AppHost *host)
{
    if (host == nullptr || host->window == nullptr || host->registry == nullptr)
        return 1;
    QWidget *window = host->window;
    auto *layout = qobject_cast<QBoxLayout *>(window->layout());
    if (layout == nullptr) {
        delete window->layout();
        layout = new QVBoxLayout(window);
    }
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new TidraNewsApp(window));
    return 0;
}
