#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// One advertisement: either read from the backend for a language, or one of the built-in ones (which carry no
// image address and no slot, so no impression or click is ever reported for them). Immutable.
class AdCreative {
public:
    struct Fields {
        QString creativeId;
        QString sponsor;
        QString headline;
        QString description;
        // Packaged picture that stands for the image: the image's last path segment, "default-cover.png" when
        // it has none.
        QString imageAsset;
        QString cta;
        QString targetUrl;
        // Code of the language the advertisement was fetched (or written) for.
        QString language;
        // Absolute image address, or "".
        QString image;
        // Placement name reported back with events; "" for the built-in advertisements.
        QString slot;
    };

    explicit AdCreative(Fields fields) : m(std::move(fields)) {}

    const QString &creativeId() const { return m.creativeId; }
    const QString &sponsor() const { return m.sponsor; }
    const QString &headline() const { return m.headline; }
    const QString &description() const { return m.description; }
    const QString &imageAsset() const { return m.imageAsset; }
    const QString &cta() const { return m.cta; }
    const QString &targetUrl() const { return m.targetUrl; }
    const QString &language() const { return m.language; }
    const QString &image() const { return m.image; }
    const QString &slot() const { return m.slot; }

    // "assets/images/<imageAsset>", or the default cover when no packaged picture has that name (the name
    // comes from a backend address, so it is never used as a path unchecked).
    QString imagePath() const;

    // One element of the backend's advertisement list, read for the language `languageCode`; `root` is the
    // backend's base address (for images given as "/path"). Nothing when the id or the headline is empty.
    static std::optional<AdCreative> fromJson(const QJsonObject &object, const QString &root,
                                              const QString &languageCode);

    friend bool operator==(const AdCreative &a, const AdCreative &b)
    {
        return a.m.creativeId == b.m.creativeId && a.m.sponsor == b.m.sponsor && a.m.headline == b.m.headline &&
               a.m.description == b.m.description && a.m.imageAsset == b.m.imageAsset && a.m.cta == b.m.cta &&
               a.m.targetUrl == b.m.targetUrl && a.m.language == b.m.language && a.m.image == b.m.image &&
               a.m.slot == b.m.slot;
    }

private:
    Fields m;
};
