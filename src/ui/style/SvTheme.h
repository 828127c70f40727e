#pragma once

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace solvane {

// The five visual styles, in catalogue order. Persisted by name ("midnight", ...).
enum class AppThemeKey { midnight, aurora, carbon, ocean, crystal };

enum class CardStyle { elevated, glass, bordered, soft, flat };

enum class BgStyle { gradient, mesh, solid, softGradient };

enum class ThemeBrightness { light, dark };

// Spacing of controls: standard (0, 0), comfortable (-1, -1), compact (-2, -2).
enum class VisualDensity { standard, comfortable, compact };

struct ThemePalette;

// One complete visual style. Immutable value; the catalogue holds the five built-in ones.
struct SvTheme {
    AppThemeKey key = AppThemeKey::midnight;
    // In English, as the catalogue holds them; displayName() and displayTagline() give them in
    // the display language.
    QString name;
    QString tagline;
    QColor accent;
    QColor background;
    QColor surface;
    QColor card;
    QList<QColor> gradient;
    ThemeBrightness brightness = ThemeBrightness::dark;
    qreal radius = 0;
    CardStyle cardStyle = CardStyle::elevated;
    BgStyle bgStyle = BgStyle::gradient;
    VisualDensity density = VisualDensity::standard;
    qreal borderWidth = 1.0;
    qreal glassOpacity = 1.0;
    qreal letterSpacing = 0;
    int titleWeight = 800;

    QString displayName() const;
    QString displayTagline() const;

    bool isDark() const { return brightness == ThemeBrightness::dark; }
    // The last colour of the gradient (the accent when the gradient is empty).
    QColor secondary() const;

    // This style with another accent; unchanged for no accent or the style's own accent
    // (compared as 32-bit ARGB values).
    SvTheme withAccent(const std::optional<QColor>& accent) const;

    ThemePalette toThemeData() const;

    bool operator==(const SvTheme& other) const;
};

// The five styles in catalogue order.
const QList<SvTheme>& themeCatalogue();

// The catalogue entry for `key`; midnight when there is none.
const SvTheme& byKey(AppThemeKey key);

QString themeKeyName(AppThemeKey key);
// Exact, case-sensitive match of a persisted name; nothing for anything else.
std::optional<AppThemeKey> themeKeyFromName(const QString& name);

QString cardStyleName(CardStyle style);
QString bgStyleName(BgStyle style);
QString densityName(VisualDensity density);
// Horizontal and vertical adjustment of the density (both the same): 0, -1 or -2.
int densityAdjustment(VisualDensity density);

// The accents a user can give any style, in the order the settings offer them.
QList<QColor> accentChoices();

// Relative luminance of an opaque colour, 0 (black) to 1 (white), as contrast ratios use it.
double relativeLuminance(const QColor& colour);
// `colour` laid over an opaque `background` by its alpha.
QColor composited(const QColor& colour, const QColor& background);
// The contrast ratio of `foreground` (laid over `background` when translucent) on an opaque
// `background`: 1 (none) to 21 (black on white).
double contrastRatio(const QColor& foreground, const QColor& background);
// Black or white, whichever has the higher contrast on `colour`.
QColor contrastOn(const QColor& colour);
// `colour`, darkened or lightened (towards black on light backgrounds, white on dark ones)
// just enough to reach `ratio` on every one of `backgrounds`; unchanged when it already does.
QColor readableOn(const QColor& colour, const QList<QColor>& backgrounds, double ratio);

// `colour` with its alpha replaced by `opacity` (0 to 1).
QColor withOpacity(const QColor& colour, qreal opacity);

// Linear interpolation of every channel, alpha included, from a (t = 0) to b (t = 1).
QColor blendColours(const QColor& a, const QColor& b, qreal t);

} // namespace solvane

Q_DECLARE_METATYPE(solvane::SvTheme)
