// The runner registers every native plugin once, in a fixed order, and each one lands in the registry.

#include "../../runner/plugin_registration.h"
#include "core/platform/platform_registry.h"
#include "core/platform/plugin_names.h"

#include <QTest>

class PluginRegistrationTest : public QObject {
    Q_OBJECT

private slots:
    void registersInOrder()
    {
        PlatformRegistry registry;
        RegisterAppPlugins(registry);
        // A plugin that is not built on this platform is simply absent; the others keep their order.
        const QStringList expectedOrder{
            pluginnames::kAudioPlayer, pluginnames::kFileSelector, pluginnames::kCloudCore,
            pluginnames::kSecureStorage, pluginnames::kPasskeys,   pluginnames::kUrlLauncher,
            pluginnames::kVideoPlayer,
        };
        QStringList registered = registry.registrationOrder();
        QStringList expectedPresent;
        for (const QString &name : expectedOrder) {
            if (registered.contains(name))
                expectedPresent.append(name);
        }
        QCOMPARE(registered, expectedPresent);
        QCOMPARE(registered.removeDuplicates(), 0);
        QVERIFY(registered.size() >= 7);
        QCOMPARE(registered.last(), QString::fromLatin1(pluginnames::kVideoPlayer));

        QVERIFY(registry.createAudioPlayer() != nullptr);
        QVERIFY(registry.fileSelector() != nullptr);
        QVERIFY(registry.cloudCore() != nullptr);
        QVERIFY(registry.secureStorage() != nullptr);
        QVERIFY(registry.passkeys() != nullptr);
        QVERIFY(registry.urlLauncher() != nullptr);
        QVERIFY(registry.videoPlayer() != nullptr);
    }
};

QTEST_MAIN(PluginRegistrationTest)
#include "tst_plugin_registration.moc"
