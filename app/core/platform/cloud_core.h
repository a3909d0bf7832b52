#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// The cloud-services core that push messaging initialises before anything else.
struct CloudOptions {
    QString apiKey;
    QString appId;
    QString projectId;
    QString messagingSenderId;

    bool isComplete() const
    {
        return !apiKey.isEmpty() && !appId.isEmpty() && !projectId.isEmpty() && !messagingSenderId.isEmpty();
    }
};

class CloudCore {
public:
    virtual ~CloudCore() = default;
    // True once the core and the default app are initialised with `options`.
    virtual QCoro::Task<bool> initializeApp(CloudOptions options) = 0;
    virtual bool isInitialized() const = 0;
};
