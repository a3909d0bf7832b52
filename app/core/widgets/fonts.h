#pragma once

#include <QStringList>

// The interface fonts packaged under ":/assets/fonts/": Noto Sans (Latin, Cyrillic, Greek), Noto Sans
// Devanagari, Noto Sans Arabic, the Hangul face and the CJK face (Han and kana).
//
// Registers them with the font database once per process; later calls do nothing and return the same
// list. Off Windows and macOS the bundled families also become the application font, so text has the same
// faces and metrics on every machine. On Windows the application font takes interfaceFontFamilies() of the
// system's interface font. Call it after the QGuiApplication exists and before the first theme is built.
QStringList registerBundledFonts();

// The start of the program, where the first frame shows no text: the registration runs on a thread of its
// own while the window is made, and the application font already names the packaged families. Before
// anything lays out or measures text, waitForBundledFonts() must have returned (registerBundledFonts()
// waits too). Where the application font depends on the font database (Windows, macOS) this registers at
// once.
void startBundledFontRegistration();
// Whether a registration started by startBundledFontRegistration() has not been waited for yet.
bool bundledFontsPending();
void waitForBundledFonts();

// The application font's families on a system whose interface font is `systemFamily`: that face when the
// font database really has it, then the theme's system fallbacks, then `bundled`; without such a face the
// bundled families lead. Every script of the interface thus ends at a face that has its glyphs.
QStringList interfaceFontFamilies(const QString &systemFamily, const QStringList &bundled);

// Whether the font database has a face of exactly this family, rather than an alias or a substitute.
bool isInstalledFontFamily(const QString &family);

// The families registered by registerBundledFonts(), in the order they are tried; empty before it ran.
QStringList bundledFontFamilies();
