#pragma once

#include "ui/style/SvTheme.h"
#include "ui/style/ThemePalette.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QVariantAnimation;

namespace solvane {

class ThemeController;

// The effective style and its palette as QML sees them. Follows a ThemeController: the
// style fields and the backdrop switch at once, while the palette (every colour and size the
// controls draw with) blends from the old style to the new one over the animation time.
class ThemeData : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

    // The effective style (switches at once).
    Q_PROPERTY(QString key READ key NOTIFY styleChanged)
    // The style's name and tagline in the display language.
    Q_PROPERTY(QString name READ name NOTIFY textsChanged)
    Q_PROPERTY(QString tagline READ tagline NOTIFY textsChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY styleChanged)
    Q_PROPERTY(QColor background READ background NOTIFY styleChanged)
    Q_PROPERTY(QColor surfaceColor READ surfaceColor NOTIFY styleChanged)
    Q_PROPERTY(QColor card READ card NOTIFY styleChanged)
    Q_PROPERTY(QVariantList gradient READ gradient NOTIFY styleChanged)
    Q_PROPERTY(QColor gradientStart READ gradientStart NOTIFY styleChanged)
    Q_PROPERTY(QColor gradientEnd READ gradientEnd NOTIFY styleChanged)
    Q_PROPERTY(QString brightness READ brightness NOTIFY styleChanged)
    Q_PROPERTY(bool isDark READ isDark NOTIFY styleChanged)
    Q_PROPERTY(qreal radius READ radius NOTIFY styleChanged)
    Q_PROPERTY(QString cardStyle READ cardStyle NOTIFY styleChanged)
    Q_PROPERTY(QString bgStyle READ bgStyle NOTIFY styleChanged)
    Q_PROPERTY(bool isSolid READ isSolid NOTIFY styleChanged)
    Q_PROPERTY(QString density READ density NOTIFY styleChanged)
    Q_PROPERTY(qreal borderWidth READ borderWidth NOTIFY styleChanged)
    Q_PROPERTY(qreal glassOpacity READ glassOpacity NOTIFY styleChanged)
    Q_PROPERTY(qreal letterSpacing READ letterSpacing NOTIFY styleChanged)
    Q_PROPERTY(int titleWeight READ titleWeight NOTIFY styleChanged)

    // The backdrop behind the pages (switches at once).
    Q_PROPERTY(QColor backdropMiddle READ backdropMiddle NOTIFY styleChanged)
    Q_PROPERTY(QColor backdropSoftEnd READ backdropSoftEnd NOTIFY styleChanged)
    Q_PROPERTY(QVariantList meshBlobs READ meshBlobs NOTIFY styleChanged)
    Q_PROPERTY(qreal meshBlurDeviation READ meshBlurDeviation NOTIFY styleChanged)
    Q_PROPERTY(bool showGrid READ showGrid NOTIFY styleChanged)
    Q_PROPERTY(QColor gridColor READ gridColor NOTIFY styleChanged)
    Q_PROPERTY(qreal gridStep READ gridStep NOTIFY styleChanged)

    // The five styles, for a style picker: {key, name, tagline, accent, background, surface,
    // card, gradient, brightness, radius, cardStyle, bgStyle}; names and taglines in the
    // display language.
    Q_PROPERTY(QVariantList catalogue READ catalogue NOTIFY catalogueChanged)

