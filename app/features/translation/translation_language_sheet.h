#pragma once

#include "core/models/translation_records.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class FeedLoadingIndicator;
class OverlayEntry;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

// The sheet's content: the header, the search field and the languages the service offers (the built-in
// list under a warning note when the service cannot be reached). A tap on a row emits picked().
// Rows carry the object name "translationLanguage:<code>".
class TranslationLanguageSheet : public QWidget {
    Q_OBJECT
public:
    explicit TranslationLanguageSheet(AppState &state, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    // The languages as listed now, in order.
    const QList<TranslationLanguage> &shown() const { return m_shown; }
    QLineEdit *searchField() const { return m_search; }

    // Always asks for the whole room the overlay allows, so the sheet keeps its height while it loads
    // and while a search narrows the list.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return false; }
    int heightForWidth(int) const override { return sizeHint().height(); }

signals:
    void picked(const TranslationLanguage &language);
    void closeRequested();

private:
    void load();
    void rebuild();

    AppState &m_state;
    QList<TranslationLanguage> m_languages;
    QList<TranslationLanguage> m_shown;
    bool m_loading = true;
    std::optional<QString> m_error;

    QLineEdit *m_search = nullptr;
    QLabel *m_warning = nullptr;
    FeedLoadingIndicator *m_spinner = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPointer<QWidget> m_list;
};

// Opens the sheet over the window of `context`; `done` gets the picked language, or nothing when the sheet
// closed otherwise. Returns the sheet (nullptr, with `done` called at once, when `context` has no overlay
// host).
OverlayEntry *showTranslationLanguageSheet(QWidget *context, AppState &state,
                                           std::function<void(std::optional<TranslationLanguage>)> done);
