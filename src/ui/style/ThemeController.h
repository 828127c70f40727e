#pragma once

#include "ui/style/SvTheme.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <optional>

namespace solvane {

class AppDatabase;

// The user's choice of style: the base style, an optional accent that replaces the style's
// own, and the resulting mode. Immutable value.
struct ThemeControllerState {
    SvTheme baseStyle = byKey(AppThemeKey::midnight);
    std::optional<QColor> accent;
    ThemeBrightness mode = ThemeBrightness::dark;

    // The effective style: the base style with the accent override applied.
    SvTheme theme() const { return baseStyle.withAccent(accent); }
};

// Holds the chosen style and accent and keeps them in the settings table ("theme_key",
// "theme_accent"). Starts on midnight and reads the stored choice in the background; the
// screen follows every change at once, before the write finishes, and a failed write is
// only logged.
class ThemeController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString themeKey READ themeKey NOTIFY stateChanged)
    Q_PROPERTY(bool hasAccentOverride READ hasAccentOverride NOTIFY stateChanged)
    Q_PROPERTY(QColor accentOverride READ accentOverride NOTIFY stateChanged)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadedChanged)
public:
    static constexpr const char* themeKeySetting = "theme_key";
    static constexpr const char* themeAccentSetting = "theme_accent";

    explicit ThemeController(AppDatabase* database, QObject* parent = nullptr);

    const ThemeControllerState& state() const { return m_state; }
    SvTheme theme() const { return m_state.theme(); }

    // Makes `key` the base style (the accent override stays) and stores its name.
    QCoro::Task<> setTheme(AppThemeKey key);
    // Sets or clears the accent override and stores it as decimal ARGB text ("" when cleared).
    QCoro::Task<> setAccent(std::optional<QColor> accent);

    // For QML: the same as above without waiting; unknown names are ignored.
    Q_INVOKABLE void chooseTheme(const QString& key);
    Q_INVOKABLE void chooseAccent(const QColor& accent);
    Q_INVOKABLE void clearAccent();

    QString themeKey() const { return themeKeyName(m_state.baseStyle.key); }
    bool hasAccentOverride() const { return m_state.accent.has_value(); }
    QColor accentOverride() const { return m_state.accent.value_or(QColor()); }
    // Whether the initial read of the stored choice has finished (successfully or not).
    bool isLoaded() const { return m_loaded; }

signals:
    void stateChanged();
    void loadedChanged();

private:
    QCoro::Task<> loadSaved();
    void replaceState(ThemeControllerState state);

    QPointer<AppDatabase> m_database;
    ThemeControllerState m_state;
    bool m_loaded = false;
};

} // namespace solvane
