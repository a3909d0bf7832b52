/*
 * Reads the interface texts from JSON files into hash tables once per process and answers lookups
 * from them. load opens one file per language code and stores its four sections under that code,
 * then reads the action labels from a file of their own. lookup probes the sections in a fixed
 * order and hands out pointers into them, which hold only while the L10nTables object lives
 * unchanged.
 */
#include "l10n_tables.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcL10n, "tidranews.l10n")

namespace {

QJsonObject readObject(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcL10n) << "cannot open" << path;
        return {};
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // A valid JSON array parses without an error, so the object test is needed as well.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qCWarning(lcL10n) << "cannot read" << path << error.errorString();
        return {};
    }
    return doc.object();
}

L10nTables::Row toRow(const QJsonObject &object) {
    L10nTables::Row row;
    row.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        // A value that is not a string is left out; stored as empty text it would count as a hit
        // and stop lookup from falling back.
        if (it.value().isString())
            row.insert(it.key(), it.value().toString());
    }
    return row;
}

void takeSection(const QJsonObject &file, const QString &name, const QString &code,
                 L10nTables::Section &into) {
    const QJsonValue value = file.value(name);
    if (value.isObject())
        into.insert(code, toRow(value.toObject()));
}

const QString *probe(const L10nTables::Section &section, const QString &code, const QString &key) {
    // A missing row is a miss like a missing key.
    const auto row = section.constFind(code);
    if (row == section.constEnd())
        return nullptr;
    const auto entry = row->constFind(key);
    // Points at the text stored in the table, not at a copy; the const access keeps the hash from
    // detaching.
    return entry == row->constEnd() ? nullptr : &*entry;
}

} // namespace

const QString *L10nTables::lookup(const QString &code, const QString &key) const {
    static const QString english = QStringLiteral("en");
    // The first hit wins, so a key present in both extra and main shows the text from extra.
    for (const Section *section : {&extra, &screen, &edition, &main}) {
        if (const QString *text = probe(*section, code, key))
            return text;
    }
    // The English fallback asks main before extra, the reverse of the loop above, and does not
    // consult screen or edition.
    if (const QString *text = probe(main, english, key))
        return text;
    return probe(extra, english, key);
}

const QStringList &L10nTables::languageCodes() {
    static const QStringList codes{
        QStringLiteral("en"), QStringLiteral("zh-CN"), QStringLiteral("ru"), QStringLiteral("fr"),
        QStringLiteral("de"), QStringLiteral("es"),    QStringLiteral("ar"), QStringLiteral("hi"),
        QStringLiteral("ja"), QStringLiteral("ko"),
    };
    return codes;
}

L10nTables L10nTables::load(const QString &root) {
    L10nTables tables;
    for (const QString &code : languageCodes()) {
        const QJsonObject file = readObject(root + u'/' + code + QStringLiteral(".json"));
        takeSection(file, QStringLiteral("main"), code, tables.main);
        takeSection(file, QStringLiteral("extra"), code, tables.extra);
        takeSection(file, QStringLiteral("screen"), code, tables.screen);
        takeSection(file, QStringLiteral("edition"), code, tables.edition);
    }
    const QJsonObject labels = readObject(root + QStringLiteral("/action_labels.json"));
    // Nested the other way round from the sections: the label key is outside and the language code
    // inside. An entry that is not an object becomes an empty row.
    for (auto it = labels.begin(); it != labels.end(); ++it)
        tables.actionLabels.insert(it.key(), toRow(it.value().toObject()));
    return tables;
}

const L10nTables &L10nTables::instance() {
    // The language guarantees that this initialisation runs once, even when several threads make
    // the first call together.
    static const L10nTables tables = load();
    return tables;
}
