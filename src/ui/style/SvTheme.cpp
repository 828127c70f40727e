#include "ui/style/SvTheme.h"

#include "ui/style/ThemePalette.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace solvane {

namespace {

QColor argb(QRgb value) {
    return QColor::fromRgba(value);
}

QList<SvTheme> makeCatalogue() {
    QList<SvTheme> list;
    list.append(SvTheme{AppThemeKey::midnight,
                        QString::fromUtf8(QT_TRANSLATE_NOOP("SvTheme", "Midnight")),
                        QString::fromUtf8(QT_TRANSLATE_NOOP("SvTheme", "Cinematic dark")),
                        argb(0xFF6C5CE7),
                        argb(0xFF0B0C14),
                        argb(0xFF12141F),
                        argb(0xFF181A28),
                        {argb(0xFF7C5CFF), argb(0xFF00D2FF)},
                        ThemeBrightness::dark,
                        16,
                        CardStyle::elevated,
                        BgStyle::gradient,
                        VisualDensity::standard,
                        1.0,
                        1.0,
                        0,
                        800});
    list.append(SvTheme{AppThemeKey::aurora,
                        QString::fromUtf8(QT_TRANSLATE_NOOP("SvTheme", "Aurora")),
                        QString::fromUtf8(QT_TRANSLATE_NOOP("SvTheme", "Frosted glass")),
                        argb(0xFF00D2FF),
                        argb(0xFF070B16),
                        argb(0x22132033),
                        argb(0x33172A3A),
                        {argb(0xFF00D2FF), argb(0xFF7C5CFF)},
                        ThemeBrightness::dark,
                        26,
                        CardStyle::glass,
                        BgStyle::mesh,
                        VisualDensity::comfortable,
                        1.0,
                        0.55,
                        0,
                        800});
    list.append(SvTheme{AppThemeKey::carbon,
                        QString::fromUtf8(QT_TRANSLATE_NOOP("SvTheme", "Carbon")),
                        QString::fromUtf8(QT_TRANSLATE_NOOP("SvTheme", "Industrial grid")),
                        argb(0xFFFF6B6B),
                        argb(0xFF0C0C0F),
                        argb(0xFF141419),
                        argb(0xFF17171D),
                        {argb(0xFFFF6B6B), argb(0xFFFFA36B)},
                        ThemeBrightness::dark,
                        5,
                        CardStyle::bordered,
                        BgStyle::solid,
                        VisualDensity::compact,
                        1.4,
                        1.0,
                        2.0,
                        900});
    list.append(SvTheme{AppThemeKey::ocean,
                        QString::fromUtf8(QT_TRANSLATE_NOOP("SvTheme", "Ocean")),
                        QString::fromUtf8(QT_TRANSLATE_NOOP("SvTheme", "Soft & rounded")),
                        argb(0xFF0EA5E9),
                        argb(0xFF061A2B),
                        argb(0xFF0B2338),
                        argb(0xFF103049),
                        {argb(0xFF0EA5E9), argb(0xFF2563EB)},
                        ThemeBrightness::dark,
                        30,
                        CardStyle::soft,
                        BgStyle::softGradient,
                        VisualDensity::comfortable,
                        1.0,
                        1.0,
                        0,
                        800});
    list.append(SvTheme{AppThemeKey::crystal,
                        QString::fromUtf8(QT_TRANSLATE_NOOP("SvTheme", "Crystal")),
                        QString::fromUtf8(QT_TRANSLATE_NOOP("SvTheme", "Bright & minimal")),
                        argb(0xFF7C3AED),
                        argb(0xFFF4F5FB),
                        argb(0xFFFFFFFF),
                        argb(0xFFFFFFFF),
                        {argb(0xFFA78BFA), argb(0xFF7C3AED)},
                        ThemeBrightness::light,
                        14,
                        CardStyle::flat,
                        BgStyle::solid,
                        VisualDensity::standard,
                        1.0,
                        1.0,
                        0,
                        800});
    return list;
}

} // namespace

QColor SvTheme::secondary() const {
    return gradient.isEmpty() ? accent : gradient.last();
}

SvTheme SvTheme::withAccent(const std::optional<QColor>& newAccent) const {
    if (!newAccent || newAccent->rgba() == accent.rgba()) {
        return *this;
    }
    SvTheme copy = *this;
    copy.accent = *newAccent;
    copy.gradient = {*newAccent, gradient.size() >= 2 ? gradient.at(1) : *newAccent};
    return copy;
}

ThemePalette SvTheme::toThemeData() const {
    return solvane::toThemeData(*this);
}

QString SvTheme::displayName() const {
    return QCoreApplication::translate("SvTheme", name.toUtf8().constData());
}

QString SvTheme::displayTagline() const {
    return QCoreApplication::translate("SvTheme", tagline.toUtf8().constData());
}

bool SvTheme::operator==(const SvTheme& o) const {
    auto rgbaList = [](const QList<QColor>& colours) {
        QList<QRgb> out;
        for (const QColor& c : colours) {
            out.append(c.rgba());
        }
        return out;
    };
    return key == o.key && name == o.name && tagline == o.tagline && accent.rgba() == o.accent.rgba() &&
           background.rgba() == o.background.rgba() && surface.rgba() == o.surface.rgba() &&
           card.rgba() == o.card.rgba() && rgbaList(gradient) == rgbaList(o.gradient) &&
           brightness == o.brightness && radius == o.radius && cardStyle == o.cardStyle &&
           bgStyle == o.bgStyle && density == o.density && borderWidth == o.borderWidth &&
           glassOpacity == o.glassOpacity && letterSpacing == o.letterSpacing && titleWeight == o.titleWeight;
}

