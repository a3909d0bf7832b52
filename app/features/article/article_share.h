#pragma once

// How the article screen hands an article to the world outside the program: the share sheet (copy the
// public link, open the source page), saving it as a PDF where the reader chooses, and printing it.
// Each call returns at once; the work runs through AppState::detach. Notices go to the foot of the
// window of `context`, and only while `context` is still shown.

#include "core/models/app_language.h"
#include "core/models/news_article.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class AppState;
class QWidget;

// A bottom sheet with the article's public link, "Copy link" and "View original".
void shareArticle(QWidget *context, AppState &state, const NewsArticle &article);
// The article's source page in the browser (http and https only, through the URL launcher).
void openArticleSource(QWidget *context, AppState &state, const NewsArticle &article);
// Builds the PDF, asks where to save it and writes it exactly there.
void exportArticlePdf(QWidget *context, AppState &state, const NewsArticle &article);
// Builds the PDF into a new file (0600) of a private folder of the temporary folder and hands it to the
// printer; without one the PDF is opened for printing by hand. The file is deleted once the printer has taken
// it, where that can be known, and otherwise by removeLeftoverPrintFiles() at the next start.
void printArticle(QWidget *context, AppState &state, const NewsArticle &article);
// Deletes the print files an earlier run left behind.
void removeLeftoverPrintFiles();
// The suggested file name, without extension, from the title in `language`. Never holds a path
// separator, "..", a control character or a character that file systems refuse.
QString articlePdfFileName(const NewsArticle &article, AppLanguage language);

// The labels and notices of the print and PDF actions, which have their own table: keys "print",
// "exportPdf", "pdfExported", "pdfError", "printError". A code or key without a text gives the English one.
QString articleActionLabel(AppLanguage language, const QString &key);
QString articleActionLabel(const QString &languageCode, const QString &key);

// One program run without a shell; or, with `shellVerb` set, the file `program` handed to that verb of the
// Windows shell ("print", "open"), which starts the handler registered for the file's type.
struct ShareCommand {
    QString program;
    QStringList arguments;
    QString shellVerb;
    friend bool operator==(const ShareCommand &, const ShareCommand &) = default;
};

// Where export and printing take their document and how printing reaches the system. The defaults are
// the application's; tests replace parts of articleShareEnvironment() and put it back afterwards.
struct ArticleShareEnvironment {
    std::function<QCoro::Task<QByteArray>(NewsArticle, AppLanguage)> buildPdf;
    // Empty: the system's temporary folder.
    QString tempFolder;
    // Microseconds since 1970-01-01 UTC, for the print file's name.
    std::function<qint64()> nowMicros;
    // The command that prints the file at the path, or nothing when there is no printer. The path is in
    // the system's own form (backslashes on Windows).
    std::function<std::optional<ShareCommand>(const QString &path)> printCommand;
    // The command that opens the file at the path in its default application, or nothing.
    std::function<std::optional<ShareCommand>(const QString &path)> openCommand;
    // Runs a command and gives its exit code (-1 when it could not start; for a shell verb 0 once the
    // handler has the file, else the system's error code); raises std::runtime_error when it is still
    // running after the limit (a process is killed then).
    std::function<QCoro::Task<int>(ShareCommand, std::chrono::milliseconds)> runCommand;
    std::chrono::milliseconds commandTimeLimit{20000};

    static ArticleShareEnvironment defaults();
};
ArticleShareEnvironment &articleShareEnvironment();
