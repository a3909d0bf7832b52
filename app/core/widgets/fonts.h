#pragma once

#include <QStringList>

// The interface fonts packaged under ":/assets/fonts/": Noto Sans (Latin, Cyrillic, Greek), Noto Sans
// Devanagari, Noto Sans Arabic, the Hangul face and the CJK face (Han and kana).
//
// Registers them with the font database once per process; later calls do nothing and return the same
// list. Off Windows and macOS, whose interface fonts lead the theme's family list, the bundled families
// also become the application font, so text has the same faces and metrics on every machine. Call it
// after the QGuiApplication exists and before the first theme is built.
QStringList registerBundledFonts();

// The families registered by registerBundledFonts(), in the order they are tried; empty before it ran.
QStringList bundledFontFamilies();
