#pragma once

#include <QByteArray>
#include <QString>

// The audio of one synthesis, as the speech service returned it (or as the speech-audio cache kept it).
struct TtsAudio {
    QByteArray bytes;
    QString mimeType = QStringLiteral("audio/mpeg");
    // The backend served it from its own cache (or it came from ours).
    bool cached = false;
};
