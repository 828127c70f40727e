#include "ui/style/ThemeController.h"

#include "lib/core/database/AppDatabase.h"
#include "lib/core/util/Async.h"

#include <QLoggingCategory>

#include <exception>

Q_LOGGING_CATEGORY(lcTheme, "solvane.theme")

namespace solvane {

namespace {

ThemeBrightness modeOf(const SvTheme& style) {
    return style.brightness == ThemeBrightness::light ? ThemeBrightness::light : ThemeBrightness::dark;
}

// Stored accents are the decimal text of the 32-bit ARGB value. Anything that is not an
// integer is a corrupt entry: nothing at all (not even the style) is taken from storage then.
std::optional<std::optional<QColor>> parseAccent(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) {
        return std::optional<QColor>{};
    }
    bool ok = false;
    const qlonglong value = text->trimmed().toLongLong(&ok, 10);
    if (!ok) {
        return std::nullopt;
    }
    return std::optional<QColor>{QColor::fromRgba(QRgb(quint32(quint64(value) & 0xFFFFFFFFu)))};
}

} // namespace

ThemeController::ThemeController(AppDatabase* database, QObject* parent)
    : QObject(parent), m_database(database) {
    // Runs in the background; the first frames use midnight until it finishes.
    runDetached(this, loadSaved(), "Loading the saved style");
}

void ThemeController::replaceState(ThemeControllerState state) {
    m_state = std::move(state);
    emit stateChanged();
}

QCoro::Task<> ThemeController::loadSaved() {
    QPointer<ThemeController> self(this);
    std::optional<QString> keyText;
    std::optional<QString> accentText;
    bool readOk = false;
    if (m_database) {
        try {
            keyText = co_await m_database->getSetting(QString::fromLatin1(themeKeySetting));
            if (self && self->m_database) {
                accentText = co_await self->m_database->getSetting(QString::fromLatin1(themeAccentSetting));
                readOk = true;
            }
        } catch (const std::exception& e) {
            qCWarning(lcTheme) << "could not read the stored style:" << e.what();
        }
    }
    if (!self) {
        co_return;
    }
    if (readOk) {
        const auto accent = parseAccent(accentText);
        if (accent) {
            const SvTheme& base =
                byKey(themeKeyFromName(keyText.value_or(QString())).value_or(AppThemeKey::midnight));
            replaceState(ThemeControllerState{base, *accent, modeOf(base)});
        } else {
            qCWarning(lcTheme) << "ignoring the stored style: the accent is not a number";
        }
    }
    self->m_loaded = true;
    emit self->loadedChanged();
}

QCoro::Task<> ThemeController::setTheme(AppThemeKey key) {
    const SvTheme& base = byKey(key);
    replaceState(ThemeControllerState{base, m_state.accent, modeOf(base)});
    if (!m_database) {
        co_return;
    }
    try {
        co_await m_database->setSetting(QString::fromLatin1(themeKeySetting), themeKeyName(base.key));
    } catch (const std::exception& e) {
        qCWarning(lcTheme) << "could not store the style:" << e.what();
    }
}

QCoro::Task<> ThemeController::setAccent(std::optional<QColor> accent) {
    replaceState(ThemeControllerState{m_state.baseStyle, accent, m_state.mode});
    if (!m_database) {
        co_return;
    }
    // The cleared override is stored as the empty text (not as a missing value).
    const QString text = accent ? QString::number(accent->rgba()) : QStringLiteral("");
    try {
        co_await m_database->setSetting(QString::fromLatin1(themeAccentSetting), text);
    } catch (const std::exception& e) {
        qCWarning(lcTheme) << "could not store the accent:" << e.what();
    }
}

void ThemeController::chooseTheme(const QString& key) {
    if (const auto parsed = themeKeyFromName(key)) {
        runDetached(this, setTheme(*parsed), "Saving the style");
    }
}

void ThemeController::chooseAccent(const QColor& accent) {
    if (accent.isValid()) {
        runDetached(this, setAccent(accent), "Saving the accent");
    }
}

void ThemeController::clearAccent() {
    runDetached(this, setAccent(std::nullopt), "Resetting the accent");
}

} // namespace solvane
