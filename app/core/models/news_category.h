#pragma once

#include <QList>
#include <QString>

// The closed list of article categories. The member's name is also its wire name.
class NewsCategory {
public:
    enum Value {
        top,
        world,
        china,
        business,
        tech,
        culture,
        sports,
        travel,
        life,
        health,
        education,
        opinion,
        video,
        politics,
        society,
        special,
        breaking,
    };

    constexpr NewsCategory(Value value = top) : m_value(value) {}

    constexpr Value value() const { return m_value; }
    constexpr int index() const { return static_cast<int>(m_value); }
    QString name() const;
    // Interface-text key of the label ("catTech").
    QString labelKey() const;
    // Material Symbols name (rounded style).
    QString icon() const;
    // The one icon drawn filled rather than outlined.
    bool iconFilled() const { return m_value == video; }

    // The member with that exact name; top for any other text.
    static NewsCategory fromName(const QString &name);
    static const QList<NewsCategory> &values();

    friend constexpr bool operator==(NewsCategory a, NewsCategory b) { return a.m_value == b.m_value; }

private:
    Value m_value;
};
