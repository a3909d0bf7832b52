#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

// The native save-file dialog.
class FileSelector {
public:
    virtual ~FileSelector() = default;
    // The chosen path, or nothing when the reader cancelled.
    virtual QCoro::Task<std::optional<QString>> getSaveLocation(QString suggestedName,
                                                                QStringList extensions) = 0;
};