    // The palette (blends over the animation time). `text`, `muted` and `onAccent` are short
    // names for textColor, mutedColor and onPrimary.
    Q_PROPERTY(QColor text READ textColor NOTIFY paletteChanged)
    Q_PROPERTY(QColor muted READ mutedColor NOTIFY paletteChanged)
    Q_PROPERTY(QColor onAccent READ onPrimary NOTIFY paletteChanged)
    Q_PROPERTY(QColor textColor READ textColor NOTIFY paletteChanged)
    Q_PROPERTY(QColor mutedColor READ mutedColor NOTIFY paletteChanged)
    Q_PROPERTY(QColor primary READ primary NOTIFY paletteChanged)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY paletteChanged)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY paletteChanged)
    Q_PROPERTY(QColor onSecondary READ onSecondary NOTIFY paletteChanged)
    Q_PROPERTY(QColor error READ error NOTIFY paletteChanged)
    Q_PROPERTY(QColor onError READ onError NOTIFY paletteChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY paletteChanged)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY paletteChanged)
    Q_PROPERTY(QColor pageBackground READ pageBackground NOTIFY paletteChanged)
    Q_PROPERTY(QColor divider READ divider NOTIFY paletteChanged)
    Q_PROPERTY(QColor splash READ splash NOTIFY paletteChanged)
    Q_PROPERTY(QColor highlight READ highlight NOTIFY paletteChanged)
    Q_PROPERTY(QColor shadow READ shadow NOTIFY paletteChanged)
    Q_PROPERTY(QColor progress READ progress NOTIFY paletteChanged)
    Q_PROPERTY(QColor cardColor READ cardColor NOTIFY paletteChanged)
    Q_PROPERTY(QColor cardBorderColor READ cardBorderColor NOTIFY paletteChanged)
    Q_PROPERTY(QColor cardShadowColor READ cardShadowColor NOTIFY paletteChanged)
    Q_PROPERTY(QColor titleBarBackground READ titleBarBackground NOTIFY paletteChanged)
    Q_PROPERTY(QColor titleBarForeground READ titleBarForeground NOTIFY paletteChanged)
    Q_PROPERTY(QColor chipBackground READ chipBackground NOTIFY paletteChanged)
    Q_PROPERTY(QColor chipSelectedColor READ chipSelectedColor NOTIFY paletteChanged)
    Q_PROPERTY(QColor chipBorderColor READ chipBorderColor NOTIFY paletteChanged)
    Q_PROPERTY(QColor chipLabelColor READ chipLabelColor NOTIFY paletteChanged)
    Q_PROPERTY(QColor chipSelectedLabelColor READ chipSelectedLabelColor NOTIFY paletteChanged)
    Q_PROPERTY(QColor inputFill READ inputFill NOTIFY paletteChanged)
    Q_PROPERTY(QColor inputHintColor READ inputHintColor NOTIFY paletteChanged)
    Q_PROPERTY(QColor inputBorderColor READ inputBorderColor NOTIFY paletteChanged)
    Q_PROPERTY(QColor inputFocusedBorderColor READ inputFocusedBorderColor NOTIFY paletteChanged)
    Q_PROPERTY(QColor filledButtonBackground READ filledButtonBackground NOTIFY paletteChanged)
    Q_PROPERTY(QColor filledButtonForeground READ filledButtonForeground NOTIFY paletteChanged)
    Q_PROPERTY(QColor textButtonForeground READ textButtonForeground NOTIFY paletteChanged)
    Q_PROPERTY(QColor outlinedButtonForeground READ outlinedButtonForeground NOTIFY paletteChanged)
    Q_PROPERTY(QColor outlinedButtonBorderColor READ outlinedButtonBorderColor NOTIFY paletteChanged)
    Q_PROPERTY(QColor railBackground READ railBackground NOTIFY paletteChanged)
    Q_PROPERTY(QColor railSelectedIconColor READ railSelectedIconColor NOTIFY paletteChanged)
    Q_PROPERTY(QColor railSelectedLabelColor READ railSelectedLabelColor NOTIFY paletteChanged)
    Q_PROPERTY(QColor railUnselectedColor READ railUnselectedColor NOTIFY paletteChanged)
    Q_PROPERTY(QColor railIndicatorColor READ railIndicatorColor NOTIFY paletteChanged)
    Q_PROPERTY(QColor bottomBarBackground READ bottomBarBackground NOTIFY paletteChanged)
    Q_PROPERTY(QColor bottomBarSelectedColor READ bottomBarSelectedColor NOTIFY paletteChanged)
    Q_PROPERTY(QColor bottomBarUnselectedColor READ bottomBarUnselectedColor NOTIFY paletteChanged)
    Q_PROPERTY(QColor fabBackground READ fabBackground NOTIFY paletteChanged)
    Q_PROPERTY(QColor fabForeground READ fabForeground NOTIFY paletteChanged)
    Q_PROPERTY(QColor messageBarBackground READ messageBarBackground NOTIFY paletteChanged)
    Q_PROPERTY(QColor messageBarTextColor READ messageBarTextColor NOTIFY paletteChanged)
    Q_PROPERTY(QColor listRowIconColor READ listRowIconColor NOTIFY paletteChanged)
    Q_PROPERTY(qreal cardBorderWidth READ cardBorderWidth NOTIFY paletteChanged)
    Q_PROPERTY(qreal cardElevation READ cardElevation NOTIFY paletteChanged)
    Q_PROPERTY(qreal cardRadius READ cardRadius NOTIFY paletteChanged)
    Q_PROPERTY(qreal titleBarFontSize READ titleBarFontSize NOTIFY paletteChanged)
    Q_PROPERTY(qreal titleBarLetterSpacing READ titleBarLetterSpacing NOTIFY paletteChanged)
    Q_PROPERTY(qreal chipBorderWidth READ chipBorderWidth NOTIFY paletteChanged)
    Q_PROPERTY(qreal chipRadius READ chipRadius NOTIFY paletteChanged)
    Q_PROPERTY(qreal inputRadius READ inputRadius NOTIFY paletteChanged)
    Q_PROPERTY(qreal inputBorderWidth READ inputBorderWidth NOTIFY paletteChanged)
    Q_PROPERTY(qreal inputFocusedBorderWidth READ inputFocusedBorderWidth NOTIFY paletteChanged)
    Q_PROPERTY(qreal filledButtonPaddingH READ filledButtonPaddingH NOTIFY paletteChanged)
    Q_PROPERTY(qreal filledButtonPaddingV READ filledButtonPaddingV NOTIFY paletteChanged)
    Q_PROPERTY(qreal filledButtonRadius READ filledButtonRadius NOTIFY paletteChanged)
    Q_PROPERTY(qreal filledButtonFontSize READ filledButtonFontSize NOTIFY paletteChanged)
    Q_PROPERTY(qreal filledButtonLetterSpacing READ filledButtonLetterSpacing NOTIFY paletteChanged)
    Q_PROPERTY(qreal outlinedButtonPaddingH READ outlinedButtonPaddingH NOTIFY paletteChanged)
    Q_PROPERTY(qreal outlinedButtonPaddingV READ outlinedButtonPaddingV NOTIFY paletteChanged)
    Q_PROPERTY(qreal outlinedButtonRadius READ outlinedButtonRadius NOTIFY paletteChanged)
    Q_PROPERTY(qreal outlinedButtonBorderWidth READ outlinedButtonBorderWidth NOTIFY paletteChanged)
    Q_PROPERTY(qreal bottomBarElevation READ bottomBarElevation NOTIFY paletteChanged)
    Q_PROPERTY(qreal fabRadius READ fabRadius NOTIFY paletteChanged)
    Q_PROPERTY(qreal messageBarRadius READ messageBarRadius NOTIFY paletteChanged)
    Q_PROPERTY(qreal listRowRadius READ listRowRadius NOTIFY paletteChanged)
    Q_PROPERTY(int titleBarFontWeight READ titleBarFontWeight NOTIFY paletteChanged)
    Q_PROPERTY(int filledButtonFontWeight READ filledButtonFontWeight NOTIFY paletteChanged)
    Q_PROPERTY(int railSelectedLabelWeight READ railSelectedLabelWeight NOTIFY paletteChanged)
    Q_PROPERTY(int densityHorizontal READ densityHorizontal NOTIFY paletteChanged)
    Q_PROPERTY(int densityVertical READ densityVertical NOTIFY paletteChanged)
