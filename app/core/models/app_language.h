#pragma once

#include <QList>
#include <QLocale>
#include <QString>

// The closed list of the nine interface and content languages.
class AppLanguage {
public:
    enum Value { chinese, english, russian, french, german, spanish, hindi, japanese, korean };

    constexpr AppLanguage(Value value = chinese) : m_value(value) {}

    constexpr Value value() const { return m_value; }
    constexpr int index() const { return static_cast<int>(m_value); }
    QString code() const;
    QString nativeName() const;
    QString englishName() const;
    QString shortLabel() const;
    QString flagCode() const;
    bool reservedFlag() const { return false; }
    QString speechLocale() const;
    QString voiceLabel() const;

    // The code split at "-": "zh-CN" gives language "zh" and country "CN"; otherwise the whole code is the
    // language and the country is empty.
    QString localeLanguage() const;
    QString localeCountry() const;
    QLocale locale() const;
    // "assets/flags/<flagCode>.png"
    QString flagAsset() const;

    // zh-CN when no code is given, the member with that exact code, en for any other code.
    static AppLanguage fromCode(const QString &code);
    static const QList<AppLanguage> &values();

    friend constexpr bool operator==(AppLanguage a, AppLanguage b) { return a.m_value == b.m_value; }

private:
    Value m_value;
};