const QList<SvTheme>& themeCatalogue() {
    static const QList<SvTheme> catalogue = makeCatalogue();
    return catalogue;
}

const SvTheme& byKey(AppThemeKey key) {
    for (const SvTheme& theme : themeCatalogue()) {
        if (theme.key == key) {
            return theme;
        }
    }
    return themeCatalogue().first();
}

QString themeKeyName(AppThemeKey key) {
    switch (key) {
    case AppThemeKey::midnight:
        return QStringLiteral("midnight");
    case AppThemeKey::aurora:
        return QStringLiteral("aurora");
    case AppThemeKey::carbon:
        return QStringLiteral("carbon");
    case AppThemeKey::ocean:
        return QStringLiteral("ocean");
    case AppThemeKey::crystal:
        return QStringLiteral("crystal");
    }
    return QStringLiteral("midnight");
}

std::optional<AppThemeKey> themeKeyFromName(const QString& name) {
    for (const SvTheme& theme : themeCatalogue()) {
        if (themeKeyName(theme.key) == name) {
            return theme.key;
        }
    }
    return std::nullopt;
}

QString cardStyleName(CardStyle style) {
    switch (style) {
    case CardStyle::elevated:
        return QStringLiteral("elevated");
    case CardStyle::glass:
        return QStringLiteral("glass");
    case CardStyle::bordered:
        return QStringLiteral("bordered");
    case CardStyle::soft:
        return QStringLiteral("soft");
    case CardStyle::flat:
        return QStringLiteral("flat");
    }
    return {};
}

QString bgStyleName(BgStyle style) {
    switch (style) {
    case BgStyle::gradient:
        return QStringLiteral("gradient");
    case BgStyle::mesh:
        return QStringLiteral("mesh");
    case BgStyle::solid:
        return QStringLiteral("solid");
    case BgStyle::softGradient:
        return QStringLiteral("softGradient");
    }
    return {};
}

QString densityName(VisualDensity density) {
    switch (density) {
    case VisualDensity::standard:
        return QStringLiteral("standard");
    case VisualDensity::comfortable:
        return QStringLiteral("comfortable");
    case VisualDensity::compact:
        return QStringLiteral("compact");
    }
    return {};
}

int densityAdjustment(VisualDensity density) {
    switch (density) {
    case VisualDensity::standard:
        return 0;
    case VisualDensity::comfortable:
        return -1;
    case VisualDensity::compact:
        return -2;
    }
    return 0;
}

QList<QColor> accentChoices() {
    return {argb(0xFF6C5CE7), argb(0xFF00D2FF), argb(0xFFFF6B6B), argb(0xFF0EA5E9),
            argb(0xFF10B981), argb(0xFFF59E0B), argb(0xFFEC4899), argb(0xFFA78BFA)};
}

double relativeLuminance(const QColor& colour) {
    auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

QColor composited(const QColor& colour, const QColor& background) {
    const double a = colour.alphaF();
    auto mix = [a](int top, int bottom) {
        return qBound(0, int(std::lround(top * a + bottom * (1 - a))), 255);
    };
    return QColor(mix(colour.red(), background.red()), mix(colour.green(), background.green()),
                  mix(colour.blue(), background.blue()));
}

double contrastRatio(const QColor& foreground, const QColor& background) {
    const double fg = relativeLuminance(composited(foreground, background));
    const double bg = relativeLuminance(background);
    return (std::max(fg, bg) + 0.05) / (std::min(fg, bg) + 0.05);
}

QColor contrastOn(const QColor& colour) {
    const QColor black = QColor::fromRgba(0xFF000000);
    const QColor white = QColor::fromRgba(0xFFFFFFFF);
    return contrastRatio(black, colour) > contrastRatio(white, colour) ? black : white;
}

QColor readableOn(const QColor& colour, const QList<QColor>& backgrounds, double ratio) {
    auto worst = [&backgrounds](const QColor& c) {
        double lowest = 21;
        for (const QColor& bg : backgrounds) {
            lowest = std::min(lowest, contrastRatio(c, bg));
        }
        return lowest;
    };
    if (backgrounds.isEmpty() || worst(colour) >= ratio) {
        return colour;
    }
    double light = 0;
    for (const QColor& bg : backgrounds) {
        light += relativeLuminance(bg);
    }
    const QColor target =
        light / backgrounds.size() > 0.18 ? QColor::fromRgba(0xFF000000) : QColor::fromRgba(0xFFFFFFFF);
    // The smallest step towards black or white that reads; the blend is monotonic in contrast
    // on one side of the backgrounds, so halving the interval finds it.
    double low = 0;
    double high = 1;
    for (int i = 0; i < 20; ++i) {
        const double mid = (low + high) / 2;
        if (worst(blendColours(colour, target, mid)) >= ratio) {
            high = mid;
        } else {
            low = mid;
        }
    }
    QColor out = blendColours(colour, target, high);
    out.setAlpha(colour.alpha());
    return out;
}

QColor withOpacity(const QColor& colour, qreal opacity) {
    QColor c = colour;
    c.setAlpha(qBound(0, int(std::lround(opacity * 255.0)), 255));
    return c;
}

QColor blendColours(const QColor& a, const QColor& b, qreal t) {
    auto mix = [t](int x, int y) { return qBound(0, int(std::lround(x + (y - x) * t)), 255); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                  mix(a.alpha(), b.alpha()));
}

} // namespace solvane