public:
    static constexpr int defaultAnimationMs = 200;

    explicit ThemeData(ThemeController* controller, int animationMs = defaultAnimationMs,
                       QObject* parent = nullptr);
    ~ThemeData() override;

    const SvTheme& style() const { return m_style; }
    const ThemePalette& palette() const { return m_current; }
    // Where the running blend is heading (the current palette when nothing runs).
    const ThemePalette& targetPalette() const { return m_target; }
    bool isAnimating() const;

    QString key() const { return themeKeyName(m_style.key); }
    QString name() const { return m_style.displayName(); }
    QString tagline() const { return m_style.displayTagline(); }
    QColor accent() const { return m_style.accent; }
    QColor background() const { return m_style.background; }
    QColor surfaceColor() const { return m_style.surface; }
    QColor card() const { return m_style.card; }
    QVariantList gradient() const;
    QColor gradientStart() const { return m_style.gradient.value(0, m_style.accent); }
    QColor gradientEnd() const { return m_style.secondary(); }
    QString brightness() const { return m_style.isDark() ? QStringLiteral("dark") : QStringLiteral("light"); }
    bool isDark() const { return m_style.isDark(); }
    qreal radius() const { return m_style.radius; }
    QString cardStyle() const { return cardStyleName(m_style.cardStyle); }
    QString bgStyle() const { return bgStyleName(m_style.bgStyle); }
    bool isSolid() const { return m_style.bgStyle == BgStyle::solid; }
    QString density() const { return densityName(m_style.density); }
    qreal borderWidth() const { return m_style.borderWidth; }
    qreal glassOpacity() const { return m_style.glassOpacity; }
    qreal letterSpacing() const { return m_style.letterSpacing; }
    int titleWeight() const { return m_style.titleWeight; }

    QColor backdropMiddle() const { return m_backdrop.gradientMiddle; }
    QColor backdropSoftEnd() const { return m_backdrop.softGradientEnd; }
    QVariantList meshBlobs() const;
    qreal meshBlurDeviation() const { return m_backdrop.blurDeviation; }
    bool showGrid() const { return m_backdrop.grid; }
    QColor gridColor() const { return m_backdrop.gridColour; }
    qreal gridStep() const { return m_backdrop.gridStep; }

    static QVariantList catalogue();

    QColor textColor() const { return m_current.textColor; }
    QColor mutedColor() const { return m_current.mutedColor; }
    QColor primary() const { return m_current.primary; }
    QColor onPrimary() const { return m_current.onPrimary; }
    QColor secondary() const { return m_current.secondary; }
    QColor onSecondary() const { return m_current.onSecondary; }
    QColor error() const { return m_current.error; }
    QColor onError() const { return m_current.onError; }
    QColor surface() const { return m_current.surface; }
    QColor onSurface() const { return m_current.onSurface; }
    QColor pageBackground() const { return m_current.pageBackground; }
    QColor divider() const { return m_current.divider; }
    QColor splash() const { return m_current.splash; }
    QColor highlight() const { return m_current.highlight; }
    QColor shadow() const { return m_current.shadow; }
    QColor progress() const { return m_current.progress; }
    QColor cardColor() const { return m_current.cardColor; }
    QColor cardBorderColor() const { return m_current.cardBorderColor; }
    QColor cardShadowColor() const { return m_current.cardShadowColor; }
    QColor titleBarBackground() const { return m_current.titleBarBackground; }
    QColor titleBarForeground() const { return m_current.titleBarForeground; }
    QColor chipBackground() const { return m_current.chipBackground; }
    QColor chipSelectedColor() const { return m_current.chipSelectedColor; }
    QColor chipBorderColor() const { return m_current.chipBorderColor; }
    QColor chipLabelColor() const { return m_current.chipLabelColor; }
    QColor chipSelectedLabelColor() const { return m_current.chipSelectedLabelColor; }
    QColor inputFill() const { return m_current.inputFill; }
    QColor inputHintColor() const { return m_current.inputHintColor; }
    QColor inputBorderColor() const { return m_current.inputBorderColor; }
    QColor inputFocusedBorderColor() const { return m_current.inputFocusedBorderColor; }
    QColor filledButtonBackground() const { return m_current.filledButtonBackground; }
    QColor filledButtonForeground() const { return m_current.filledButtonForeground; }
    QColor textButtonForeground() const { return m_current.textButtonForeground; }
    QColor outlinedButtonForeground() const { return m_current.outlinedButtonForeground; }
    QColor outlinedButtonBorderColor() const { return m_current.outlinedButtonBorderColor; }
    QColor railBackground() const { return m_current.railBackground; }
    QColor railSelectedIconColor() const { return m_current.railSelectedIconColor; }
    QColor railSelectedLabelColor() const { return m_current.railSelectedLabelColor; }
    QColor railUnselectedColor() const { return m_current.railUnselectedColor; }
    QColor railIndicatorColor() const { return m_current.railIndicatorColor; }
    QColor bottomBarBackground() const { return m_current.bottomBarBackground; }
    QColor bottomBarSelectedColor() const { return m_current.bottomBarSelectedColor; }
    QColor bottomBarUnselectedColor() const { return m_current.bottomBarUnselectedColor; }
    QColor fabBackground() const { return m_current.fabBackground; }
    QColor fabForeground() const { return m_current.fabForeground; }
    QColor messageBarBackground() const { return m_current.messageBarBackground; }
    QColor messageBarTextColor() const { return m_current.messageBarTextColor; }
    QColor listRowIconColor() const { return m_current.listRowIconColor; }
    qreal cardBorderWidth() const { return m_current.cardBorderWidth; }
    qreal cardElevation() const { return m_current.cardElevation; }
    qreal cardRadius() const { return m_current.cardRadius; }
    qreal titleBarFontSize() const { return m_current.titleBarFontSize; }
    qreal titleBarLetterSpacing() const { return m_current.titleBarLetterSpacing; }
    qreal chipBorderWidth() const { return m_current.chipBorderWidth; }
    qreal chipRadius() const { return m_current.chipRadius; }
    qreal inputRadius() const { return m_current.inputRadius; }
    qreal inputBorderWidth() const { return m_current.inputBorderWidth; }
    qreal inputFocusedBorderWidth() const { return m_current.inputFocusedBorderWidth; }
    qreal filledButtonPaddingH() const { return m_current.filledButtonPaddingH; }
    qreal filledButtonPaddingV() const { return m_current.filledButtonPaddingV; }
    qreal filledButtonRadius() const { return m_current.filledButtonRadius; }
    qreal filledButtonFontSize() const { return m_current.filledButtonFontSize; }
    qreal filledButtonLetterSpacing() const { return m_current.filledButtonLetterSpacing; }
    qreal outlinedButtonPaddingH() const { return m_current.outlinedButtonPaddingH; }
    qreal outlinedButtonPaddingV() const { return m_current.outlinedButtonPaddingV; }
    qreal outlinedButtonRadius() const { return m_current.outlinedButtonRadius; }
    qreal outlinedButtonBorderWidth() const { return m_current.outlinedButtonBorderWidth; }
    qreal bottomBarElevation() const { return m_current.bottomBarElevation; }
    qreal fabRadius() const { return m_current.fabRadius; }
    qreal messageBarRadius() const { return m_current.messageBarRadius; }
    qreal listRowRadius() const { return m_current.listRowRadius; }
    int titleBarFontWeight() const { return m_current.titleBarFontWeight; }
    int filledButtonFontWeight() const { return m_current.filledButtonFontWeight; }
    int railSelectedLabelWeight() const { return m_current.railSelectedLabelWeight; }
    int densityHorizontal() const { return m_current.densityHorizontal; }
    int densityVertical() const { return m_current.densityVertical; }

signals:
    void styleChanged();
    void paletteChanged();
    // The name and tagline: after a change of style or of language.
    void textsChanged();
    // After a change of language.
    void catalogueChanged();

private:
    void follow();
    void applyStep(qreal t);

    QPointer<ThemeController> m_controller;
    SvTheme m_style;
    StyleBackdrop m_backdrop;
    ThemePalette m_from;
    ThemePalette m_target;
    ThemePalette m_current;
    QVariantAnimation* m_animation = nullptr;
};

} // namespace solvane
