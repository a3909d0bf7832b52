#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// The platform's secret store (Secret Service, the Windows credential store). Values never reach a plain file.
class SecureStorage {
public:
    enum class Status { Ok, NotFound, Unavailable, Failed };
    struct ReadResult {
        Status status = Status::Failed;
        QString value;
    };

    virtual ~SecureStorage() = default;
    virtual QCoro::Task<ReadResult> read(QString key) = 0;
    virtual QCoro::Task<Status> write(QString key, QString value) = 0;
    // Removing a key that is not there is a success.
    virtual QCoro::Task<Status> remove(QString key) = 0;
};
