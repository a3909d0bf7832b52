#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The interface texts as compiled into the program, by section, language code and key.
// A row (one language of one section) that no file provides is simply absent.
struct L10nTables {
    using Row = QHash<QString, QString>;
    using Section = QHash<QString, Row>; // language code -> row

    Section main;
    Section extra;
    Section screen;
    Section edition;
    QHash<QString, Row> actionLabels; // key -> (language code -> text)

    // The text that language `code` shows for `key`: its own extra, screen, edition and
    // main rows first, then the English main and extra rows; nullptr when none holds it.
    const QString *lookup(const QString &code, const QString &key) const;

    // The ten language codes that the tables carry; "ar" is among them although no
    // interface language selects it.
    static const QStringList &languageCodes();

    // Reads every table from the resources under `root` (":/l10n/tables" in the program).
    // Never fails: a missing or broken file leaves its rows empty and logs a warning.
    static L10nTables load(const QString &root = QStringLiteral(":/l10n/tables"));

    // The tables of this process, read at the first call and shared afterwards.
    static const L10nTables &instance();
};
