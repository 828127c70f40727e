#pragma once

#include "ui/style/SvTheme.h"

#include <QColor>

#include <span>

namespace solvane {

// Everything the controls draw with, derived from one style by toThemeData(). Colours and
// sizes are interpolated when the style changes; weights and counts switch at once.
struct ThemePalette {
    // Text on the page and the quieter secondary text.
    QColor textColor;
    QColor mutedColor;

    // Colour roles.
    QColor primary;
    QColor onPrimary;
    QColor secondary;
    QColor onSecondary;
    QColor error;
    QColor onError;
    QColor surface;
    QColor onSurface;
    QColor pageBackground; // transparent unless the style's background is solid
    QColor divider;
    QColor splash;
    QColor highlight;
    QColor shadow;
    QColor progress;

    // Cards (the look depends on the card style).
    QColor cardColor;
    QColor cardBorderColor; // transparent when the card has no border
    qreal cardBorderWidth = 0;
    qreal cardElevation = 0;
    QColor cardShadowColor;
    qreal cardRadius = 0;

    // Title bar.
    QColor titleBarBackground;
    QColor titleBarForeground;
    qreal titleBarFontSize = 20;
    int titleBarFontWeight = 800;
    qreal titleBarLetterSpacing = 0;

    // Chips.
    QColor chipBackground;
    QColor chipSelectedColor;
    QColor chipBorderColor;
    qreal chipBorderWidth = 1;
    qreal chipRadius = 0;
    QColor chipLabelColor;
    QColor chipSelectedLabelColor;

    // Filled text inputs with a floating label.
    QColor inputFill;
    QColor inputHintColor;
    qreal inputRadius = 0;
    QColor inputBorderColor; // enabled, not focused
    qreal inputBorderWidth = 1;
    QColor inputFocusedBorderColor;
    qreal inputFocusedBorderWidth = 2;

    // Filled buttons.
    QColor filledButtonBackground;
    QColor filledButtonForeground;
    qreal filledButtonPaddingH = 22;
    qreal filledButtonPaddingV = 16;
    qreal filledButtonRadius = 0;
    qreal filledButtonFontSize = 15;
    int filledButtonFontWeight = 700;
    qreal filledButtonLetterSpacing = 0;

    // Text buttons.
    QColor textButtonForeground;

    // Outlined buttons.
    QColor outlinedButtonForeground;
    qreal outlinedButtonPaddingH = 20;
    qreal outlinedButtonPaddingV = 15;
    qreal outlinedButtonRadius = 0;
    QColor outlinedButtonBorderColor;
    qreal outlinedButtonBorderWidth = 1;

    // Navigation rail.
    QColor railBackground;
    QColor railSelectedIconColor;
    QColor railSelectedLabelColor;
    int railSelectedLabelWeight = 600;
    QColor railUnselectedColor;
    QColor railIndicatorColor;

    // Bottom navigation bar.
    QColor bottomBarBackground;
    qreal bottomBarElevation = 0;
    QColor bottomBarSelectedColor;
    QColor bottomBarUnselectedColor;

    // Floating action button.
    QColor fabBackground;
    QColor fabForeground;
    qreal fabRadius = 0;

    // Transient message bar.
    QColor messageBarBackground;
    QColor messageBarTextColor;
    qreal messageBarRadius = 0;

    // List rows.
    qreal listRowRadius = 0;
    QColor listRowIconColor;

    // Horizontal and vertical density adjustment (0, -1 or -2).
    int densityHorizontal = 0;
    int densityVertical = 0;

    bool operator==(const ThemePalette& other) const;

    struct ColourField {
        const char* name;
        QColor ThemePalette::*member;
    };
    struct RealField {
        const char* name;
        qreal ThemePalette::*member;
    };
    // Every interpolated field, for animating a change and for generic checks.
    static std::span<const ColourField> colourFields();
    static std::span<const RealField> realFields();
};

// The palette for one style.
ThemePalette toThemeData(const SvTheme& theme);

// Colours and sizes blended from a (t = 0) to b (t = 1); other fields taken from b.
ThemePalette lerpPalette(const ThemePalette& a, const ThemePalette& b, qreal t);

// Colours of the backdrop drawn behind the pages, derived from the effective style.
struct StyleBackdrop {
    BgStyle style = BgStyle::gradient;
    QColor background;
    // gradient: vertical, background -> blend(background, accent, 0.1) at 0.45 -> background.
    QColor gradientMiddle;
    // softGradient: diagonal, background -> blend(background, last gradient colour, 0.28).
    QColor softGradientEnd;
    // mesh: four glows placed from the top-left corner, blurred.
    struct Blob {
        QColor colour;
        qreal left;
        qreal top;
        qreal diameter;
    };
    QList<Blob> blobs;
    qreal blurDeviation = 80;
    // Carbon's faint grid (lines every 40 px).
    bool grid = false;
    QColor gridColour;
    qreal gridStep = 40;
};

StyleBackdrop backdropFor(const SvTheme& theme);

} // namespace solvane
