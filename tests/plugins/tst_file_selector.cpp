/*
 * Runs DesktopFileSelector against a real Qt dialog, with a timer standing in for the user. Each
 * test arms answerDialog first and then awaits getSaveLocation; the timer finds the modal dialog
 * and accepts or rejects it, which lets the awaited task finish.
 */
#include "file_selector/file_selector_plugin.h"

#include "support/await_task.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

namespace {

// Answers the save dialog once it is up, as a reader would: types `name` (none: keeps the suggestion) and
// saves, or cancels.
void answerDialog(const QString &name, bool save)
{
    // Owned by the application because this function returns before the dialog exists.
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name, save] {
        // Null until a file dialog is the active modal widget; the next tick, 20 ms later, looks
        // again.
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        poll->deleteLater();
        if (!save) {
            dialog->reject();
            return;
        }
        // The object name of the name field inside Qt's own widget dialog.
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit != nullptr);
        if (!name.isEmpty())
            edit->setText(name);
        // Queued, so the dialog closes after this handler has returned; invoking by name also
        // reaches accept, which QFileDialog declares protected.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    poll->start(20);
}

} // namespace

class FileSelectorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void theSavedNameCarriesTheExtension_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("typed without the extension") << "article" << "article.pdf";
        QTest::newRow("typed with it") << "article.pdf" << "article.pdf";
        QTest::newRow("the suggested name kept") << "" << "TidraNews-en-42.pdf";
    }

    void theSavedNameCarriesTheExtension()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        DesktopFileSelector selector;
        // Must come before the call below: once the dialog is up, nothing else would answer it.
        answerDialog(typed, true);
        const auto outcome =
            awaitTask(selector.getSaveLocation(QStringLiteral("TidraNews-en-42.pdf"), {QStringLiteral("pdf")}));
        QVERIFY(outcome.succeeded());
        QVERIFY(outcome.value->has_value());
        // Two optionals are unwrapped, the task's result and the chosen path. Only the file name
        // is compared, so the folder does not matter: typing "article" must end in "article.pdf".
        QCOMPARE(QFileInfo(**outcome.value).fileName(), saved);
    }

    void cancellingGivesNothing()
    {
        DesktopFileSelector selector;
        answerDialog(QString(), false);
        const auto outcome =
            awaitTask(selector.getSaveLocation(QStringLiteral("TidraNews-en-42.pdf"), {QStringLiteral("pdf")}));
        QVERIFY(outcome.succeeded());
        // Cancelling is a successful task with an empty location, not an error.
        QVERIFY(!outcome.value->has_value());
    }
};

QTEST_MAIN(FileSelectorTest)
#include "tst_file_selector.moc"
