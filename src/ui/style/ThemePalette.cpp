#include "ui/style/ThemePalette.h"

#include <array>

namespace solvane {

namespace {

constexpr QRgb kLightText = 0xFF15161C;
constexpr QRgb kDarkText = 0xFFEDEEF5;
constexpr QRgb kLightMuted = 0xFF6B7280;
constexpr QRgb kDarkMuted = 0xFF8B95B5;
constexpr QRgb kCardShadow = 0x73000000;

QColor rgba(QRgb value) {
    return QColor::fromRgba(value);
}

const QColor kTransparent = QColor::fromRgba(0x00000000);
const QColor kWhite = QColor::fromRgba(0xFFFFFFFF);

#define SV_COLOUR(field)                                                                                     \
    ThemePalette::ColourField {                                                                              \
#field, &ThemePalette::field                                                                         \
    }
#define SV_REAL(field)                                                                                       \
    ThemePalette::RealField {                                                                                \
#field, &ThemePalette::field                                                                         \
    }

const std::array kColourFields{
    SV_COLOUR(textColor),
    SV_COLOUR(mutedColor),
    SV_COLOUR(primary),
    SV_COLOUR(onPrimary),
    SV_COLOUR(secondary),
    SV_COLOUR(onSecondary),
    SV_COLOUR(error),
    SV_COLOUR(onError),
    SV_COLOUR(surface),
    SV_COLOUR(onSurface),
    SV_COLOUR(pageBackground),
    SV_COLOUR(divider),
    SV_COLOUR(splash),
    SV_COLOUR(highlight),
    SV_COLOUR(shadow),
    SV_COLOUR(progress),
    SV_COLOUR(cardColor),
    SV_COLOUR(cardBorderColor),
    SV_COLOUR(cardShadowColor),
    SV_COLOUR(titleBarBackground),
    SV_COLOUR(titleBarForeground),
    SV_COLOUR(chipBackground),
    SV_COLOUR(chipSelectedColor),
    SV_COLOUR(chipBorderColor),
    SV_COLOUR(chipLabelColor),
    SV_COLOUR(chipSelectedLabelColor),
    SV_COLOUR(inputFill),
    SV_COLOUR(inputHintColor),
    SV_COLOUR(inputBorderColor),
    SV_COLOUR(inputFocusedBorderColor),
    SV_COLOUR(filledButtonBackground),
    SV_COLOUR(filledButtonForeground),
    SV_COLOUR(textButtonForeground),
    SV_COLOUR(outlinedButtonForeground),
    SV_COLOUR(outlinedButtonBorderColor),
    SV_COLOUR(railBackground),
    SV_COLOUR(railSelectedIconColor),
    SV_COLOUR(railSelectedLabelColor),
    SV_COLOUR(railUnselectedColor),
    SV_COLOUR(railIndicatorColor),
    SV_COLOUR(bottomBarBackground),
    SV_COLOUR(bottomBarSelectedColor),
    SV_COLOUR(bottomBarUnselectedColor),
    SV_COLOUR(fabBackground),
    SV_COLOUR(fabForeground),
    SV_COLOUR(messageBarBackground),
    SV_COLOUR(messageBarTextColor),
    SV_COLOUR(listRowIconColor),
};

const std::array kRealFields{
    SV_REAL(cardBorderWidth),
    SV_REAL(cardElevation),
    SV_REAL(cardRadius),
    SV_REAL(titleBarFontSize),
    SV_REAL(titleBarLetterSpacing),
    SV_REAL(chipBorderWidth),
    SV_REAL(chipRadius),
    SV_REAL(inputRadius),
    SV_REAL(inputBorderWidth),
    SV_REAL(inputFocusedBorderWidth),
    SV_REAL(filledButtonPaddingH),
    SV_REAL(filledButtonPaddingV),
    SV_REAL(filledButtonRadius),
    SV_REAL(filledButtonFontSize),
    SV_REAL(filledButtonLetterSpacing),
    SV_REAL(outlinedButtonPaddingH),
    SV_REAL(outlinedButtonPaddingV),
    SV_REAL(outlinedButtonRadius),
    SV_REAL(outlinedButtonBorderWidth),
    SV_REAL(bottomBarElevation),
    SV_REAL(fabRadius),
    SV_REAL(messageBarRadius),
    SV_REAL(listRowRadius),
};

#undef SV_COLOUR
#undef SV_REAL

} // namespace

std::span<const ThemePalette::ColourField> ThemePalette::colourFields() {
    return kColourFields;
}

std::span<const ThemePalette::RealField> ThemePalette::realFields() {
    return kRealFields;
}

bool ThemePalette::operator==(const ThemePalette& other) const {
    for (const auto& f : kColourFields) {
        if ((this->*f.member).rgba() != (other.*f.member).rgba()) {
            return false;
        }
    }
    for (const auto& f : kRealFields) {
        if (this->*f.member != other.*f.member) {
            return false;
        }
    }
    return titleBarFontWeight == other.titleBarFontWeight &&
           filledButtonFontWeight == other.filledButtonFontWeight &&
           railSelectedLabelWeight == other.railSelectedLabelWeight &&
           densityHorizontal == other.densityHorizontal && densityVertical == other.densityVertical;
}

ThemePalette toThemeData(const SvTheme& t) {
    const bool light = t.brightness == ThemeBrightness::light;
    const bool solid = t.bgStyle == BgStyle::solid;
    const QColor accent = t.accent;
    const QColor onAccent = contrastOn(accent);
    const QColor inputFill = light ? rgba(0xFFF0F1F7) : t.surface;
    const QColor page = composited(t.background, kWhite);
    QColor card = t.card;
    if (t.cardStyle == CardStyle::glass) {
        card = withOpacity(t.card, t.glassOpacity);
    }
    // Everything that text sits on: the page, surfaces, cards and inputs. Text, the quieter
    // text and the accent where it colours text or icons are made to read on all of them; the
    // accent as a fill (buttons, chips) keeps the colour chosen and takes black or white text.
    const QList<QColor> grounds{page, composited(t.surface, page), composited(card, page),
                                composited(inputFill, page)};
    const QColor text = readableOn(rgba(light ? kLightText : kDarkText), grounds, 7.0);
    const QColor muted = readableOn(rgba(light ? kLightMuted : kDarkMuted), grounds, 4.5);
    const QColor accentText = readableOn(accent, grounds, 4.5);

    ThemePalette p;
    p.textColor = text;
    p.mutedColor = muted;

    p.primary = accentText;
    p.onPrimary = contrastOn(accentText);
    p.secondary = t.secondary();
    p.onSecondary = contrastOn(p.secondary);
    p.error = readableOn(rgba(0xFFFF5A5A), grounds, 4.5);
    p.onError = contrastOn(p.error);
    p.surface = t.surface;
    p.onSurface = text;
    p.pageBackground = solid ? t.background : kTransparent;
    p.divider = withOpacity(text, 0.08);
    p.splash = withOpacity(accent, 0.12);
    p.highlight = withOpacity(accent, 0.08);
    p.shadow = rgba(light ? 0x42000000 : 0xFF000000);
    p.progress = accent;

    p.cardRadius = t.radius;
    p.cardShadowColor = rgba(kCardShadow);
    p.cardBorderColor = kTransparent;
    p.cardBorderWidth = 0;
    p.cardElevation = 0;
    switch (t.cardStyle) {
    case CardStyle::elevated:
        p.cardColor = t.card;
        p.cardElevation = 2;
        break;
    case CardStyle::glass:
        p.cardColor = withOpacity(t.card, t.glassOpacity);
        p.cardBorderColor = withOpacity(kWhite, 0.14);
        p.cardBorderWidth = t.borderWidth;
        break;
    case CardStyle::bordered:
        p.cardColor = t.card;
        p.cardBorderColor = withOpacity(text, 0.14);
        p.cardBorderWidth = t.borderWidth;
        break;
    case CardStyle::soft:
        p.cardColor = t.card;
        p.cardElevation = 6;
        p.cardShadowColor = withOpacity(accent, 0.18);
        break;
    case CardStyle::flat:
        p.cardColor = t.card;
        p.cardBorderColor = withOpacity(text, 0.08);
        p.cardBorderWidth = 1;
        break;
    }

    p.titleBarBackground = solid ? t.background : kTransparent;
    p.titleBarForeground = text;
    p.titleBarFontSize = 20;
    p.titleBarFontWeight = t.titleWeight;
    p.titleBarLetterSpacing = t.letterSpacing;

    p.chipBackground = p.cardColor;
    p.chipSelectedColor = accent;
    p.chipBorderColor = withOpacity(text, t.cardStyle == CardStyle::bordered ? 0.2 : 0.08);
    p.chipBorderWidth = 1;
    p.chipRadius = 0.6 * t.radius;
    p.chipLabelColor = text;
    p.chipSelectedLabelColor = onAccent;

    p.inputFill = inputFill;
    p.inputHintColor = muted;
    p.inputRadius = 0.75 * t.radius;
    p.inputBorderColor = withOpacity(text, 0.1);
    p.inputBorderWidth = 1;
    p.inputFocusedBorderColor = accentText;
    p.inputFocusedBorderWidth = 2;

    p.filledButtonBackground = accent;
    p.filledButtonForeground = onAccent;
    p.filledButtonPaddingH = 22;
    p.filledButtonPaddingV = 16;
    p.filledButtonRadius = 0.75 * t.radius;
    p.filledButtonFontSize = 15;
    p.filledButtonFontWeight = 700;
    p.filledButtonLetterSpacing = t.letterSpacing / 2;

    p.textButtonForeground = accentText;

    p.outlinedButtonForeground = text;
    p.outlinedButtonPaddingH = 20;
    p.outlinedButtonPaddingV = 15;
    p.outlinedButtonRadius = 0.75 * t.radius;
    p.outlinedButtonBorderColor = withOpacity(text, 0.16);
    p.outlinedButtonBorderWidth = t.borderWidth;

    p.railBackground = solid ? t.surface : kTransparent;
    p.railSelectedIconColor = accentText;
    p.railSelectedLabelColor = accentText;
    p.railSelectedLabelWeight = 600;
    p.railUnselectedColor = muted;
    p.railIndicatorColor = withOpacity(accent, 0.18);

    p.bottomBarBackground = solid ? t.surface : withOpacity(t.background, 0.92);
    p.bottomBarElevation = t.cardStyle == CardStyle::soft ? 10 : 0;
    p.bottomBarSelectedColor = accentText;
    p.bottomBarUnselectedColor = muted;

    p.fabBackground = accent;
    p.fabForeground = onAccent;
    p.fabRadius = t.radius;

    p.messageBarBackground = t.cardStyle == CardStyle::flat ? rgba(0xFF23252F) : t.card;
    p.messageBarTextColor = rgba(0xFFEDEEF5);
    p.messageBarRadius = 0.75 * t.radius;

    p.listRowRadius = 0.7 * t.radius;
    p.listRowIconColor = muted;

    p.densityHorizontal = densityAdjustment(t.density);
    p.densityVertical = densityAdjustment(t.density);
    return p;
}

ThemePalette lerpPalette(const ThemePalette& a, const ThemePalette& b, qreal t) {
    if (t <= 0) {
        ThemePalette out = b;
        for (const auto& f : kColourFields) {
            out.*f.member = a.*f.member;
        }
        for (const auto& f : kRealFields) {
            out.*f.member = a.*f.member;
        }
        return out;
    }
    if (t >= 1) {
        return b;
    }
    ThemePalette out = b;
    for (const auto& f : kColourFields) {
        out.*f.member = blendColours(a.*f.member, b.*f.member, t);
    }
    for (const auto& f : kRealFields) {
        out.*f.member = a.*f.member + (b.*f.member - a.*f.member) * t;
    }
    return out;
}

StyleBackdrop backdropFor(const SvTheme& t) {
    StyleBackdrop b;
    b.style = t.bgStyle;
    b.background = t.background;
    b.gradientMiddle = blendColours(t.background, t.accent, 0.1);
    b.softGradientEnd = blendColours(t.background, t.secondary(), 0.28);
    b.blobs = {
        {withOpacity(t.accent, 0.55), -60, -40, 240},
        {withOpacity(t.secondary(), 0.4), 220, 120, 300},
        {withOpacity(rgba(0xFF7C5CFF), 0.32), -30, 420, 260},
        {withOpacity(rgba(0xFF10B981), 0.22), 260, 560, 220},
    };
    b.blurDeviation = 80;
    b.grid = t.key == AppThemeKey::carbon && t.bgStyle == BgStyle::solid;
    b.gridColour = withOpacity(rgba(t.isDark() ? kDarkText : kLightText), 0.035);
    b.gridStep = 40;
    return b;
}

} // namespace solvane
